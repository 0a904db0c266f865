#pragma once
// The parental gate: before the game sends anyone out of it (to a store page), a grown-up solves a
// small sum. A wrong answer shakes the panel and closes it; releasing the right one moves it into the
// sum's answer slot, runs the caller's action and closes the panel; the close button (or the back key)
// closes it at once. Once one answer is pressed nothing else counts, so mashing all three buttons gets
// nobody through, and the action runs at most once. It belongs to the panel and dies with it.
#include <array>
#include <functional>
#include <vector>

#include "core/mgr_prefab.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/host/system.h"

namespace tt {

class Animator;
class UILabel;

class NumLockView : public Component, public ParentalGate {
    TT_COMPONENT(NumLockView)
 public:
    // --- fields (the panel's template)
    Ref<GameObject> _Close;
    Ref<UILabel> _AddNum1, _AddNum2;
    Ref<GameObject> _QuePos;                  // the answer slot of the sum
    Ref<GameObject> _HiEn, _HiCn, _HiKo, _HiJa;  // the instruction per language, all inactive
    std::vector<Ref<GameObject>> _Anses;      // the three answer buttons
    std::vector<Ref<UILabel>> _AnsNums;       // their numbers, in the same order
    // Set at start, for play scripts and tests: the right answer's button and a wrong one.
    Ref<GameObject> m_TrueAns, m_WrongAns;

    static constexpr float kPressTime = 0.2f, kPressScale = 1.2f;
    static constexpr float kWrongClose = 0.6f;  // after a wrong press
    static constexpr float kMoveTime = 0.3f, kPassedAction = 0.5f, kRightClose = 0.6f;  // after the right release

    // A sum a + b = s with a in 10..20 and b in 1..10, the answers s, s + c and s + d (c, d in -5..5,
    // not 0, c ≠ d), the right one on button trueSlot.
    struct Sum {
        int a = 0, b = 0;
        std::array<int, 3> answers{};
        int trueSlot = 0;
    };
    static Sum DrawSum();
    // The instruction shown for a language: Chinese (simplified or plain) → 1, Korean → 2, Japanese →
    // 3, anything else → 0, in the order _HiEn, _HiCn, _HiKo, _HiJa.
    static int InstructionIndex(SystemLanguage language);

    // --- hooks
    void Init(std::function<void()> passedHandle) override;
    void OnStart() override;

    // --- operations (the buttons)
    void Close();
    void OnAnswerPress(int index, bool pressed);
    int TrueIndex() const { return m_TrueAnsID; }

 private:
    Sequence IE_Press(Ref<GameObject> button);
    Sequence IE_Wrong();
    Sequence IE_Right(Ref<GameObject> button);

    std::function<void()> m_PassedHandle;
    int m_TrueAnsID = 0;
    Ref<Animator> m_Anim;
    bool m_answered = false;  // an answer was pressed (or the panel closed): it takes nothing more
    int m_pressed = -1;       // the answer pressed
    bool m_released = false;
};

}  // namespace tt
