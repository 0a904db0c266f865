/*
 * Collects log lines in two static lists and draws them as a scrolling column at the top left of
 * the screen. A log listener feeds HandleLog, which filters and colours a line by its kind and
 * passes it to MyDebug::Add; MyDebug then scrolls on drags and trims, renders and clips the
 * entries in its overlay pass. The two lists are parallel and must grow and shrink together.
 */
#include "core/test_console.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_label.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(TestConsole) {
    t.Field("isError", &TestConsole::isError);
    t.Field("isLog", &TestConsole::isLog);
    t.Field("isWarning", &TestConsole::isWarning);
    t.Field("isException", &TestConsole::isException);
}
TT_REGISTER_COMPONENT(TestConsole::MyDebug) { t.Field("ScrollPos", &TestConsole::MyDebug::ScrollPos); }

namespace {

const char* Bool(bool b) { return b ? "True" : "False"; }

}  // namespace

// ---------------------------------------------------------------------------------------- TestConsole

void TestConsole::OnCreate() {
    // The listener holds a handle and not `this`, so a line arriving after the console is gone is
    // dropped.
    Ref<TestConsole> self(this);
    m_listener = AddLogListener([self](LogLevel level, const std::string& line) {
        TestConsole* console = self.get();
        if (!console) return;
        LogType type = level == LogLevel::Error ? LogType::Error
                       : level == LogLevel::Warning ? LogType::Warning
                                                    : LogType::Log;
        console->HandleLog(line, "", type);
    });
    if (!GetComponent<MyDebug>()) gameObject().AddComponent<MyDebug>();
    MyDebug::Add("调试测试程序", std::string("已启动！") + "isLog : " + Bool(isLog) + "; isWarning : " +
                                     Bool(isWarning) + "; isError : " + Bool(isError) +
                                     "; isException : " + Bool(isException));
}

void TestConsole::OnDestroy() {
    if (m_listener) RemoveLogListener(m_listener);
    m_listener = 0;
}

void TestConsole::HandleLog(const std::string& logString, const std::string& stackTrace, LogType type) {
    // Stored plain first: a kind that is switched off still updates both fields, but without
    // colour and without an entry in the panel.
    output = logString;
    stack = stackTrace;
    const char* tag = nullptr;
    switch (type) {
        case LogType::Error: if (isError) tag = kErrorTag; break;
        case LogType::Warning: if (isWarning) tag = kWarningTag; break;
        case LogType::Log: if (isLog) tag = kLogTag; break;
        case LogType::Exception: if (isException) tag = kExceptionTag; break;
        case LogType::Assert: break;
    }
    if (!tag) return;
    output = tag + logString + "</color>";
    stack = tag + stackTrace + "</color>";
    MyDebug::Add(output, stack);
}

// --------------------------------------------------------------------------------------------- MyDebug

TestConsole::MyDebug::Style TestConsole::MyDebug::StyleFor(int screenWidth) {
    // Integer division scales in whole steps: 1080 gives factor 1 (600 wide, font 10), 1440 gives
    // factor 2 (1200 and 20), and below 720 both are 0, which OnOverlay replaces with its own
    // values.
    int factor = screenWidth / 720;
    return Style{factor * 600, factor * 10};
}

std::string TestConsole::MyDebug::EntryText(size_t i) {
    if (i >= names.size() || i >= messages.size()) return {};
    return " <" + std::to_string(i + 1) + "> " + names[i] + " : " + messages[i];
}

void TestConsole::MyDebug::Add(const std::string& name, const std::string& message) {
    names.push_back(name);
    messages.push_back(message);
}

void TestConsole::MyDebug::Trim() {
    // Index 0 is spared, and the second test makes sure that index 1 exists. One call drops one
    // entry, so a burst of ten surplus lines takes ten calls to work off. A negative limit counts
    // as 0, as the cast would turn it into a huge number.
    if (names.size() > static_cast<size_t>(std::max(messagesNum, 0)) && names.size() > 1) {
        names.erase(names.begin() + 1);
        if (messages.size() > 1) messages.erase(messages.begin() + 1);
    }
}

void TestConsole::MyDebug::OnUpdate() {
    Vec2 screen = Host::ScreenSize();
    for (const Pointer& p : Input::pointers()) {
        if (p.phase != PointerPhase::Moved) continue;
        // the panel covers the top-left 0.8 × 0.5 of the screen (pointer y runs up from the bottom)
        if (p.position.x > screen.x * 0.8f || p.position.y < screen.y * 0.5f) continue;
        // An upward drag raises the offset, and OnOverlay subtracts it from the top, so the text
        // follows the finger.
        ScrollPos.y += p.delta.y;
    }
}

void TestConsole::MyDebug::OnOverlay() {
    Vec2 screen = Host::ScreenSize();
    float viewW = std::floor(screen.x * 0.8f), viewH = std::floor(screen.y * 0.5f);
    size_t n = names.size();
    // An allowance of 250 pixels per entry plus 300, not a measured height: 30 entries give 7800,
    // so a view 960 high scrolls up to 6840.
    float contentH = static_cast<float>(std::min<size_t>(static_cast<size_t>(std::max(messagesNum, 0)), n)) * 250 + 300;
    ScrollPos.x = 0;  // the content is exactly as wide as the view
    // The inner max keeps the upper bound from going below 0 when the content is shorter than the
    // view, as clamp needs ordered bounds.
    ScrollPos.y = std::clamp(ScrollPos.y, 0.0f, std::max(0.0f, contentH - viewH));

    Trim();

    Style style = StyleFor(static_cast<int>(screen.x));
    TextStyle text;
    // a screen narrower than 720 pixels has no fixed width and a small font of its own
    text.fontSize = style.fontSize > 0 ? style.fontSize : 12;
    text.maxWidth = style.width > 0 ? static_cast<float>(style.width) : viewW;
    text.color = Color{0, 0, 0, 1};
    // Font size and width are part of the key, so a change of screen size renders the text anew
    // instead of reusing a picture of the old layout.
    std::string styleKey = std::to_string(text.fontSize) + "/" + std::to_string(static_cast<int>(text.maxWidth)) + "/";

    std::map<std::string, std::shared_ptr<Texture>> drawn;
    float top = 50 - ScrollPos.y;  // of the entry, in the panel's pixels
    for (size_t i = 0; i < names.size(); ++i) {
        std::string entry = EntryText(i), key = styleKey + entry;
        auto it = m_pictures.find(key);
        std::shared_ptr<Texture> picture = it != m_pictures.end() ? it->second : RenderText(entry, text);
        drawn[key] = picture;
        // Takes up no height in the column, and keeps zero out of the divisions by w and h below.
        if (!picture || picture->height() <= 0 || picture->width() <= 0) continue;
        float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
        // the part of the entry inside the panel
        float from = std::max(top, 0.0f), to = std::min(top + h, viewH), right = std::min(w, viewW);
        // The source rectangle is in fractions of the picture: an entry 100 high with its top at
        // -40 is drawn from 0 to 60, using the part that starts at 0.4 and spans 0.6.
        if (to > from && right > 0)
            Render::DrawTexture(Rect{0, from, right, to - from}, picture, Color{},
                                Rect{0, (from - top) / h, right / w, (to - from) / h});
        top += h;
    }
    // Only pictures looked up in this pass are carried over, so those of trimmed entries are
    // released and the cache cannot outgrow the list.
    m_pictures = std::move(drawn);
}

}  // namespace tt
