#pragma once
// The on-screen log viewer for testing on a device: every line of the debug log, coloured by severity,
// in a scrollable panel drawn over the game. The panel's entries are kept for the whole run; the panel
// is drawn only while a scene carries a TestConsole. Entries are drawn by the UI's text rendering
// (their colour tags included) in the overlay pass.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tt {

class Texture;

class TestConsole : public Component {
    TT_COMPONENT(TestConsole)
 public:
    // The kinds of message the console tells apart (the debug log has no exceptions or assertions of
    // its own, but a handler may be fed them).
    enum class LogType { Error, Assert, Warning, Log, Exception };

    // --- fields
    std::string output;  // the last captured message, coloured
    std::string stack;   // the last captured stack trace, coloured
    bool isError = true, isLog = true, isWarning = true, isException = true;
    static inline int32_t messagesNum = 30;  // how many entries the panel keeps

    static constexpr const char* kErrorTag = "<color=#A90404FF>";
    static constexpr const char* kWarningTag = "<color=#0002FFFF>";
    static constexpr const char* kLogTag = "<color=#000000FF>";
    static constexpr const char* kExceptionTag = "<color=#A90404FF>";

    // The panel itself: entries and their drawing.
    class MyDebug : public Component {
        TT_COMPONENT(MyDebug)
     public:
        Vec2 ScrollPos;
        static inline std::vector<std::string> names;     // entry titles
        static inline std::vector<std::string> messages;  // entry bodies, parallel to names

        // How each entry's label is laid out on a screen `screenWidth` pixels wide.
        struct Style {
            int width = 0;     // the label's fixed width in pixels
            int fontSize = 0;  // pixels
        };
        static Style StyleFor(int screenWidth);
        // The text of entry i: " <i+1> name : message".
        static std::string EntryText(size_t i);
        static void Add(const std::string& name, const std::string& message);
        // Drops the oldest entry after the start-up line while there are more than messagesNum.
        static void Trim();

        void OnUpdate() override;   // drag inside the panel scrolls it
        void OnOverlay() override;

     private:
        // Each entry's text as last drawn, by what it was drawn from (text and style).
        std::map<std::string, std::shared_ptr<Texture>> m_pictures;
    };

    // --- hooks
    void OnCreate() override;
    void OnDestroy() override;

    // --- operations
    void HandleLog(const std::string& logString, const std::string& stackTrace, LogType type);

 private:
    int m_listener = 0;
};

}  // namespace tt
