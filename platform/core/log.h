#pragma once
// The debug log: information, warnings and errors go to stderr, and every line is also handed to the
// listeners (the on-screen console, the play-script runner, tests).
#include <functional>
#include <string>
#include <string_view>

namespace tt {

enum class LogLevel { Info, Warning, Error };

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogAt(LogLevel level, std::string_view message);

using LogListener = std::function<void(LogLevel, const std::string&)>;
// Returns a handle for RemoveLogListener. Listeners may log themselves; such lines are not re-sent to
// the listener that is running.
int AddLogListener(LogListener listener);
void RemoveLogListener(int handle);

// Lines below this level are not written to stderr (listeners still see every line). Tests raise it to
// keep their output readable.
void SetLogEchoLevel(LogLevel level);

}  // namespace tt
