#pragma once
// The title: the game's name in the child's language over a landscape that never ends, a tow truck
// driving through it, and one big play button that leads to the vehicle selection.
//
// The landscape is two sections of kSectionLength laid end to end. Each carries a trigger a little way
// into the section after it: when the truck reaches it, the section behind the truck is out of sight,
// and it jumps over the other one to the front.
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/host/system.h"

namespace tt {

class Title : public Component {
    TT_COMPONENT(Title)
 public:
    // --- fields (the scene)
    Ref<GameObject> chineseTitle, englishTitle, japaneseTitle, koreanTitle;  // all inactive at first
    Ref<GameObject> button;                      // the play button (a UI widget with a hit box)
    Ref<GameObject> background_1, background_2;  // the two landscape sections
    Ref<Collider2D> trigger_1, trigger_2;        // one on each section
    Ref<GameObject> car;                         // the truck's body, tagged "Player"

    static constexpr float kSectionLength = 77;
    static constexpr Vec2 kCarVelocity{6, 0};
    static constexpr float kLoadDelay = 1.3f;
    static constexpr float kPressScale = 0.88f;  // the button's face while a finger is on it

    // --- hooks
    void OnCreate() override;
    void OnStart() override;
    void OnFixedStep() override;

    // --- operations
    // The title graphic for the device's language (the English one for every language without its own).
    GameObject* TitleFor(SystemLanguage language) const;
    void OnButtonClick();
    void OnButtonPress(bool pressed);

 private:
    // Sends `section` to the front when the truck has entered its trigger.
    void OnTriggerEnter(Collider2D& other, GameObject* section);
    void Subscribe(Collider2D* trigger, Ref<GameObject> section);
    // The picture under the button that sinks while pressed.
    GameObject* ButtonFace() const;
    bool m_clicked = false;
};

}  // namespace tt
