#pragma once
// The two prompts that ask the parents to rate the game in its store, both behind the parental gate.
//
// Rate: a character holding a sign with an OK button, shown from the third start of its scene on
// until the parents have rated; after a rating it comes back on the sixth start. CenterRate: a plain
// dialog with OK and Later, shown once its own count has passed _Num; either answer puts it away for
// ten starts. A prompt counts as answered only once the store's address was handed to the system: a
// missing or refused address leaves it where it is, with one warning.
#include <string>

#include "core/app.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace tt {

class SkeletonAnimation;

// The rating page of the build's channel.
const std::string& RateUrlFor(const App& app);

class Rate : public Component {
    TT_COMPONENT(Rate)
 public:
    // --- fields (the scene)
    Ref<GameObject> OK;                  // the button on the sign; inactive in the scene
    Ref<GameObject> _Chinese, _English;  // the character per language, each with a skeleton

    static constexpr const char* kKey = "RateInterval";
    static constexpr int kShowFrom = 3;
    static constexpr int kAfterRating = -3;
    static constexpr const char* kAppear = "chuxian";
    static constexpr const char* kHold = "xipaizi";
    static constexpr const char* kIdles[] = {"xipaizizayan", "yaotouhuangnao", "yaotouhuangnaozayan"};

    // --- hooks
    void OnStart() override;

    // --- operations
    void OnClick();
    // The gate was passed: to the store, and the prompt goes.
    void Rated();

 private:
    void Idle();
    Ref<SkeletonAnimation> m_SkeletonAni;
};

class CenterRate : public Component {
    TT_COMPONENT(CenterRate)
 public:
    // --- fields (the scene)
    Ref<GameObject> _All;                // the whole dialog
    Ref<GameObject> _OK, _Late;
    Ref<GameObject> _Chinese, _English;  // the text per language
    int _Num = 2;                        // shown while the count read is above this

    static constexpr const char* kKey = "CenterRateInterval";
    static constexpr int kAfterAnswer = -7;
    static constexpr float kListenAfter = 1;  // taps in the dialog's first second do nothing

    // --- hooks
    void OnStart() override;

    // --- operations
    void OnOkClick();
    void OnLateClick();
    void Rated();

 private:
    Sequence IE_Listen();
    void Close();
};

}  // namespace tt
