#pragma once
// Text: the UILabel widget and the text rendering under it (SDL2_ttf), also usable on its own for the
// overlay pass (the debug console draws its lines with RenderText + Render::DrawTexture).
//
// Fonts: the Latin face (Quicksand Bold) draws what it covers; every character it lacks (Chinese,
// Japanese, Korean...) is drawn with the CJK face (WenQuanYi Micro Hei). Font files are looked up by
// name in data/fonts/ first, then in the system's font folders, so the large CJK font is never part of
// the repository. A missing font is reported once and the text is left empty.
//
// Colour tags (when encoding is on): "[ff0000]red[-]" or "[ff000080]" (with alpha), and
// "<color=#A90404FF>text</color>" as the log console writes them. A tag pushes a colour, "[-]" and
// "</color>" go back to the one before; text outside any tag takes the label's colour. Anything that is
// not a well-formed tag is shown as written.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

typedef struct _TTF_Font TTF_Font;

namespace tt {

enum class TextAlignment { Left, Center, Right };
TT_ENUM(TextAlignment, Left, Center, Right)
enum class TextEffect { None, Shadow, Outline };
TT_ENUM(TextEffect, None, Shadow, Outline)

struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun& o) const { return text == o.text && color == o.color; }
};
// Splits text into runs of one colour (tags removed); adjacent runs of the same colour are merged.
std::vector<TextRun> ParseColorTags(std::string_view text, Color base);
std::string StripColorTags(std::string_view text);

struct TextStyle {
    int fontSize = 24;             // pixels
    std::string font;              // empty: the Latin face with the CJK fallback
    Color color;                   // of untagged text
    TextAlignment alignment = TextAlignment::Left;
    float maxWidth = 0;            // wrap lines longer than this (pixels); 0: only at line breaks
    bool encoding = true;          // colour tags
    TextEffect effect = TextEffect::None;
    Color effectColor{0, 0, 0, 1};
    float effectDistance = 1;      // pixels
    int spacingY = 0;              // extra pixels between lines
};
// The text drawn into a new texture (straight alpha); null for empty text or when no font is found.
std::shared_ptr<Texture> RenderText(const std::string& text, const TextStyle& style);

class Fonts {
 public:
    static constexpr const char* kLatin = "Quicksand-Bold";
    static constexpr const char* kCJK = "wqy-microhei";
    // The file of a font by name ("Quicksand-Bold", "wqy-microhei", or a file name); empty if none.
    static std::string FindFile(const std::string& name);
    // The opened font at a size (cached for the run); null when its file is missing.
    static TTF_Font* Get(const std::string& name, int size);
    // The face that draws a character for a label asking for `name` (empty: the Latin face).
    static std::string FaceFor(const std::string& name, char32_t character);
};

class UILabel : public UIWidget {
    TT_COMPONENT(UILabel)
 public:
    // ResizeFreely: the widget takes the text's size. ResizeHeight: lines wrap at the widget's width and
    // the height follows. ClampContent: lines wrap at the width, the size stays as set.
    enum class Overflow { ResizeFreely, ResizeHeight, ClampContent };
    std::string text;
    int fontSize = 24;
    std::string font;
    TextAlignment alignment = TextAlignment::Left;
    Overflow overflowMethod = Overflow::ResizeFreely;
    bool supportEncoding = true;
    TextEffect effect = TextEffect::None;
    Color effectColor{0, 0, 0, 1};
    float effectDistance = 1;
    int spacingY = 0;

    void OnLateUpdate() override;
    // Renders the text now if anything it depends on changed, and sizes the widget.
    void ProcessText();
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    bool HasGeometry() const override { return !text.empty(); }
    void Record(FrameList& frame, const Camera& camera) const override;

 private:
    TextStyle Style() const;
    std::string m_key;  // what the texture was made from
    std::shared_ptr<Texture> m_texture;
};
TT_ENUM(UILabel::Overflow, ResizeFreely, ResizeHeight, ClampContent)

}  // namespace tt
