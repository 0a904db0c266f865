#include "menus/title.h"
#include "core/clips.h"

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "core/mgr_tool.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {

// ------------------------------------------------------------------------------------------- hooks

void Title::OnCreate() {
    GameObject* shown = TitleFor(System::language());
    for (GameObject* title : {chineseTitle.get(), englishTitle.get(), japaneseTitle.get(), koreanTitle.get()})
        if (title) title->SetActive(title == shown);
}

void Title::OnStart() {
    Subscribe(trigger_1.get(), background_1);
    Subscribe(trigger_2.get(), background_2);
    if (button) {
        Ref<Title> self(this);
        UIEventListener* listener = UIEventListener::Get(*button);
        listener->onClick.push_back([self](GameObject*) {
            if (Title* title = self.get()) title->OnButtonClick();
        });
        listener->onPress.push_back([self](GameObject*, bool pressed) {
            if (Title* title = self.get()) title->OnButtonPress(pressed);
        });
    }
    App::MgrAudio()->Play(clips::loop6_tamsel, true, 1, 1);
}

void Title::OnFixedStep() {
    // the truck rolls on at one speed whatever it meets: a bump lasts one step at most
    if (!car) return;
    if (auto* body = car->GetComponent<Rigidbody2D>()) body->SetVelocity(kCarVelocity);
}

// -------------------------------------------------------------------------------------- operations

GameObject* Title::TitleFor(SystemLanguage language) const {
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified: return chineseTitle.get();
        case SystemLanguage::Japanese: return japaneseTitle.get();
        case SystemLanguage::Korean: return koreanTitle.get();
        default: return englishTitle.get();  // Chinese Traditional too: there is no title in its script
    }
}

void Title::OnButtonClick() {
    // the button works once: a second finger lifted in the same moment must not honk again
    if (m_clicked || !button) return;
    m_clicked = true;
    App::MgrTool()->TweenShake(button.get(), 0);
    App::MgrLevel()->Load("selectcar", kLoadDelay, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    if (auto* hitBox = button->GetComponent<UIHitBox>()) hitBox->SetEnabled(false);
    App::MgrAudio()->Play(clips::index_play_horn, false, 1, 1);
}

void Title::OnButtonPress(bool pressed) {
    // the face sinks under the finger at once; the shake of the click plays on the button itself
    if (GameObject* face = ButtonFace()) {
        float s = pressed ? kPressScale : 1.0f;
        TweenScale::Begin(*face, pressed ? 0.06f : 0.12f, Vec3{s, s, 1});
    }
}

// ---------------------------------------------------------------------------------------- private

void Title::Subscribe(Collider2D* trigger, Ref<GameObject> section) {
    if (!trigger) return;
    Ref<Title> self(this);
    Collider2DEvent::Get(&trigger->gameObject())->Event_TriggerEnter2D.push_back(
        [self, section](GameObject&, Collider2D& other) {
            if (Title* title = self.get()) title->OnTriggerEnter(other, section.get());
        });
}

void Title::OnTriggerEnter(Collider2D& other, GameObject* section) {
    if (!section || !other.gameObject().CompareTag("Player")) return;
    // over the section the truck is on, to the front: a jump of one section would land it on the other
    section->transform().Translate(Vec3{2 * kSectionLength, 0, 0});
}

GameObject* Title::ButtonFace() const {
    UIWidget* face = button ? button->GetComponentInChildren<UIWidget>() : nullptr;
    return face ? &face->gameObject() : nullptr;
}

TT_REGISTER_COMPONENT(Title) {
    t.Field("chineseTitle", &Title::chineseTitle);
    t.Field("englishTitle", &Title::englishTitle);
    t.Field("japaneseTitle", &Title::japaneseTitle);
    t.Field("koreanTitle", &Title::koreanTitle);
    t.Field("button", &Title::button);
    t.Field("background_1", &Title::background_1);
    t.Field("background_2", &Title::background_2);
    t.Field("trigger_1", &Title::trigger_1);
    t.Field("trigger_2", &Title::trigger_2);
    t.Field("car", &Title::car);
}

}  // namespace tt
