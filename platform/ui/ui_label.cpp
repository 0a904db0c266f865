/*
 * Turns a label's text into one texture and draws that texture as a quad. Late update, and again
 * recording, builds a key from the text and its style; when the key changed, the text is split
 * into coloured runs, then into glyphs with a face and an advance, wrapped, and blended piece by
 * piece onto a canvas. Font paths and opened fonts sit in caches kept for the whole run, failures
 * included, so measuring and drawing ask for the same font by name and size. Colours are baked
 * into the picture, while the widget's and panels' alpha is applied when it is drawn.
 */
#include "platform/ui/ui_label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Gives -1 for anything that is not a hex digit, which lets ParseHexColor reject bracketed text
// that merely has the length of a tag.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbb" or "rrggbbaa"
bool ParseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Alpha starts at 1, so six digits give an opaque colour. "ff8000" fills the first three slots
    // with 1, 128/255 and 0 and leaves the fourth alone.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = (hi * 16 + lo) / 255.0f;
    }
    // Written only after each pair has parsed, so a failed call leaves the caller's colour as it
    // was.
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Reads one UTF-8 character at `i` (advancing it); a broken sequence reads as U+FFFD, one byte long.
char32_t NextChar(std::string_view s, size_t& i) {
    // The caller must keep i below s.size(), as this byte is read unchecked.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length; 0 marks a stray continuation byte or an invalid
    // lead byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 this leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 0x2) {
            // Steps over the lead byte alone, so decoding picks up again at the next byte and a
            // valid character after the broken one is not lost.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += len;
    return cp;
}

// The ranges take in kana, Hangul, CJK punctuation and fullwidth forms as well as ideographs. Wrap
// allows a line break on either side of each of them.
bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool& TtfReady() {
    static bool ready = false;
    return ready;
}

// A failed start is logged once, but a later call tries again, since the ready flag is set on
// success alone.
bool InitTtf() {
    if (TtfReady()) return true;
    if (TTF_Init() != 0) {
        static bool warned = false;
        if (!warned) LogError(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
        warned = true;
        return false;
    }
    TtfReady() = true;
    return true;
}

// Straight-alpha "over" of `src` onto `dst` at (x, y); both RGBA32.
void BlendOnto(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    SDL_LockSurface(dst);
    SDL_LockSurface(src);
    for (int sy = 0; sy < src->h; ++sy) {
        int dy = y + sy;
        // Rows and columns outside the canvas are skipped, so a piece may hang over an edge
        // without writing past the pixels.
        if (dy < 0 || dy >= dst->h) continue;
        auto* sp = static_cast<Uint8*>(src->pixels) + sy * src->pitch;
        auto* dp = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch;
        for (int sx = 0; sx < src->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint8* s = sp + sx * 4;
            Uint8* d = dp + dx * 4;
            float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            // Leaves the canvas pixel untouched, and keeps oa above zero for the division below
            // when both pixels are fully transparent.
            if (sa <= 0) continue;
            // Resulting alpha; the colours are weighted by it because they are not premultiplied.
            // A source value of 200 at alpha 0.2 over an opaque 100 gives oa = 1 and 200 × 0.2 +
            // 100 × 0.8 = 120.
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<Uint8>(std::lround((s[k] * sa + d[k] * da * (1 - sa)) / oa));
            d[3] = static_cast<Uint8>(std::lround(oa * 255));
        }
    }
    SDL_UnlockSurface(src);
    SDL_UnlockSurface(dst);
}

// Alpha is fixed at 255 here; RenderText scales the alpha of the rendered piece itself afterwards.
SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp(v, 0, 1) * 255)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

// One character laid out: its bytes, colour, face and advance.
struct Glyph {
    std::string bytes;
    // The character used for break decisions; a tab is stored as a space.
    char32_t code = 0;
    Color color;
    // The name of the font, not an open handle; Fonts::Get turns it into one at the style's size.
    std::string face;
    int advance = 0;
};
using Line = std::vector<Glyph>;

// Sums the advances of the half-open range [from, to), in pixels.
int Width(const Line& line, size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i) w += line[i].advance;
    return w;
}

