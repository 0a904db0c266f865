#pragma once
// The engine's frame loop and the bookkeeping of object lifetimes.
//
// One frame: input → fixed steps (each: OnFixedStep, the physics step with its contact notifications)
// → OnUpdate → sequences and delayed calls due → tweens → OnLateUpdate → rendering (visibility
// notifications) → OnOverlay → present → end-of-frame sequences → deferred destroys → memory of
// destroyed objects freed.
#include <functional>
#include <memory>

namespace tt {

class GameObject;
class Component;

class World {
 public:
    // Facilities hook themselves into the frame at these points.
    enum class Hook { Input, Physics, Tweens, Render, Present, FrameEnd };
    static int AddHook(Hook hook, std::function<void()> fn);
    static void RemoveHook(int handle);

    // Runs one frame that lasted `realSeconds`.
    static void Frame(float realSeconds);
    // Runs frames of `frameSeconds` until `seconds` of real time have passed (tests, headless runs).
    static void Run(float seconds, float frameSeconds = 1.0f / 60.0f);
    static bool inFrame();

    // Makes a freshly built tree part of the loaded world: marks it live and runs OnCreate / OnEnable
    // for its active components, parent before child, in order.
    static void Awaken(GameObject& root);

    // Deferred destroys (game time).
    static void DestroyLater(GameObject* object, float delay);
    static void DestroyLater(Component* component, float delay);

    // Frees the memory of objects destroyed in this frame. The frame loop calls it at its end.
    static void FlushGraveyard();

    // Ends every scene, sequence and hook-free state: tests start from nothing.
    static void Reset();

    // internal: the object model calls these
    static void DestroyNow(GameObject* object);
    static void DestroyNow(Component* component);
    static void ActivateTree(GameObject& object);    // it has just become active in the hierarchy
    static void DeactivateTree(GameObject& object);  // it has just stopped being active
    static void MoveToScene(GameObject& root, class Scene& scene);
    static void Bury(std::unique_ptr<GameObject> object);
    static void Bury(std::unique_ptr<Component> component);
    static void QueueStart(Component& c);
    static void RunStarts();
    static void ForEachActiveComponent(const std::function<void(Component&)>& fn);
};

}  // namespace tt
