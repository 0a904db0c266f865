/*
 * Builds the panel, loads its pictures and handles taps on them. AdView::OnStart colours the
 * background, connects the ways to close and starts IE_Layout, which creates the items one after
 * another and calls Init on each. From there an item runs alone: it loads its picture, then
 * accepts clicks and passes the store link through the number lock. Both read what AdButton holds
 * (Message, PanelList, AdUrlRoot), so that must be ready before the panel starts. FixAdView works
 * apart from them and only sets the clipping.
 */
#include "store/ad_view.h"

#include <algorithm>

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_prefab.h"
#include "core/quit_app.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/host/host.h"
#include "platform/host/web.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "store/ad_button.h"

namespace tt {

TT_REGISTER_COMPONENT(AdView) {
    t.Field("_Root", &AdView::_Root);
    t.Field("_AdItem", &AdView::_AdItem);
    t.Field("_AdSpace", &AdView::_AdSpace);
    t.Field("_Close", &AdView::_Close);
    t.Field("_MoveView", &AdView::_MoveView);
    t.Field("_BG", &AdView::_BG);
}
TT_REGISTER_COMPONENT(AdItem) {
    t.Field("_Empty", &AdItem::_Empty);
    t.Field("_Loading", &AdItem::_Loading);
}
TT_REGISTER_COMPONENT(FixAdView) { t.Field("m_TitleHeight", &FixAdView::m_TitleHeight); }

namespace {

StoreFamily Family() { return FamilyOf(App::MgrConfig()->_ExportType); }

void PressSound() {
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::button_press, 1, 1);
}

int PictureHeight(const AdItemMessage& item) {
    return ad::UsesChinese(System::language()) ? item.BigAdTexHeightCn : item.BigAdTexHeightEn;
}

// Heights come from the configuration, so the layout checks them before it moves its cursor by
// one.
bool UsableHeight(int h) { return h > 0 && h <= ad::kMaxPictureHeight; }

}  // namespace

// ---------------------------------------------------------------------------------------- AdView

void AdView::OnStart() {
    // Channels of 0 to 255 become 0 to 1, and the configured alpha is not used. Without a message
    // the template's colour stays.
    if (_BG && AdButton::Message) {
        const AdMessage::RGBA& c = AdButton::Message->BGColor;
        _BG->color = Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};  // always opaque
    }
    // The callbacks hold a Ref and test it when they run, since the view may be gone by then.
    Ref<AdView> self(this);
    if (_Close) {
        auto& presses = UIEventListener::Get(*_Close)->onPress;
        // Handlers already on the button are dropped, so one press has one effect. Only the press
        // counts, not the release.
        presses.clear();
        presses.push_back([self](GameObject*, bool down) {
            if (AdView* view = self.get(); view && down) view->Close();
        });
    }
    QuitApp::AddBackCloser(gameObject(), [self] {
        if (AdView* view = self.get()) view->Close();
    });
    StartSequence(IE_Layout(AdButton::PanelList()));
}

void AdView::Close() {
    // The button and the back key can both arrive before the panel is gone; the second must not
    // play the sound or unload again.
    if (m_closed) return;
    m_closed = true;
    PressSound();
    // the pictures go with the panel, and with them their memory
    App::MgrPrefab()->Unload(&gameObject(), 0);
}

GameObject* AdView::Add(const TemplateRef& what, Vec3 at) {
    // A panel without this template or without scroll content gets nothing, so callers test the
    // result before using it.
    if (!what || !_MoveView) return nullptr;
    GameObject* made = UI::AddChild(_MoveView.get(), *what);
    if (made) made->transform().SetLocalPosition(at);
    return made;
}

Sequence AdView::IE_Layout(std::vector<int> list) {
    if (!AdButton::Message || !_MoveView) co_return;
    // The sequence waits between items, so it works on its own copy of the entries and does not
    // depend on AdButton::Message staying the same.
    const std::vector<AdItemMessage> items = AdButton::Message->ADItemMessages;
    const int own = App::MgrConfig()->_AppID;
    // A single entry takes this branch even when it cannot be shown: our own app, an unknown one
    // or an unusable height leaves the panel empty.
    if (list.size() == 1) {
        if (list[0] == own) co_return;
        auto it = std::find_if(items.begin(), items.end(), [&](const AdItemMessage& m) { return m.AppID == list[0]; });
        if (it == items.end() || !UsableHeight(PictureHeight(*it))) co_return;
        // one picture: in the middle of the screen, nothing to scroll
        if (auto* scroll = _MoveView->GetComponentInParent<UIScrollView>()) scroll->SetEnabled(false);
        // Uses the world position, so the picture is centred wherever the scroll content was
        // standing.
        _MoveView->transform().SetPosition(_Root ? _Root->transform().position() : gameObject().transform().position());
        if (GameObject* made = Add(_AdItem, Vec3{0, 0, 0})) {
            made->SetName("AdItem" + std::to_string(it->AppID));  // for scripts: which app it shows
            if (auto* item = made->GetComponent<AdItem>()) item->Init(*it);
        }
        co_return;
    }
    // The cursor moves down from 0 and everything is placed by its middle. After this gap of 20 it
    // is at -20; a picture 300 high then goes to -170 and moves it to -320, the next gap goes to
    // -330, and the cursor ends at -340.
    Add(_AdSpace, Vec3{0, -10, 0});
    pos = -20;
    for (int id : list) {
        if (id == own) continue;
        for (const AdItemMessage& entry : items) {
            // The order follows the list, not the document. The search goes on after a match, so
            // an app with two entries shows both.
            if (entry.AppID != id) continue;
            const int h = PictureHeight(entry);
            if (!UsableHeight(h)) continue;
            if (GameObject* made = Add(_AdItem, Vec3{0, static_cast<float>(pos - h / 2), 0})) {
                made->SetName("AdItem" + std::to_string(entry.AppID));
                if (auto* item = made->GetComponent<AdItem>()) item->Init(entry);
            }
            pos -= h;
            Add(_AdSpace, Vec3{0, static_cast<float>(pos - 10), 0});
            pos -= 20;
            co_await Wait(kNextItem);
            // The content may have gone during the wait, and then nothing more can be placed.
            if (!_MoveView) co_return;
        }
    }
}

