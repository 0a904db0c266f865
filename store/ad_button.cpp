/*
 * Fetches the cross-promotion configuration, features one app on a button and opens the panel when
 * it is tapped. The start sequence runs in a fixed order: choose the base address, obtain a
 * configuration, choose the app, load its picture, then listen for taps. The configuration, base
 * address and random choice are static, so the panel can read the same list the button chose from,
 * and a later button can fall back on the configuration already in memory.
 */
#include "store/ad_button.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"
#include "platform/host/web.h"
#include "platform/host/web_cache.h"
#include "platform/render/texture.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace tt {

TT_REGISTER_COMPONENT(AdButton) {
    t.Field("_Button", &AdButton::_Button);
    t.Field("_Tween", &AdButton::_Tween);
}

namespace {

StoreFamily Family() { return FamilyOf(App::MgrConfig()->_ExportType); }

}  // namespace

// Clears only the static state; copies held in WebCache stay.
void AdButton::ResetForTests() {
    AdUrlRoot.clear();
    Message.reset();
    _MaxNum = 0;
    RandomList.clear();
}

// Empty until a configuration has been read. In random mode the list is the one stored by the last
// ChooseFeatured, so the panel agrees with the button instead of drawing anew.
std::vector<int> AdButton::PanelList() {
    if (!Message) return {};
    if (Message->Type != 0) return RandomList;
    return ad::FamilyList(*Message, Family());
}

void AdButton::OnStart() { StartSequence(IE_Start()); }

Sequence AdButton::IE_Start() {
    if (!Web::reachable()) {
        Destroy(&gameObject());
        co_return;
    }
    App* app = App::MgrConfig();
    AdUrlRoot = ad::BaseAddress(*app, Family());
    co_await Wait(0.1f);

    // the random number keeps caches between us and the server from answering with an old copy
    const std::string address = AdUrlRoot + "AdConfig.json";
    // The random query goes on the request only. The bare address is the cache key; with the
    // number in it, a kept copy would never be found again.
    auto request = Web::Get(address + "?t=" + std::to_string(Random::Range(0.0f, 1.0f)),
                            WebLimits{.maxBytes = ad::kMaxConfigBytes});
    while (!request->done()) co_await NextFrame();  // g++ 12 frees the captures of a lambda in a co_await early
    if (!TakeConfiguration(request, address)) co_return;  // never had one: no picture, no taps

    if (std::optional<int> featured = ChooseFeatured()) {
        const bool chinese = ad::UsesChinese(System::language());
        const std::vector<AdItemMessage> items = Message->ADItemMessages;  // Message may change while we wait
        // The loop does not stop at the first match: a refused name or failed picture leaves a
        // later entry with the same AppID its chance, and if several load, the last one is shown.
        for (const AdItemMessage& item : items) {
            if (item.AppID != *featured) continue;
            auto picture = ad::PictureAddress(AdUrlRoot, chinese ? item.TitleButtonTexNameCn : item.TitleButtonTexNameEn, ".png");
            if (!picture) {
                LogWarning("cross-promotion: refused the picture name of app " + std::to_string(item.AppID));
                continue;
            }
            // A shared slot for the result: the picture sequence holds its own reference, so the
            // slot outlives whichever of the two sequences ends first.
            auto texture = std::make_shared<std::shared_ptr<Texture>>();
            co_await IE_Picture(*picture, texture);
            // The button is tested after the wait, as it may have gone while the picture loaded.
            if (!*texture || !_Button) continue;
            if (auto* shown = _Button->GetComponent<UITexture>()) {
                shown->mainTexture = *texture;
                // Shown at half its pixel size: a picture 200 pixels wide gets a width of 100.
                shown->width = (*texture)->width() / 2.0f;
                shown->height = (*texture)->height() / 2.0f;
            }
            if (_Tween) _Tween->SetEnabled(true);
        }
    }
    Subscribe();
}

// Tries three sources in order: the fresh download, the configuration in memory, then the kept
// copy. A download is cached only after it has been read successfully, so a broken answer cannot
// replace a good copy.
bool AdButton::TakeConfiguration(const std::shared_ptr<WebRequest>& request, const std::string& address) {
    std::string why;
    AdMessage read;
    if (request->ok()) {
        if (ad::Read(request->body(), read, why)) {
            Message = std::move(read);
            WebCache::Put(address, request->body());
            return true;
        }
        LogWarning("cross-promotion: " + why);
    } else {
        LogWarning("cross-promotion: no configuration from the server: " + request->error());
    }
    if (Message) return true;  // the one read earlier in this run stays
    if (auto kept = WebCache::Get(address)) {
        if (ad::Read(*kept, read, why)) {
            Message = std::move(read);
            return true;
        }
        // A kept copy that cannot be read is dropped, so it is not tried again on the next start.
        WebCache::Drop(address);
    }
    return false;
}

// Needs Message to be set, which TakeConfiguration guarantees by returning true. Only random mode
// writes _MaxNum and RandomList; the featured app is then the first of the list.
std::optional<int> AdButton::ChooseFeatured() {
    const StoreFamily family = Family();
    const int own = App::MgrConfig()->_AppID;
    if (Message->Type == 0) return ad::FixedFeatured(ad::FamilyList(*Message, family), own);
    // a negative maximum counts as none
    _MaxNum = std::max(0, ad::FamilyMaxNum(*Message, family));
    RandomList = ad::RandomPick(ad::RandomCandidates(*Message, family, own), _MaxNum);
    if (RandomList.empty()) return std::nullopt;
    return RandomList.front();
}

// The address is taken by value because the sequence suspends: a reference could outlive the
// caller's string. On failure the result stays as it was passed in.
Sequence AdButton::IE_Picture(std::string address, std::shared_ptr<std::shared_ptr<Texture>> result) {
    auto request = Web::GetPicture(address);
    while (!request->done()) co_await NextFrame();  // g++ 12 frees the captures of a lambda in a co_await early
    if (request->ok()) {
        *result = request->texture();
        // The raw bytes are kept, not the texture, so the fallback below has to decode them again.
        WebCache::Put(address, request->body());
        co_return;
    }
    LogWarning("cross-promotion: picture not loaded: " + request->error());
    if (!Web::reachable()) co_return;
    if (auto kept = WebCache::Get(address)) {
        std::string error;
        *result = Web::DecodePicture(*kept, Web::kMaxPictureSide, error);
        if (!*result) WebCache::Drop(address);
    }
}

void AdButton::Subscribe() {
    if (!_Button) return;
    // The listener belongs to the button object and may outlast this component, so the handler
    // holds a Ref and checks it instead of capturing this.
    Ref<AdButton> self(this);
    UIEventListener::Get(*_Button)->onClick.push_back([self](GameObject*) {
        if (AdButton* button = self.get()) button->OnClick();
    });
}

// The first tap empties the button's click list, and IE_TapAgain subscribes again after 0.3 s; a
// second tap 0.1 s later therefore finds no handler. That sequence starts even when no panel could
// be opened, or the button would stay dead after one tap without a network.
void AdButton::OnClick() {
    if (_Button) UIEventListener::Get(*_Button)->onClick.clear();
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::button_press, 1, 1);
    if (Web::reachable()) {
        auto view = Resources::Load<Template>(kAdView);
        UIRoot* root = UIRoot::Get();
        if (view && root) UI::AddChild(&root->gameObject(), *view);
    }
    StartSequence(IE_TapAgain());
}

Sequence AdButton::IE_TapAgain() {
    co_await Wait(kTapAgain);
    Subscribe();
}

}  // namespace tt
