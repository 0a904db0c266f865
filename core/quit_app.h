#pragma once
// What the back key (Escape, and the phone's back button) does in a scene: go back to the title, quit
// the game, or ask first with the confirm view.
#include <cstdint>
#include <functional>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class QuitApp : public Component {
    TT_COMPONENT(QuitApp)
 public:
    enum class BackType : int32_t { Defult = 0, Quit = 1, Title = 2, EXP = 3 };

    BackType _BackType = BackType::Title;

    static constexpr const char* kConfirmView = "Confirm/ConfirmView";

    // Every frame the key is held: held down on the title-bound kinds the request is repeated and the
    // level loader refuses all but the first.
    void OnUpdate() override;

    // Opens the confirm view under the scene's UI root unless one is open already; the new view or
    // null.
    static GameObject* OpenConfirmView();

    // A panel over the scene that the back key closes first (the parental gate, the cross-promotion
    // panel): a press of the key closes the newest one still open and does nothing else, not even
    // while it is held.
    static void AddBackCloser(GameObject& panel, std::function<void()> close);

 private:
    static bool CloseNewestPanel();
    bool m_backTaken = false;  // the key that is down closed a panel
};

TT_ENUM(QuitApp::BackType, Defult, Quit, Title, EXP)

}  // namespace tt
