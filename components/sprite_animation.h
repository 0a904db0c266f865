#pragma once
// A frame-by-frame animation on a UI sprite: the frames are the pictures of the sprite's atlas whose
// names start with a prefix, in name order, each shown for its own time. It loops, or ends on its last
// frame, invisible, or back on frame 0.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui_widgets.h"

namespace tt {

class SpriteAnimation : public Component {
    TT_COMPONENT(SpriteAnimation)
 public:
    // What the animation does when it runs past its last frame without looping.
    enum class LastFrameType { Null, Empty, FirstFrame };

    float m_Delay = 0;            // seconds from Play until the sprite shows (and the first frame holds longer)
    std::string m_Prefix;         // frames are the atlas pictures starting with this; empty: every picture
    bool m_Loop = true;
    bool m_AutoPlay = true;
    bool m_StartHide = false;
    bool m_PixelPerfect = false;  // size the sprite to each frame's pixels
    LastFrameType m_LastFrameType = LastFrameType::Null;
    float m_DefaultDelta = 0.1f;  // a frame's time when no per-frame times are given
    int m_StartFrame = 0;         // where a forward run starts and every run restarts
    std::vector<float> m_FixedDeltas;  // each frame's time, by frame index
    bool _Active = false;
    int _Index = 0;
    Ref<UISprite> _Sprite;
    std::vector<std::string> _SpriteNames;
    float _TempDelta = 0;
    bool _IsForward = true;

    void OnStart() override;
    void OnUpdate() override;

    std::string m_NamePrefix() const { return m_Prefix; }
    void m_NamePrefix(const std::string& prefix);  // a new prefix rebuilds the frame list
    bool m_IsPlaying() const { return _Active; }
    bool m_IsHide() const;

    void Play(bool isForward);
    void Pause() { _Active = false; }
    void EndPause() { _Active = true; }
    void Stop();
    void Stop(int frame);
    void Appear();
    void Disappear();
    void RebuildSpriteList();
    void FixDeltas();

 private:
    UISprite* FindSprite();
    void Show(int frame);
    float DeltaOf(int frame);
    bool m_WarnedShortDeltas = false;
    bool m_WarnedNoSprite = false;
};
TT_ENUM(SpriteAnimation::LastFrameType, Null, Empty, FirstFrame)

}  // namespace tt
