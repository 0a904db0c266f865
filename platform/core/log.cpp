/*
 * Writes a log line to stderr when its level reaches the echo level, then hands it to the
 * listeners whatever its level. The shared state is a function-local static, so code can log
 * during static initialisation. Nothing here locks, so calls must not overlap between threads.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace tt {
namespace {
struct LogState {
    std::map<int, LogListener> listeners;
    int next = 1;
    LogLevel echo = LogLevel::Info;
    int depth = 0;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}
}  // namespace

void LogAt(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string line(message);
    if (level >= s.echo) {
        std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
        std::fflush(stderr);
    }
    // Depths 0, 1 and 2 still reach the listeners; a fourth nested line skips them.
    if (s.depth > 2) return;  // a listener that logs from inside itself must not recurse forever
    ++s.depth;
    // copy: a listener may add or remove listeners
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners)
        if (fn) fn(level, line);
    --s.depth;
}

void Log(std::string_view message) { LogAt(LogLevel::Info, message); }
void LogWarning(std::string_view message) { LogAt(LogLevel::Warning, message); }
void LogError(std::string_view message) { LogAt(LogLevel::Error, message); }

int AddLogListener(LogListener listener) {
    LogState& s = State();
    // Handles start at 1 and are not reused after removal, so an old handle cannot remove a newer
    // listener.
    int id = s.next++;
    s.listeners[id] = std::move(listener);
    return id;
}
void RemoveLogListener(int handle) { State().listeners.erase(handle); }
void SetLogEchoLevel(LogLevel level) { State().echo = level; }

}  // namespace tt
