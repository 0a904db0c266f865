/*
 * Resolves raw trigger contacts to whole vehicles and keeps the few actions that world objects
 * perform on them. A collider leads upwards to its Car, and ZoneVisitors files the colliders
 * inside a zone under that Car, so a zone can react once per vehicle. The driver and sound helpers
 * look up their shared object at each call and do nothing when it is absent.
 */
#include "world/world_contact.h"

#include <algorithm>

#include "core/app.h"
#include "core/mgr_audio.h"
#include "driving/dinosaur_control.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/log.h"

namespace tt {

Car* VehicleOf(const Collider2D& collider, const char* tag) {
    // The tag is compared on the collider's own object, so an untagged child collider gives null
    // even with a Car above it.
    if (!collider.alive() || !collider.gameObject().CompareTag(tag)) return nullptr;
    return collider.gameObject().GetComponentInParent<Car>();
}

Car* PlayerCar() {
    GameObject* go = Find("ScenePrepareManage");
    ScenePrepareManage* prepare = go ? go->GetComponent<ScenePrepareManage>() : nullptr;
    if (!prepare || !prepare->playerTarget) return nullptr;
    return prepare->playerTarget->GetComponent<Car>();
}

std::vector<Rigidbody2D*> VehicleBodies(const Car& car) {
    std::vector<Rigidbody2D*> out;
    // A part that is unset or has no Rigidbody2D is skipped, so the result may be empty; when both
    // are there, the chassis comes first.
    for (const Ref<GameObject>& part : {car.carBody, car.rearBody})
        if (part)
            if (auto* body = part->GetComponent<Rigidbody2D>()) out.push_back(body);
    return out;
}

void TakeControl(Car& car, bool smoke, GameObject* platform) {
    car._controlState = Car::ControlState::LoseControl;
    car.OnBrake(smoke);
    if (platform) VehicleRoot(car).SetParent(platform, true);
}

void GiveControl(Car& car) {
    // Clears whatever parent the root has, also when TakeControl was given no platform; the
    // earlier parent is not remembered.
    VehicleRoot(car).SetParent(nullptr, true);
    car._controlState = Car::ControlState::PlayerControl;
}

void DriverHappy(Component& owner) {
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) owner.StartSequence(dino->DinosaurDriveHappy());
}

void DriverScared(Component& owner) {
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) owner.StartSequence(dino->DinosaurDriveScare());
}

void PlayClip(const std::string& clip, bool loop, float volume, float pitch) {
    if (MgrAudio* audio = App::MgrAudio()) audio->Play(clip, loop, volume, pitch);
}

void StopClip(const std::string& clip) {
    if (MgrAudio* audio = App::MgrAudio()) audio->Stop(clip);
}

// ------------------------------------------------------------------------------------------ zones

void ZoneVisitors::Prune() {
    // Dead colliders must go first, because the next line drops a vehicle by its emptied list.
    for (auto& v : m_inside) std::erase_if(v.colliders, [](const Ref<Collider2D>& c) { return !c; });
    std::erase_if(m_inside, [](const Inside& v) { return !v.car || v.colliders.empty(); });
}

bool ZoneVisitors::Enter(Collider2D& collider, Car& car) {
    Prune();
    for (auto& v : m_inside)
        if (v.car.get() == &car) {
            if (std::find(v.colliders.begin(), v.colliders.end(), &collider) == v.colliders.end())
                v.colliders.emplace_back(&collider);
            return false;
        }
    m_inside.push_back({Ref<Car>(&car), {Ref<Collider2D>(&collider)}});
    return true;
}

bool ZoneVisitors::Exit(Collider2D& collider, Car& car) {
    for (auto& v : m_inside) {
        if (v.car.get() != &car) continue;
        std::erase_if(v.colliders, [&collider](const Ref<Collider2D>& c) { return !c || c.get() == &collider; });
        // Read before Prune, which erases the emptied entry that `v` refers to. With chassis and
        // wheel inside, the chassis leaving gives false and the wheel after it gives true.
        bool last = v.colliders.empty();
        Prune();
        return last;
    }
    return false;
}

bool ZoneVisitors::Contains(const Car& car) {
    Prune();
    return std::any_of(m_inside.begin(), m_inside.end(), [&car](const Inside& v) { return v.car.get() == &car; });
}

bool ZoneVisitors::empty() {
    Prune();
    return m_inside.empty();
}

// ------------------------------------------------------------------------------------------ data

void RequireObject(const Ref<GameObject>& ref, const char* field, std::vector<DataFault>& out) {
    if (!ref) out.push_back({field, "not set"});
}

bool DataIsUsable(const Component& c) {
    auto faults = CheckComponent(c);
    for (auto& f : faults)
        LogWarning(std::string(c.TypeName()) + " '" + c.gameObject().Path() + "'" +
                   (f.field.empty() ? "" : ", field '" + f.field + "'") + ": " + f.what + "; it does nothing");
    return faults.empty();
}

}  // namespace tt
