#include "core/test_console.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"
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

// ------------------------------------------------------------------------- the console's text drawing

// The console's font: one that has Chinese, Japanese and Korean glyphs, for the start-up line and for
// whatever the log says; DejaVu when it is missing.
struct FontCache {
    std::map<int, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (!fonts.empty()) TTF_Quit();
    }
};

TTF_Font* ConsoleFont(int size) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    static bool ready = false, failed = false;
    if (failed) return nullptr;
    if (!ready) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            failed = true;
            LogError(std::string("console: no font rendering: ") + TTF_GetError());
            return nullptr;
        }
        ready = true;
    }
    auto it = fonts.find(size);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    for (const char* path : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        if ((font = TTF_OpenFont(path, size))) break;
    }
    if (!font) {
        failed = true;
        LogError("console: no font found for the on-screen log");
        return nullptr;
    }
    fonts[size] = font;
    return font;
}

// The byte length of the UTF-8 character starting at text[i].
size_t CharLength(const std::string& text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, text.size() - i);
}

int TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

struct Piece {
    std::string text;
    Color color;
    int x = 0, line = 0;
};

// Lays rich text out in lines of at most `width` pixels, breaking at spaces and, inside a word too
// long for a line (or between CJK characters, which have no spaces), between characters.
std::vector<Piece> Layout(TTF_Font* font, const std::vector<ColoredRun>& runs, int width, int& lines) {
    std::vector<Piece> out;
    int x = 0, line = 0;
    auto place = [&](const std::string& word, Color color) {
        int w = TextWidth(font, word);
        if (x > 0 && x + w > width) {
            ++line;
            x = 0;
            if (word == " ") return;  // no space at the start of a line
        }
        if (w > width && word.size() > 1) {
            // break the word between characters
            std::string part;
            for (size_t i = 0; i < word.size();) {
                size_t n = CharLength(word, i);
                std::string next = part + word.substr(i, n);
                if (!part.empty() && x + TextWidth(font, next) > width) {
                    out.push_back({part, color, x, line});
                    ++line;
                    x = 0;
                    part = word.substr(i, n);
                } else {
                    part = next;
                }
                i += n;
            }
            if (!part.empty()) {
                out.push_back({part, color, x, line});
                x += TextWidth(font, part);
            }
            return;
        }
        out.push_back({word, color, x, line});
        x += w;
    };
    for (const ColoredRun& run : runs) {
        std::string word;
        for (size_t i = 0; i < run.text.size();) {
            size_t n = CharLength(run.text, i);
            char c = run.text[i];
            if (c == '\n') {
                if (!word.empty()) place(word, run.color);
                word.clear();
                ++line;
                x = 0;
            } else if (c == ' ') {
                if (!word.empty()) place(word, run.color);
                word.clear();
                place(" ", run.color);
            } else if (n >= 3) {
                // a CJK character is a word of its own
                if (!word.empty()) place(word, run.color);
                word.clear();
                place(run.text.substr(i, n), run.color);
            } else {
                word += run.text.substr(i, n);
            }
            i += n;
        }
        if (!word.empty()) place(word, run.color);
    }
    lines = line + 1;
    return out;
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// Draws one label's pieces into `target` with its top-left corner at (left, top).
void DrawPieces(SDL_Surface* target, TTF_Font* font, const std::vector<Piece>& pieces, int left, int top) {
    int skip = TTF_FontLineSkip(font);
    for (const Piece& p : pieces) {
        if (p.text == " ") continue;
        int y = top + p.line * skip;
        if (y + skip < 0 || y > target->h) continue;
        SDL_Color c{Byte(p.color.r), Byte(p.color.g), Byte(p.color.b), Byte(p.color.a)};
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, p.text.c_str(), c);
        if (!glyphs) continue;
        SDL_Rect at{left + p.x, y, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, target, &at);
        SDL_FreeSurface(glyphs);
    }
}

bool ParseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto channel = [&](size_t i) { return std::strtol(hex.substr(i, 2).c_str(), nullptr, 16) / 255.0f; };
    out = Color{channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) : 1.0f};
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------ rich text

std::vector<ColoredRun> ParseColorTags(const std::string& text, Color plain) {
    std::vector<ColoredRun> runs;
    std::vector<Color> colors{plain};
    std::string current;
    auto flush = [&] {
        if (!current.empty()) runs.push_back({current, colors.back()});
        current.clear();
    };
    static const std::string open = "<color=", close = "</color>";
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, open.size(), open) == 0) {
            size_t end = text.find('>', i);
            Color c;
            std::string value = end == std::string::npos ? "" : text.substr(i + open.size(), end - i - open.size());
            if (!value.empty() && value[0] == '#' && ParseHexColor(value.substr(1), c)) {
                flush();
                colors.push_back(c);
                i = end + 1;
                continue;
            }
        } else if (text.compare(i, close.size(), close) == 0) {
            flush();
            if (colors.size() > 1) colors.pop_back();
            i += close.size();
            continue;
        }
        current += text[i++];
    }
    flush();
    return runs;
}

// ---------------------------------------------------------------------------------------- TestConsole

void TestConsole::OnCreate() {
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
        ScrollPos.y += p.delta.y;
    }
}

void TestConsole::MyDebug::OnOverlay() {
    Vec2 screen = Host::ScreenSize();
    int viewW = static_cast<int>(screen.x * 0.8f), viewH = static_cast<int>(screen.y * 0.5f);
    size_t n = names.size();
    float contentH = static_cast<float>(std::min<size_t>(static_cast<size_t>(std::max(messagesNum, 0)), n)) * 250 + 300;
    ScrollPos.x = 0;  // the content is exactly as wide as the view
    ScrollPos.y = std::clamp(ScrollPos.y, 0.0f, std::max(0.0f, contentH - static_cast<float>(viewH)));

    Trim();

    Style style = StyleFor(static_cast<int>(screen.x));
    // a screen narrower than 720 pixels has no fixed width and the font's own size
    int width = style.width > 0 ? style.width : viewW;
    int fontSize = style.fontSize > 0 ? style.fontSize : 12;
    std::string key = std::to_string(viewW) + "x" + std::to_string(viewH) + "/" + std::to_string(ScrollPos.y);
    for (size_t i = 0; i < names.size(); ++i) key += "\x1f" + EntryText(i);
    if (key != m_pictureKey || !m_picture) {
        m_pictureKey = key;
        m_picture.reset();
        TTF_Font* font = ConsoleFont(fontSize);
        SDL_Surface* panel = font && viewW > 0 && viewH > 0
                                 ? SDL_CreateRGBSurfaceWithFormat(0, viewW, viewH, 32, SDL_PIXELFORMAT_RGBA32)
                                 : nullptr;
        if (panel) {
            SDL_FillRect(panel, nullptr, SDL_MapRGBA(panel->format, 0, 0, 0, 0));
            float y = 50;
            for (size_t i = 0; i < names.size(); ++i) {
                int lines = 1;
                auto pieces = Layout(font, ParseColorTags(EntryText(i), Color{0, 0, 0, 1}), width, lines);
                DrawPieces(panel, font, pieces, 0, static_cast<int>(y - ScrollPos.y));
                y += static_cast<float>(lines * TTF_FontLineSkip(font));
            }
            m_picture = Texture::FromSurface(panel);
        }
    }
    if (m_picture)
        Render::DrawTexture(Rect{0, 0, static_cast<float>(viewW), static_cast<float>(viewH)}, m_picture);
}

}  // namespace tt
