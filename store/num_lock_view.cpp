/*
 * Asks an addition with three answers and runs a stored action only when the right one is pressed
 * and released. Init stores the action and OnStart draws the sum, fills the labels and connects
 * the buttons. The first press settles the outcome through m_answered: a wrong one drops the
 * action, shakes and closes, a right one waits for its release. Closing without an answer drops
 * the action too.
 */
#include "store/num_lock_view.h"

#include "core/quit_app.h"
#include "core/mgr_tool.h"
#include "platform/anim/animation.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_tween.h"

namespace tt {

TT_REGISTER_COMPONENT(NumLockView) {
    t.Field("_Close", &NumLockView::_Close);
    t.Field("_AddNum1", &NumLockView::_AddNum1);
    t.Field("_AddNum2", &NumLockView::_AddNum2);
    t.Field("_QuePos", &NumLockView::_QuePos);
    t.Field("_HiEn", &NumLockView::_HiEn);
    t.Field("_HiCn", &NumLockView::_HiCn);
    t.Field("_HiKo", &NumLockView::_HiKo);
    t.Field("_HiJa", &NumLockView::_HiJa);
    t.Field("_Anses", &NumLockView::_Anses);
    t.Field("_AnsNums", &NumLockView::_AnsNums);
    // OnStart overwrites this and the next field when there are exactly three answers.
    t.Field("m_TrueAns", &NumLockView::m_TrueAns);
    t.Field("m_WrongAns", &NumLockView::m_WrongAns);
}

NumLockView::Sum NumLockView::DrawSum() {
    Sum sum;
    sum.a = Random::Range(10, 21);
    sum.b = Random::Range(1, 11);
    const int s = sum.a + sum.b;
    // Both offsets differ from 0 and from each other, so the three answers are distinct. The sum
    // is at least 11 and an offset at least -5, so no answer falls below 6.
    const int c = MgrTool::RandomExcept(-5, 6, 0);
    const int d = MgrTool::RandomExcept(-5, 6, 0, c);
    sum.trueSlot = Random::Range(0, 3);
    const int f = MgrTool::RandomExcept(0, 3, sum.trueSlot);
    sum.answers[sum.trueSlot] = s;
    sum.answers[f] = s + c;
    // The slots 0, 1 and 2 add up to 3, which gives the one left over. For 14 + 6 with offsets -2
    // and 3, trueSlot 1 and f 0, the answers are 18, 20, 23.
    sum.answers[3 - sum.trueSlot - f] = s + d;
    return sum;
}

// The numbers are positions in the texts array of OnStart, so the two must change together.
int NumLockView::InstructionIndex(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified: return 1;
        case SystemLanguage::Korean: return 2;
        case SystemLanguage::Japanese: return 3;
        default: return 0;
    }
}

void NumLockView::Init(std::function<void()> passedHandle) { m_PassedHandle = std::move(passedHandle); }

void NumLockView::OnStart() {
    const Sum sum = DrawSum();
    m_TrueAnsID = sum.trueSlot;
    if (_AddNum1) _AddNum1->text = std::to_string(sum.a);
    if (_AddNum2) _AddNum2->text = std::to_string(sum.b);
    for (size_t i = 0; i < _AnsNums.size() && i < sum.answers.size(); ++i)
        if (_AnsNums[i]) _AnsNums[i]->text = std::to_string(sum.answers[i]);
    if (_Anses.size() == 3) {
        m_TrueAns = _Anses[m_TrueAnsID];
        m_WrongAns = _Anses[(m_TrueAnsID + 1) % 3];
    }

    const Ref<GameObject> texts[] = {_HiEn, _HiCn, _HiKo, _HiJa};
    if (GameObject* text = texts[InstructionIndex(System::language())].get()) text->SetActive(true);

    m_Anim = GetComponent<Animator>();
    Ref<NumLockView> self(this);
    if (_Close)
        UIEventListener::Get(*_Close)->onPress.push_back([self](GameObject*, bool down) {
            if (NumLockView* view = self.get(); view && down) view->Close();
        });
    for (size_t i = 0; i < _Anses.size(); ++i)
        if (_Anses[i])
            UIEventListener::Get(*_Anses[i])->onPress.push_back([self, i](GameObject*, bool down) {
                if (NumLockView* view = self.get()) view->OnAnswerPress(static_cast<int>(i), down);
            });
    QuitApp::AddBackCloser(gameObject(), [self] {
        if (NumLockView* view = self.get()) view->Close();
    });
}

void NumLockView::Close() {
    if (m_answered) return;  // the answer given decides how the panel goes
    m_answered = true;
    // Dropped so that closing the panel can never count as passing.
    m_PassedHandle = nullptr;
    Destroy(&gameObject());
}

void NumLockView::OnAnswerPress(int index, bool pressed) {
    if (index < 0 || index >= static_cast<int>(_Anses.size()) || !_Anses[index]) return;
    if (pressed) {
        if (m_answered) return;
        m_answered = true;
        // Remembered so that a release counts only on the button that took the press.
        m_pressed = index;
        StartSequence(IE_Press(_Anses[index]));
        if (index != m_TrueAnsID) StartSequence(IE_Wrong());
        return;
    }
    // only the release of the right answer, when it was the one pressed, and only once
    if (index != m_pressed || index != m_TrueAnsID || m_released) return;
    m_released = true;
    StartSequence(IE_Right(_Anses[index]));
}

Sequence NumLockView::IE_Press(Ref<GameObject> button) {
    const Vec3 start = button->transform().localScale();
    TweenScale::Begin(*button, kPressTime, start * kPressScale);
    co_await Wait(0.1f);
    // The button may have been destroyed during the wait, so it is tested again.
    if (button) TweenScale::Begin(*button, kPressTime, start);
}

Sequence NumLockView::IE_Wrong() {
    m_PassedHandle = nullptr;
    if (m_Anim) m_Anim->Play("Shake");
    co_await Wait(kWrongClose);
    Destroy(&gameObject());
}

Sequence NumLockView::IE_Right(Ref<GameObject> button) {
    if (_QuePos && button->transform().parent()) {
        // The target is turned from world into the coordinates of the button's parent, which is
        // where the tween moves it.
        Vec3 slot = button->transform().parent()->InverseTransformPoint(_QuePos->transform().position());
        TweenPosition::Begin(*button, kMoveTime, slot);
    }
    co_await Wait(kPassedAction);
    // Taken out of the member before the call, so it runs once at most and does not depend on the
    // member while running.
    std::function<void()> passed = std::move(m_PassedHandle);
    m_PassedHandle = nullptr;
    if (passed) passed();
    // Waits only for the rest, so that the two waits together last kRightClose.
    co_await Wait(kRightClose - kPassedAction);
    Destroy(&gameObject());
}

}  // namespace tt