// ---------------------------------------------------------------------------------------- AdItem

void AdItem::Init(const AdItemMessage& message) {
    // Kept for OnClick, while the sequence gets a copy of its own that lasts through its waits.
    m_Message = message;
    StartSequence(IE_Init(message));
}

Sequence AdItem::IE_Init(AdItemMessage message) {
    const bool chinese = ad::UsesChinese(System::language());
    const std::string& name = chinese ? message.BigAdTexNameCn : message.BigAdTexNameEn;
    const int height = chinese ? message.BigAdTexHeightCn : message.BigAdTexHeightEn;
    // The placeholder takes the configured height, the same one the layout reserved. The loaded
    // picture later takes the texture's own size.
    if (_Empty) _Empty->height = static_cast<float>(height);
    auto address = ad::PictureAddress(AdButton::AdUrlRoot, name, ".jpg");
    // A refused name cannot get better by trying again, so the item ends here with its placeholder
    // still showing.
    if (!address) {
        LogWarning("cross-promotion: refused the picture name of app " + std::to_string(message.AppID));
        co_return;
    }
    auto texture = std::make_shared<std::shared_ptr<Texture>>();
    // tried again while the panel is open, less and less often
    for (float retry = kFirstRetry;; retry = std::min(retry * 2, kLongestRetry)) {
        // An empty slot after this call means no picture yet. The wait doubles each time until 16
        // would become 32 and is held at 30.
        co_await AdButton::IE_Picture(*address, texture);
        if (*texture) break;
        co_await Wait(retry);
    }
    m_Tex = GetComponent<UITexture>();
    if (UITexture* shown = m_Tex.get()) {
        shown->mainTexture = *texture;
        shown->width = static_cast<float>((*texture)->width());
        shown->height = static_cast<float>((*texture)->height());
    }
    if (auto* box = GetComponent<UIHitBox>()) box->size = Vec2{};  // the picture's own rectangle
    if (_Empty) Destroy(&_Empty->gameObject());
    if (_Loading) Destroy(_Loading.get());
    Ref<AdItem> self(this);
    // Added only once the picture is in place, so this item does not react to taps while loading.
    UIEventListener::Get(gameObject())->onClick.push_back([self](GameObject*) {
        if (AdItem* item = self.get()) item->OnClick();
    });
}

void AdItem::OnClick() {
    PressSound();
    const std::string& address = ad::StoreAddress(m_Message, Family());
    // Tested before the lock opens, so nobody solves a sum for a link that would not be opened.
    if (!Web::IsOpenAllowed(address)) {
        LogWarning("cross-promotion: app " + std::to_string(m_Message.AppID) + " has no store link that may be opened");
        return;
    }
    // The capture copies the string although address is a reference, so the link stays valid if
    // the item goes before the sum is solved.
    App::MgrPrefab()->CreateNumLockView([address] { Web::OpenAddress(address); });
}

// ------------------------------------------------------------------------------------- FixAdView

std::optional<Rect> FixAdView::ClipFor(float width, float height, float titleHeight) {
    // Written this way round so that a width that is not a number is refused along with zero and
    // negative ones.
    if (!(width > 0)) return std::nullopt;
    const float v = height * 1024 / width;  // the screen's height in UI units for a width of 1024
    // For 2048 × 1536 pixels and a title of 60, v is 768: the centre is at -414 and the height is
    // 708, which covers -60 down to -768. The width of 2000 is more than the 1024 units of the
    // screen, so the sides are not cut.
    return Rect{0, -v / 2 - titleHeight / 2, 2000, v - titleHeight};
}

void FixAdView::OnStart() {
    const Vec2 screen = Host::ScreenSize();
    auto clip = ClipFor(screen.x, screen.y, m_TitleHeight);
    auto* panel = GetComponent<UIPanel>();
    if (!clip || !panel) return;
    panel->clipping = true;
    // The Rect's x and y hold the centre here, not a corner.
    panel->clipCenter = Vec2{clip->x, clip->y};
    panel->clipSize = Vec2{clip->width, clip->height};
}

}  // namespace tt
