#pragma once
// What the world objects share: telling the player's vehicle from everything else that touches a
// zone, taking it out of the child's hands and giving it back, the driver's reactions, and refusing
// scene data that the object cannot work with.
//
// A vehicle is one `Car` with one or more bodies tagged "Player" and wheels tagged "Wheel". The blue
// and orange trucks carry their `Car` on a root without a body, over two "Player" bodies, so the Car
// is always looked for upwards from the collider, and a zone counts a vehicle once however many of
// its colliders are inside.
#include <string>
#include <vector>

#include "driving/car.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"

namespace tt {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kWheelTag = "Wheel";

// The Car of the vehicle `collider` belongs to, when the collider is tagged `tag`; else null.
Car* VehicleOf(const Collider2D& collider, const char* tag = kPlayerTag);
// The vehicle of this run (the map set-up's `playerTarget`), or null.
Car* PlayerCar();
// The whole vehicle's root object (the one that carries the Car).
inline GameObject& VehicleRoot(Car& car) { return car.gameObject(); }
// The vehicle's bodies: the chassis and, on two-body trucks, the rear body.
std::vector<Rigidbody2D*> VehicleBodies(const Car& car);

// Take control: the vehicle stops obeying the finger, brakes, and rides `platform` (may be null).
void TakeControl(Car& car, bool smoke, GameObject* platform);
// Give control back: off the platform, obeying the finger again.
void GiveControl(Car& car);

// The driver cheers or flinches; the reaction runs on `owner` and ends with it.
void DriverHappy(Component& owner);
void DriverScared(Component& owner);
// Plays a clip through the audio manager: Play(clip, false, 1, 1) unless told otherwise.
void PlayClip(const std::string& clip, bool loop = false, float volume = 1, float pitch = 1);
void StopClip(const std::string& clip);

// The vehicles inside one zone, each counted once: Enter is true for the first collider of a vehicle
// to come in, Exit for the last one to leave. Colliders that went away without an exit are forgotten.
class ZoneVisitors {
 public:
    bool Enter(Collider2D& collider, Car& car);
    bool Exit(Collider2D& collider, Car& car);
    bool Contains(const Car& car);
    bool empty();
    void Clear() { m_inside.clear(); }

 private:
    struct Inside {
        Ref<Car> car;
        std::vector<Ref<Collider2D>> colliders;
    };
    void Prune();
    std::vector<Inside> m_inside;
};

// Checks shared by the world objects' data checks.
void RequireObject(const Ref<GameObject>& ref, const char* field, std::vector<DataFault>& out);
template <class T>
void RequireComponent(const Ref<GameObject>& ref, const char* field, const char* what,
                      std::vector<DataFault>& out) {
    if (ref && !ref->GetComponent<T>()) out.push_back({field, std::string("'") + ref->name() + "' has no " + what});
}
// Runs the type's data checks on `c`: each fault is one warning naming the object and field. True when
// there is none (the object may go about its work).
bool DataIsUsable(const Component& c);

}  // namespace tt