// Breaks a line greedily at spaces and beside CJK characters so no piece is wider than maxWidth
// (a single word wider than that is cut where it overflows).
std::vector<Line> Wrap(const Line& line, float maxWidth) {
    std::vector<Line> out;
    // A limit of zero or less means no wrapping. An empty line also leaves here as one empty
    // piece, so blank lines in the text keep their height.
    if (maxWidth <= 0 || Width(line, 0, line.size()) <= maxWidth) {
        out.push_back(line);
        return out;
    }
    Line current;
    int width = 0;
    // Zero stands for no break found yet, in which case an overflow cuts the word at the end of
    // `current`.
    size_t lastBreak = 0;  // in `current`: a line may end before this index
    for (const Glyph& g : line) {
        if (g.code == U' ' && current.empty()) continue;  // no space at the start of a wrapped line
        bool breakBefore = IsCJK(g.code) || (!current.empty() && (current.back().code == U' ' || IsCJK(current.back().code)));
        if (breakBefore) lastBreak = current.size();
        // With 10-pixel characters and a limit of 50, "abc def" overflows at "e": lastBreak is 4,
        // so "abc " is cut off and trimmed to "abc", and "d" starts the next line, which ends as
        // "def". The check for an empty line lets a single glyph wider than the limit through
        // instead of cutting forever.
        if (width + g.advance > maxWidth && !current.empty()) {
            size_t cut = lastBreak > 0 ? lastBreak : current.size();
            // Copied out before the resize, which would destroy these glyphs.
            Line rest(current.begin() + static_cast<long>(cut), current.end());
            current.resize(cut);
            while (!current.empty() && current.back().code == U' ') current.pop_back();
            out.push_back(std::move(current));
            current = std::move(rest);
            while (!current.empty() && current.front().code == U' ') current.erase(current.begin());
            width = Width(current, 0, current.size());
            // The old index pointed into the line just finished and means nothing in the new one.
            lastBreak = 0;
            if (g.code == U' ' && current.empty()) continue;
            // The break before this glyph was recorded against the old line, so it is set again at
            // its place in the new one.
            if (IsCJK(g.code)) lastBreak = current.size();
        }
        current.push_back(g);
        width += g.advance;
    }
    out.push_back(std::move(current));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------- colour tags

std::vector<TextRun> ParseColorTags(std::string_view text, Color base) {
    // Tags work as a stack of colours: an opening tag pushes, either closing form pops, and text
    // takes the colour on top. The two tag styles share the stack, so "[-]" also ends a
    // "<color=#...>". Anything that does not parse as a tag stays in the text as written.
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::string current;
    // Must run before each change of the stack, because the pending text belongs to the colour
    // still on top. Neighbouring runs of equal colour are joined, so an opening tag closed at once
    // does not split the text.
    auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) runs.back().text += current;
        else runs.push_back({current, stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        std::string_view rest = text.substr(i);
        Color c;
        if (rest.substr(0, 3) == "[-]") {
            flush();
            // The base colour is never popped, so surplus closing tags are swallowed and
            // stack.back() stays valid.
            if (stack.size() > 1) stack.pop_back();
            i += 3;
            continue;
        }
        if (rest.substr(0, 8) == "</color>") {
            flush();
            if (stack.size() > 1) stack.pop_back();
            i += 8;
            continue;
        }
        if (rest[0] == '[') {
            size_t close = rest.find(']');
            // The bracket sits at index 7 after six digits and at 9 after eight; other lengths
            // cannot be a colour.
            if (close == 7 || close == 9)
                if (ParseHexColor(rest.substr(1, close - 1), c)) {
                    flush();
                    stack.push_back(c);
                    i += close + 1;
                    continue;
                }
        }
        if (rest.substr(0, 8) == "<color=#") {
            size_t close = rest.find('>');
            // The prefix is 8 characters long, so the closing mark falls at 14 for six digits and
            // 16 for eight.
            if (close == 14 || close == 16)
                if (ParseHexColor(rest.substr(8, close - 8), c)) {
                    flush();
                    stack.push_back(c);
                    i += close + 1;
                    continue;
                }
        }
        current += text[i];
        ++i;
    }
    flush();
    return runs;
}

// Goes through the same parser as the rendering, so what is removed is exactly what a label would
// treat as a tag. The base colour passed in has no effect on the result.
std::string StripColorTags(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseColorTags(text, Color{})) out += r.text;
    return out;
}

// -------------------------------------------------------------------------------------------- fonts

