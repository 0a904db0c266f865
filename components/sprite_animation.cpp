/*
 * Steps a UISprite through the atlas pictures that share a name prefix, at most one frame per
 * update. RebuildSpriteList makes the sorted frame list, Play sets direction, first frame and
 * delay, and OnUpdate adds up time and moves _Index until it leaves either end, where
 * m_LastFrameType and m_Loop decide what follows. Visibility is kept apart from the frame, as the
 * sprite's alpha, so a hidden sprite can go on stepping.
 */
#include "components/sprite_animation.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

void SpriteAnimation::OnStart() {
    RebuildSpriteList();
    // an animation that ends invisible or back on its first frame runs once
    if (m_LastFrameType == LastFrameType::Empty || m_LastFrameType == LastFrameType::FirstFrame) m_Loop = false;
    // Hiding comes before Play: with a delay of 0.5 the sprite stays unseen that long, while
    // without a delay Play shows it again at once.
    if (m_StartHide) Disappear();
    if (m_AutoPlay) Play(true);
}

void SpriteAnimation::OnUpdate() {
    if (!_Active || _SpriteNames.size() < 2) return;
    _TempDelta += Time::deltaTime();
    if (m_FixedDeltas.size() < 2) return;
    // With 0.1 for the frame and updates of 0.04, the sum passes at 0.12, on the third update. The
    // rest is dropped, so a slow update delays the animation but skips no frame.
    if (_TempDelta > DeltaOf(_Index)) {
        _TempDelta = 0;
        _Index += _IsForward ? 1 : -1;
        if (_Index < 0 || _Index >= static_cast<int>(_SpriteNames.size())) {
            if (m_LastFrameType == LastFrameType::FirstFrame) Stop();
            else if (m_LastFrameType == LastFrameType::Empty) Disappear();
            // Has to follow Stop(), which sets _Index to 0.
            _Index = m_StartFrame;
            _Active = m_Loop;
            if (!m_Loop) return;  // a plain ending keeps its last frame on screen
        }
    }
    Show(_Index);
    if (m_PixelPerfect)
        if (UISprite* s = _Sprite.get()) s->MakePixelPerfect();
}

void SpriteAnimation::m_NamePrefix(const std::string& prefix) {
    if (prefix == m_Prefix) return;
    m_Prefix = prefix;
    RebuildSpriteList();
}

bool SpriteAnimation::m_IsHide() const {
    UISprite* s = _Sprite.get();
    // Disappear sets exactly 0. A half-faded sprite does not count as hidden, and neither does a
    // missing one.
    return s && s->GetAlpha() == 0;
}

void SpriteAnimation::Play(bool isForward) {
    _IsForward = isForward;
    RebuildSpriteList();
    // A call still waiting from an earlier Play would otherwise show the sprite before the new
    // delay is over.
    CancelCall("Appear");
    if (m_Delay > 0) CallLater("Appear", m_Delay, [this] { Appear(); });
    else Appear();
    _Active = true;
    // With a delay of 0.5 and 0.1 for the first frame, the second comes once more than 0.6 seconds
    // have passed.
    _TempDelta = -m_Delay;  // the first frame also waits out the delay
    // Backward play carries on from a frame inside the list: of 8 frames, index 3 stays 3, while 0
    // or 8 becomes 7. For an empty list max keeps the index at 0 instead of -1.
    int count = static_cast<int>(_SpriteNames.size());
    if (isForward) _Index = m_StartFrame;
    else if (_Index <= 0 || _Index >= count) _Index = std::max(0, count - 1);
    Show(_Index);
}

// Goes to frame 0 whatever m_StartFrame is, and leaves the alpha as it was.
void SpriteAnimation::Stop() {
    _Active = false;
    _Index = 0;
    Show(0);
}

// Unlike Stop() this also makes the sprite visible. Show limits the frame it draws to the list,
// but _Index keeps the number as given.
void SpriteAnimation::Stop(int frame) {
    _Active = false;
    _Index = frame;
    Show(frame);
    Appear();
    if (m_PixelPerfect)
        if (UISprite* s = _Sprite.get()) s->MakePixelPerfect();
}

void SpriteAnimation::Appear() {
    if (UISprite* s = FindSprite()) s->SetAlpha(1);
}

