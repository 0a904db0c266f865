#pragma once
// The UI's picture widgets and the scroll view.
#include <memory>
#include <string>

#include "platform/ui/ui.h"

namespace tt {

// A sprite stretched over the widget's rectangle; Sliced keeps its borders at their size and stretches
// only the middle (buttons and frames of any size from one picture).
class UISprite : public UIWidget {
    TT_COMPONENT(UISprite)
 public:
    enum class Type { Simple, Sliced };
    std::shared_ptr<Sprite> sprite;
    Type spriteType = Type::Simple;
    // Sliced borders in UI units as drawn (the sprite's source pixels divided by its raster scale).
    float borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;

    // The resource folder whose pictures this widget can show by name ("Textures/Hints/Finger"): the
    // frames of a frame-by-frame animation. Empty: the widget has no atlas.
    std::string atlas;

    // Sizes the widget to the sprite's own size.
    void MakePixelPerfect();
    bool HasGeometry() const override { return sprite != nullptr; }
    void Record(FrameList& frame, const Camera& camera) const override;

    // The pictures of `atlas`, loaded on first use and again when `atlas` changes; null without one.
    const SpriteAtlas* GetAtlas();
    // Shows the atlas picture called `name`; false (and the sprite kept) when the atlas has none such.
    bool SetSpriteName(const std::string& name);

 private:
    std::shared_ptr<SpriteAtlas> m_atlas;
    std::string m_atlasLoaded;  // the folder m_atlas was loaded from
};
TT_ENUM(UISprite::Type, Simple, Sliced)

// A whole texture (a downloaded picture, a rendered text) over the widget's rectangle.
class UITexture : public UIWidget {
    TT_COMPONENT(UITexture)
 public:
    std::shared_ptr<Texture> mainTexture;
    Rect uvRect{0, 0, 1, 1};  // the part shown, in fractions from the top left

    void MakePixelPerfect();
    bool HasGeometry() const override { return mainTexture != nullptr; }
    void Record(FrameList& frame, const Camera& camera) const override;
};

// Put on the object of a clipping UIPanel: dragging it (or anything below it) moves its content, which
// keeps moving a little after the finger lifts and never leaves the panel's clip rectangle empty on a
// side it could fill. Content smaller than the view stays at the view's top-left.
class UIScrollView : public Component, public UIHandler {
    TT_COMPONENT(UIScrollView)
 public:
    enum class Movement { Horizontal, Vertical, Unrestricted };
    Movement movement = Movement::Vertical;
    Ref<GameObject> content;     // what moves; empty: the first child
    float momentumAmount = 1;    // 0: stops where the finger lifts
    float dampenStrength = 9;    // how fast the momentum dies away (per second)

    void OnUpdate() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vec2 delta) override;
    bool ReceivesChildDrags() const override { return true; }

    // Moves the content by `delta` UI units (only along the allowed axes), then keeps it in bounds.
    void Scroll(Vec2 delta);
    // Moves the content back within the view; returns the correction applied.
    Vec2 RestrictWithinBounds();
    // The content's widgets' bounding rectangle in the scroll view's space (empty when it has none).
    Rect contentBounds() const;
    Vec2 velocity() const { return m_velocity; }

 private:
    GameObject* Content() const;
    Vec2 Allowed(Vec2 v) const;
    bool m_pressed = false;
    Vec2 m_velocity;  // UI units per second
};
TT_ENUM(UIScrollView::Movement, Horizontal, Vertical, Unrestricted)

// Tweens the colour (alpha included) of every widget and sprite renderer on its object; reads the first.
class TweenColor : public UITweener {
    TT_COMPONENT(TweenColor)
 public:
    Color from, to;

    // From the current colour to `to` over `seconds`, linear, once, starting now.
    static TweenColor* Begin(GameObject& object, float seconds, Color to);
    Color value() const;
    void SetValue(Color c);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

 protected:
    void Apply(float e, bool) override { SetValue(e == 1 ? to : Color::Lerp(from, to, e)); }
};

}  // namespace tt
