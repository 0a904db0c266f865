#pragma once
// Game time and real time. Game time advances by deltaTime × timeScale each frame; timeScale 0 freezes
// game-time waits and physics but not real-time waits. The main loop owns the clock.
namespace tt {

namespace detail {
struct TimeState {
    float time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f, fixedTime = 0, timeScale = 1;
    long frameCount = 0;
    bool inFixed = false;
};
}  // namespace detail

class Time {
 public:
    static float time() { return s.time; }                    // game time at the start of this frame
    static float deltaTime() { return s.inFixed ? s.fixedDeltaTime : s.deltaTime; }
    static float unscaledTime() { return s.unscaledTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float realtimeSinceStartup() { return s.unscaledTime; }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    static float fixedTime() { return s.fixedTime; }
    static float timeScale() { return s.timeScale; }
    static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
    static long frameCount() { return s.frameCount; }
    static bool inFixedStep() { return s.inFixed; }

    // --- for the main loop and tests
    // Starts a frame that lasted `realSeconds` (clamped to maxDeltaTime so a stall does not jump).
    static void BeginFrame(float realSeconds);
    static void SetInFixedStep(bool on) { s.inFixed = on; }
    static void AdvanceFixed() { s.fixedTime += s.fixedDeltaTime; }
    static void Reset();
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    // A game-time deadline is reached when now is within this of it: summed frame times miss exact
    // values by a hair (6 × 1/60 < 0.1).
    static constexpr float kEpsilon = 1e-4f;

 private:
    using State = detail::TimeState;
    static inline State s{};
};

}  // namespace tt