void SpriteAnimation::Disappear() {
    if (UISprite* s = FindSprite()) s->SetAlpha(0);
}

void SpriteAnimation::RebuildSpriteList() {
    UISprite* s = FindSprite();
    _SpriteNames.clear();
    if (s)
        if (const SpriteAtlas* atlas = s->GetAtlas())
            for (const std::string& name : atlas->names())
                if (m_Prefix.empty() || name.starts_with(m_Prefix)) _SpriteNames.push_back(name);
    // Sorting is by character, so "run_10" comes before "run_2"; numbered frames need leading
    // zeros to play in order.
    std::sort(_SpriteNames.begin(), _SpriteNames.end());
    // Times already set are kept, also when the prefix changes, and then apply to the new frames
    // by position.
    if (m_FixedDeltas.empty()) FixDeltas();
}

void SpriteAnimation::FixDeltas() { m_FixedDeltas.assign(_SpriteNames.size(), m_DefaultDelta); }

UISprite* SpriteAnimation::FindSprite() {
    // Looks again on each call while there is no sprite, but warns only once.
    if (!_Sprite) {
        _Sprite.Reset(GetComponent<UISprite>());
        if (!_Sprite && !m_WarnedNoSprite) {
            m_WarnedNoSprite = true;
            LogWarning("SpriteAnimation on '" + gameObject().Path() + "': no UISprite on the object to animate");
        }
    }
    return _Sprite.get();
}

void SpriteAnimation::Show(int frame) {
    UISprite* s = _Sprite.get();
    // With an empty list last would be -1, and clamp is undefined when its upper bound lies below
    // its lower one.
    if (!s || _SpriteNames.empty()) return;
    int last = static_cast<int>(_SpriteNames.size()) - 1;
    s->SetSpriteName(_SpriteNames[std::clamp(frame, 0, last)]);
}

float SpriteAnimation::DeltaOf(int frame) {
    // With 3 times for 5 frames, frames 0 to 2 return here and frames 3 and 4 take the default
    // below.
    if (frame >= 0 && frame < static_cast<int>(m_FixedDeltas.size())) return m_FixedDeltas[frame];
    // a list shorter than the frames is a data fault: the missing frames take the default time
    if (!m_WarnedShortDeltas) {
        m_WarnedShortDeltas = true;
        LogWarning("SpriteAnimation on '" + gameObject().Path() + "': field 'm_FixedDeltas' has " +
                   std::to_string(m_FixedDeltas.size()) + " entries for " + std::to_string(_SpriteNames.size()) +
                   " frames; the rest last m_DefaultDelta");
    }
    return m_DefaultDelta;
}

// The running state is registered along with the settings, so _Active and _Index can come from
// data too. A _SpriteNames set there is replaced by the rebuild in OnStart, while a filled
// m_FixedDeltas is kept.
TT_REGISTER_COMPONENT(SpriteAnimation) {
    t.Field("m_Delay", &SpriteAnimation::m_Delay);
    t.Field("m_Prefix", &SpriteAnimation::m_Prefix);
    t.Field("m_Loop", &SpriteAnimation::m_Loop);
    t.Field("m_AutoPlay", &SpriteAnimation::m_AutoPlay);
    t.Field("m_StartHide", &SpriteAnimation::m_StartHide);
    t.Field("m_PixelPerfect", &SpriteAnimation::m_PixelPerfect);
    t.Field("m_LastFrameType", &SpriteAnimation::m_LastFrameType);
    t.Field("m_DefaultDelta", &SpriteAnimation::m_DefaultDelta);
    t.Field("m_StartFrame", &SpriteAnimation::m_StartFrame);
    t.Field("m_FixedDeltas", &SpriteAnimation::m_FixedDeltas);
    t.Field("_Active", &SpriteAnimation::_Active);
    t.Field("_Index", &SpriteAnimation::_Index);
    t.Field("_Sprite", &SpriteAnimation::_Sprite);
    t.Field("_SpriteNames", &SpriteAnimation::_SpriteNames);
    t.Field("_TempDelta", &SpriteAnimation::_TempDelta);
    t.Field("_IsForward", &SpriteAnimation::_IsForward);
}

}  // namespace tt
