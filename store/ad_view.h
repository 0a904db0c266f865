#pragma once
// The cross-promotion panel: large pictures of the maker's other apps in a scroll view; tapping one,
// after the parental gate, opens that app's page in the store of the build's channel. AdItem is one
// picture (loaded in the background, tried again after 1, 2, 4 ... up to 30 s while the panel is open);
// FixAdView fits the scroll view's clipping to the screen below the title bar.
#include <memory>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/resources.h"
#include "platform/render/texture.h"
#include "store/ad_message.h"

namespace tt {

class UISprite;
class UITexture;
class UIWidget;


class AdView : public Component {
    TT_COMPONENT(AdView)
 public:
    // --- fields (the panel's template)
    Ref<GameObject> _Root;       // the panel's middle: a single picture is centred there
    TemplateRef _AdItem;         // one picture
    TemplateRef _AdSpace;        // a gap between pictures
    Ref<GameObject> _Close;
    Ref<GameObject> _MoveView;   // the scroll content
    Ref<UIWidget> _BG;           // the background, coloured by the configuration

    static constexpr float kNextItem = 0.2f;

    // --- hooks
    void OnStart() override;

    // --- operations
    void Close();

 private:
    Sequence IE_Layout(std::vector<int> list);
    GameObject* Add(const TemplateRef& what, Vec3 at);
    int pos = 0;  // the layout cursor, UI units from the top of the content
    bool m_closed = false;
};

class AdItem : public Component {
    TT_COMPONENT(AdItem)
 public:
    // --- fields (the item's template)
    Ref<UISprite> _Empty;        // the placeholder shown while loading
    Ref<GameObject> _Loading;    // the loading indicator

    static constexpr float kFirstRetry = 1, kLongestRetry = 30;

    // --- operations
    void Init(const AdItemMessage& message);
    Sequence IE_Init(AdItemMessage message);
    void OnClick();
    const AdItemMessage& message() const { return m_Message; }

 private:
    AdItemMessage m_Message;
    Ref<UITexture> m_Tex;
};

class FixAdView : public Component {
    TT_COMPONENT(FixAdView)
 public:
    float m_TitleHeight = 60;

    void OnStart() override;
    // The clip rectangle (centre and size, UI units) for a screen of width × height pixels; nothing
    // for a screen without width.
    static std::optional<Rect> ClipFor(float width, float height, float titleHeight);
};

}  // namespace tt
