/*
 * The frame loop marks each frame's start and end under a mutex, and a second thread polls those
 * marks, ending the process when one frame outlasts the limit.
 */
#include "app/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace tt {

FrameWatchdog::FrameWatchdog(std::string who, float seconds)
    : m_who(std::move(who)),
      m_limit(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(seconds))),
      m_thread([this] { Watch(); }) {}

FrameWatchdog::~FrameWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Destroying a thread that is still joinable would terminate the program.
    m_thread.join();
}

void FrameWatchdog::FrameBegins(std::string doing) {
    std::lock_guard lock(m_mutex);
    m_doing = std::move(doing);
    m_started = Clock::now();
    m_inFrame = true;
    ++m_frame;
}

void FrameWatchdog::FrameEnds() {
    std::lock_guard lock(m_mutex);
    m_inFrame = false;
}

void FrameWatchdog::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Waiting releases the mutex, so frames can begin and end meanwhile; a hang is noticed at
        // the next poll, about 100 ms late at most.
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        if (m_stop || !m_inFrame || Clock::now() - m_started <= m_limit) continue;
        double took = std::chrono::duration<double>(Clock::now() - m_started).count();
        std::fprintf(stderr, "%s: HANG: frame %lld has run %.1f s of real time (limit %.1f s), during %s\n",
                     m_who.c_str(), m_frame, took, std::chrono::duration<double>(m_limit).count(), m_doing.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }
}

}  // namespace tt