std::string Fonts::FindFile(const std::string& name) {
    static std::map<std::string, std::string> found;
    // An empty result is remembered too, so a missing font costs one directory search, and a file
    // added later in the run is not noticed.
    if (auto it = found.find(name); it != found.end()) return it->second;
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    // A name with an extension is tried as given first; the three font extensions are then
    // appended in turn.
    if (fs::path(name).has_extension()) names.push_back(name);
    for (const char* ext : {".ttf", ".ttc", ".otf"}) names.push_back(name + ext);
    std::string result;
    std::error_code ec;
    // the game's own folder first, then the system's
    std::vector<fs::path> roots{fs::path(Resources::DataDir()) / "fonts", fs::path(Resources::CookedDir()) / "fonts",
                                "/usr/share/fonts", "/usr/local/share/fonts"};
    for (const fs::path& root : roots) {
        if (!result.empty()) break;
        // Tries the names directly in the folder before the slower walk through its subfolders
        // below.
        for (const std::string& n : names)
            if (fs::is_regular_file(root / n, ec)) {
                result = (root / n).string();
                break;
            }
        if (!result.empty() || !fs::is_directory(root, ec)) continue;
        // The error_code forms keep an unreadable folder from throwing; the walk of that root just
        // ends and the next root is tried.
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator() && result.empty(); it.increment(ec)) {
            if (ec) break;
            std::string file = it->path().filename().string();
            if (std::find(names.begin(), names.end(), file) != names.end()) result = it->path().string();
        }
    }
    found[name] = result;
    return result;
}

TTF_Font* Fonts::Get(const std::string& name, int size) {
    // open for the whole run, never freed: labels made during exit still find their fonts
    static auto& open = *new std::map<std::pair<std::string, int>, TTF_Font*>;
    // Sizes outside the range share the cache entry of the nearest limit.
    size = std::clamp(size, 1, 512);
    auto key = std::make_pair(name, size);
    if (auto it = open.find(key); it != open.end()) return it->second;
    TTF_Font* font = nullptr;
    if (InitTtf()) {
        std::string file = FindFile(name);
        if (!file.empty()) font = TTF_OpenFont(file.c_str(), size);
        static std::set<std::string> warned;
        if (!font && warned.insert(name).second)
            LogError("text: font '" + name + "' " +
                     (file.empty() ? std::string("not found in data/fonts or the system's fonts") : "unreadable: " + file));
    }
    // Null is stored as well, so a font that failed is not opened again at this size. The cache
    // owns the fonts: callers must not close them.
    open[key] = font;
    return font;
}

std::string Fonts::FaceFor(const std::string& name, char32_t character) {
    std::string primary = name.empty() ? kLatin : name;
    // The size is arbitrary here, since the question is only whether the face has the character.
    TTF_Font* f = Get(primary, 24);
    if (f && TTF_GlyphIsProvided32(f, character)) return primary;
    // Blanks stay with the main face even if it lacks them, so a space does not switch fonts in
    // the middle of a run.
    if (character == U' ' || character == U'\t') return primary;
    // The fallback is not asked whether it has the character.
    return kCJK;
}

// ---------------------------------------------------------------------------------------- rendering

