/*
 * Steps the shared clock: the real frame length is clamped to 0..1/3 s, then scaled to advance
 * game time.
 */
#include "platform/core/time.h"

namespace tt {

void Time::BeginFrame(float realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    if (realSeconds > kMaxDeltaTime) realSeconds = kMaxDeltaTime;
    s.unscaledDeltaTime = realSeconds;
    s.unscaledTime += realSeconds;
    s.deltaTime = realSeconds * s.timeScale;
    s.time += s.deltaTime;
    ++s.frameCount;
}

void Time::Reset() { s = State{}; }

}  // namespace tt
