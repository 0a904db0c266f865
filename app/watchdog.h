#pragma once
// Watches the frames of a player run from a thread of its own (the monkey, the autoplay bot): a frame
// still running after `seconds` of real time is a hang. The frame loop cannot report it (the frame never
// comes back), so the watchdog prints what was being done, under the player's name, and ends the
// process with status 3.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tt {

class FrameWatchdog {
 public:
    // `who` starts the hang report ("monkey", "autoplay").
    FrameWatchdog(std::string who, float seconds);
    ~FrameWatchdog();
    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    // Around each frame; `doing` names what the player was doing, for the report.
    void FrameBegins(std::string doing);
    void FrameEnds();

 private:
    using Clock = std::chrono::steady_clock;
    void Watch();

    std::string m_who;
    Clock::duration m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_doing;
    Clock::time_point m_started;
    bool m_inFrame = false, m_stop = false;
    long long m_frame = 0;
    std::thread m_thread;  // last: it starts once everything above is set
};

}  // namespace tt