std::shared_ptr<Texture> RenderText(const std::string& text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    std::vector<TextRun> runs = style.encoding ? ParseColorTags(text, style.color)
                                               : std::vector<TextRun>{{text, style.color}};
    // characters, with their face and advance, split into lines at line breaks
    std::vector<Line> lines(1);
    // Holds only faces that opened, as a glyph without a font is dropped before its face is added.
    // The Fonts::Get calls further down rely on this and use their result without a null check.
    std::set<std::string> faces;
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            size_t start = i;
            char32_t cp = NextChar(run.text, i);
            if (cp == U'\n') {
                lines.emplace_back();
                continue;
            }
            if (cp == U'\r') continue;
            Glyph g;
            // Broken input is replaced by the UTF-8 bytes of U+FFFD, so SDL_ttf gets valid text
            // when measuring and drawing.
            g.bytes = cp == 0xFFFD ? "\xEF\xBF\xBD" : run.text.substr(start, i - start);
            g.code = cp == U'\t' ? U' ' : cp;
            if (cp == U'\t') g.bytes = " ";
            g.color = run.color;
            g.face = Fonts::FaceFor(style.font, g.code);
            TTF_Font* f = Fonts::Get(g.face, style.fontSize);
            if (!f) continue;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, g.bytes.c_str(), &w, &h);
            g.advance = w;
            faces.insert(g.face);
            lines.back().push_back(std::move(g));
        }
    }
    // Reached with text made of line breaks alone, or when no font could be opened.
    if (faces.empty()) return nullptr;
    std::vector<Line> wrapped;
    for (const Line& l : lines)
        for (Line& w : Wrap(l, style.maxWidth)) wrapped.push_back(std::move(w));

    // The tallest ascent and deepest descent of all faces used set one line height, so lines with
    // mixed faces are spaced like the others. SDL_ttf reports descent as a negative number, hence
    // the sign change.
    int ascent = 0, descent = 0;
    for (const std::string& face : faces) {
        TTF_Font* f = Fonts::Get(face, style.fontSize);
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::max(descent, -TTF_FontDescent(f));
    }
    int lineHeight = ascent + descent + style.spacingY;
    // Room on all four sides for the shifted effect copies. Rounding up keeps it at least as large
    // as the rounded shift d used below: a distance of 1.2 gives a pad of 2 and a shift of 1.
    int pad = style.effect == TextEffect::None ? 0 : static_cast<int>(std::ceil(std::fabs(style.effectDistance)));
    int blockWidth = 0;
    for (const Line& l : wrapped) blockWidth = std::max(blockWidth, Width(l, 0, l.size()));
    // Centred and right-aligned text is placed within the full wrapping width, not just within its
    // longest line.
    if (style.maxWidth > 0 && style.alignment != TextAlignment::Left)
        blockWidth = std::max(blockWidth, static_cast<int>(style.maxWidth));
    // Spacing goes between lines, so the last one's is taken off: three lines of 20 + 5 with
    // spacing 4 give 3 × 29 - 4 = 83, plus the pads.
    int w = blockWidth + pad * 2, h = static_cast<int>(wrapped.size()) * lineHeight - style.spacingY + pad * 2;
    if (w <= 0 || h <= 0 || w > Texture::kMaxSide || h > Texture::kMaxSide) return nullptr;
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return nullptr;
    // Starts fully transparent, as BlendOnto reads the alpha already on the canvas.
    SDL_FillRect(canvas, nullptr, 0);

    // every piece of one colour and face is drawn once per pass: the effect under, the text over it
    auto draw = [&](bool effectPass, int ox, int oy) {
        for (size_t li = 0; li < wrapped.size(); ++li) {
            const Line& line = wrapped[li];
            int lw = Width(line, 0, line.size());
            // In a block 200 wide, a line of 120 starts at 0, 40 or 80 for left, centre or right,
            // plus the pad.
            int x = pad + (style.alignment == TextAlignment::Left     ? 0
                           : style.alignment == TextAlignment::Center ? (blockWidth - lw) / 2
                                                                      : blockWidth - lw);
            int y = pad + static_cast<int>(li) * lineHeight;
            size_t i = 0;
            while (i < line.size()) {
                // Gathers the longest stretch of one face and colour from i, to be rendered in a
                // single call.
                size_t j = i;
                std::string bytes;
                while (j < line.size() && line[j].face == line[i].face && line[j].color == line[i].color)
                    bytes += line[j++].bytes;
                TTF_Font* f = Fonts::Get(line[i].face, style.fontSize);
                Color c = effectPass ? style.effectColor : line[i].color;
                SDL_Surface* piece = TTF_RenderUTF8_Blended(f, bytes.c_str(), ToSdl(c));
                if (piece) {
                    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(piece, SDL_PIXELFORMAT_RGBA32, 0);
                    SDL_FreeSurface(piece);
                    if (rgba) {
                        // a tag's alpha (and the effect colour's) fades its glyphs
                        float a = Clamp(c.a, 0, 1);
                        // ToSdl passed full opacity, so the fade is applied to the piece's own
                        // alpha, which also holds the smoothed glyph edges.
                        if (a < 1) {
                            SDL_LockSurface(rgba);
                            for (int py = 0; py < rgba->h; ++py) {
                                auto* row = static_cast<Uint8*>(rgba->pixels) + py * rgba->pitch;
                                for (int px = 0; px < rgba->w; ++px)
                                    row[px * 4 + 3] = static_cast<Uint8>(std::lround(row[px * 4 + 3] * a));
                            }
                            SDL_UnlockSurface(rgba);
                        }
                        // Lines up the baselines: with a shared ascent of 20, a face whose ascent
                        // is 16 is drawn 4 pixels lower.
                        BlendOnto(canvas, rgba, x + ox, y + oy + ascent - TTF_FontAscent(f));
                        SDL_FreeSurface(rgba);
                    }
                }
                // Moves on by the measured advances, even if the piece failed to render, so later
                // pieces keep the places that wrapping and alignment assumed.
                x += Width(line, i, j);
                i = j;
            }
        }
    };
    int d = static_cast<int>(std::lround(style.effectDistance));
    if (style.effect == TextEffect::Shadow) draw(true, d, d);  // down and to the right
    // Eight copies, one per neighbouring direction, surround the text; the centre is skipped
    // because the text itself is drawn there last.
    if (style.effect == TextEffect::Outline)
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                if (ox || oy) draw(true, ox * d, oy * d);
    draw(false, 0, 0);
    return Texture::FromSurface(canvas);
}

