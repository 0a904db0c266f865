#pragma once
// Small pieces the driving tests share: adding a configured component, an orthographic main camera,
// a body's tilt, and fingers going down and up as the touch detectors deliver them.
#include <cmath>
#include <memory>

#include "driving/car.h"
#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"

namespace tt {

// Adds a component of type T to `o` after `configure` has set it up (so its creation hooks see the values).
template <class T, class F>
T* Add(GameObject* o, F&& configure) {
    auto c = std::make_unique<T>();
    configure(*c);
    return static_cast<T*>(o->AddComponent(std::move(c)));
}

// The scene's main camera: orthographic, looking at `at` from z -10.
inline Camera* MakeMainCamera(Vec2 at, float orthographicSize) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({at.x, at.y, -10});
    Camera* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = orthographicSize;
    return camera;
}

// The body's turn in (-180, 180].
inline float Tilt(const Rigidbody2D& body) {
    float a = std::fmod(body.rotation(), 360.0f);
    if (a < 0) a += 360;
    return a > 180 ? a - 360 : a;
}

// A finger down (or up) at screen x (pixels), halfway up the screen, on `under` if given.
inline void FingerDownAt(Car& car, float screenX, GameObject* under = nullptr, int finger = 0) {
    FingerDownEvent e;
    e.finger = finger;
    e.position = {screenX, Host::ScreenSize().y * 0.5f};
    e.selection = Ref<GameObject>(under);
    car.OnFingerDown(e);
}
inline void FingerUpAt(Car& car, float screenX, int finger = 0) {
    FingerUpEvent e;
    e.finger = finger;
    e.position = {screenX, Host::ScreenSize().y * 0.5f};
    car.OnFingerUp(e);
}

}  // namespace tt
