#pragma once
// The corner button that advertises the maker's other apps. When its scene starts it downloads the
// cross-promotion configuration, picks one app to feature and downloads that app's button picture;
// once the picture is there the button slides in. A tap opens the panel of the apps ("Ad/AdView").
// Without a network the button removes itself; with nothing to feature it stays off-screen.
//
// A download that fails while the network is there falls back to the last good copy (WebCache).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "store/ad_message.h"

namespace tt {

class Texture;
class TweenPosition;

class AdButton : public Component {
    TT_COMPONENT(AdButton)
 public:
    // --- fields (the scene)
    Ref<GameObject> _Button;       // with the UITexture that shows the featured app
    Ref<TweenPosition> _Tween;     // disabled in the scene; enabling it slides the button in

    static constexpr const char* kAdView = "Ad/AdView";
    static constexpr float kTapAgain = 0.3f;  // fast repeated taps open one panel

    // --- shared by the buttons and panels for the life of the process
    static inline std::string AdUrlRoot;        // the base address chosen, ending in "/"
    static inline std::optional<AdMessage> Message;  // the last configuration read
    static inline int _MaxNum = 0;              // random mode: how many the family shows
    static inline std::vector<int> RandomList;  // random mode: the apps chosen, in order
    static void ResetForTests();

    // The list the panel shows: RandomList in random mode, else the family's list.
    static std::vector<int> PanelList();
    // Fetches a picture below AdUrlRoot, falling back to the kept copy when the download fails while
    // the network is there; null when there is none.
    static Sequence IE_Picture(std::string address, std::shared_ptr<std::shared_ptr<Texture>> result);

    // --- hooks
    void OnStart() override;

    // --- operations
    void OnClick();

 private:
    Sequence IE_Start();
    Sequence IE_TapAgain();
    // Reads the configuration just downloaded (or the kept one); false when there is none to use.
    static bool TakeConfiguration(const std::shared_ptr<class WebRequest>& request, const std::string& address);
    static std::optional<int> ChooseFeatured();
    void Subscribe();
};

}  // namespace tt