// ------------------------------------------------------------------------------------------ UILabel

TextStyle UILabel::Style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.font = font;
    s.color = {color.r, color.g, color.b, 1};  // the label's alpha fades the whole picture when drawn
    s.alignment = alignment;
    // Zero turns wrapping off. It also keeps the width out of the key in ProcessText, so the width
    // that method sets for ResizeFreely does not trigger another render.
    s.maxWidth = overflowMethod == Overflow::ResizeFreely ? 0 : width;
    s.encoding = supportEncoding;
    s.effect = effect;
    s.effectColor = effectColor;
    s.effectDistance = effectDistance;
    s.spacingY = spacingY;
    return s;
}

void UILabel::OnLateUpdate() {
    // Comes first so that the base class's step sees the width and height of the current text.
    ProcessText();
    UIWidget::OnLateUpdate();
}

// Renders again only when the key differs from the last one. A new field that changes the picture
// must be added to the key as well as to Style, or the label keeps showing the old texture.
void UILabel::ProcessText() {
    TextStyle s = Style();
    char buf[160];
    std::snprintf(buf, sizeof buf, "|%d|%g|%g|%g|%d|%g|%d|%d|%g|%g|%g|%g|%g|%d|", s.fontSize, s.color.r, s.color.g,
                  s.color.b, static_cast<int>(s.alignment), s.maxWidth, s.encoding ? 1 : 0, static_cast<int>(s.effect),
                  s.effectColor.r, s.effectColor.g, s.effectColor.b, s.effectColor.a, s.effectDistance, s.spacingY);
    std::string key = text + buf + font;
    if (key == m_key) return;
    // Stored before rendering, so text that yields no texture is not tried again each frame until
    // something in the key changes.
    m_key = key;
    m_texture = RenderText(text, s);
    if (overflowMethod == Overflow::ClampContent) return;
    // ResizeFreely takes both sides from the picture; the remaining mode keeps its width, which
    // set the wrapping, and takes the height alone. Without a texture the sides set here become 0.
    if (overflowMethod == Overflow::ResizeFreely) width = m_texture ? static_cast<float>(m_texture->width()) : 0;
    height = m_texture ? static_cast<float>(m_texture->height()) : 0;
}

void UILabel::Record(FrameList& frame, const Camera& camera) const {
    // a text changed after the late updates is drawn right away, not a frame late
    const_cast<UILabel*>(this)->ProcessText();
    if (!m_texture) return;
    Rect r = localRect();
    float tw = static_cast<float>(m_texture->width()), th = static_cast<float>(m_texture->height());
    // the text block sits at the top of the rectangle, placed across it by the alignment
    float x = alignment == TextAlignment::Left ? r.x : alignment == TextAlignment::Center ? r.x + (r.width - tw) / 2
                                                                                           : r.x + r.width - tw;
    // With y up, the bottom edge is the rectangle's top minus the texture height: for y = -50,
    // height 100 and a texture 40 high, it lies at 10 and the top at 50.
    Rect place{x, r.y + r.height - th, tw, th};
    Rect uv{0, 0, 1, 1};
    if (overflowMethod == Overflow::ClampContent && th > r.height && th > 0) {  // cut at the bottom
        // The uv origin is top left, so a smaller height keeps the upper part: a texture 120 high
        // in a rectangle of 90 shows the top 0.75 at its normal scale.
        uv.height = r.height / th;
        place = {x, r.y, tw, r.height};
    }
    // The tint is white because the label's colour is already in the pixels; tinting with it again
    // would darken the text.
    AddQuad(frame, camera, place, uv, m_texture, {1, 1, 1, finalAlpha()});
}

// The cached key and texture are not listed, as ProcessText builds them from these fields and the
// widget's own.
TT_REGISTER_COMPONENT_BASE(UILabel, UIWidget) {
    t.Field("text", &UILabel::text);
    t.Field("fontSize", &UILabel::fontSize);
    t.Field("font", &UILabel::font);
    t.Field("alignment", &UILabel::alignment);
    t.Field("overflowMethod", &UILabel::overflowMethod);
    t.Field("supportEncoding", &UILabel::supportEncoding);
    t.Field("effect", &UILabel::effect);
    t.Field("effectColor", &UILabel::effectColor);
    t.Field("effectDistance", &UILabel::effectDistance);
    t.Field("spacingY", &UILabel::spacingY);
}

}  // namespace tt
