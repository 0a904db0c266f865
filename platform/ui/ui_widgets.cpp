/*
 * Draws sprites and textures as quads, scrolls content inside a clipped panel, and tweens colour.
 * The picture widgets turn their rectangle, uv area and colour into quads for the frame, one for a
 * simple picture and nine for a bordered sprite. In the scroll view, drags move the content and
 * feed a velocity that carries on after release and decays; both ways end in the same check, which
 * pulls the content back to the panel's edges. The closing registrations name the fields that
 * scene data may set.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

// ----------------------------------------------------------------------------------------- UISprite

void UISprite::MakePixelPerfect() {
    if (!sprite) return;
    // Texture pixels per widget unit: a sprite 64 pixels wide at scale 2 gets a width of 32.
    float scale = sprite->texture()->rasterScale();
    width = sprite->rect().width / scale;
    height = sprite->rect().height / scale;
}

void UISprite::Record(FrameList& frame, const Camera& camera) const {
    if (!sprite) return;
    const Texture& t = *sprite->texture();
    Rect s = sprite->rect();
    Rect uv{s.x / t.width(), s.y / t.height(), s.width / t.width(), s.height / t.height()};
    Rect r = localRect();
    Color c = drawColor();
    if (spriteType == Type::Simple) {
        AddQuad(frame, camera, r, uv, sprite->texture(), c);
        return;
    }
    // nine pieces: borders keep their drawn size (shrunk together when the widget is smaller)
    float scale = t.rasterScale();
    // Borders too wide for the widget shrink in proportion: 30 and 10 in a width of 20 become 15
    // and 5, leaving no middle column. The uv edges below still use the full borders, so the
    // border picture is squeezed, not cut.
    float l = borderLeft, rr = borderRight, top = borderTop, b = borderBottom;
    if (l + rr > r.width && l + rr > 0) { float k = r.width / (l + rr); l *= k; rr *= k; }
    if (top + b > r.height && top + b > 0) { float k = r.height / (top + b); top *= k; b *= k; }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + b, r.y + r.height - top, r.y + r.height};  // bottom to top
    const float us[4] = {uv.x, uv.x + borderLeft * scale / t.width(), uv.x + uv.width - borderRight * scale / t.width(),
                         uv.x + uv.width};
    // uv rows from the top of the sprite down
    const float vs[4] = {uv.y + uv.height, uv.y + uv.height - borderBottom * scale / t.height(),
                         uv.y + borderTop * scale / t.height(), uv.y};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // inner edges overlap by a hair: a renderer that rounds each piece to whole pixels on its own
            // would otherwise leave a one-pixel seam between them
            constexpr float kSeam = 0.02f;
            float px0 = xs[i] - (i > 0 ? kSeam : 0), px1 = xs[i + 1] + (i < 2 ? kSeam : 0);
            float py0 = ys[j] - (j > 0 ? kSeam : 0), py1 = ys[j + 1] + (j < 2 ? kSeam : 0);
            Rect piece{px0, py0, px1 - px0, py1 - py0};
            // v runs down the picture while j runs up the widget, so vs[j + 1] is the piece's top
            // and the height stays positive.
            Rect puv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            AddQuad(frame, camera, piece, puv, sprite->texture(), c);
        }
}

// Loads on first use and again when the atlas name changes. An atlas without pictures stays cached
// too, so the warning comes once per load, not on every call. Don't keep the pointer across a
// change of name: the next call replaces the atlas.
const SpriteAtlas* UISprite::GetAtlas() {
    if (atlas.empty()) {
        m_atlas.reset();
        m_atlasLoaded.clear();
        return nullptr;
    }
    if (!m_atlas || m_atlasLoaded != atlas) {
        m_atlas = std::make_shared<SpriteAtlas>(SpriteAtlas::Load(atlas));
        m_atlasLoaded = atlas;
        if (m_atlas->sprites().empty())
            LogWarning("UISprite on '" + gameObject().Path() + "': field 'atlas': no pictures in '" + atlas + "'");
    }
    return m_atlas.get();
}

// On a miss the current sprite stays. The widget's size is left alone either way; MakePixelPerfect
// fits it to the new picture.
bool UISprite::SetSpriteName(const std::string& name) {
    const SpriteAtlas* a = GetAtlas();
    std::shared_ptr<Sprite> found = a ? a->Find(name) : nullptr;
    if (!found) return false;
    sprite = std::move(found);
    return true;
}

// ---------------------------------------------------------------------------------------- UITexture

void UITexture::MakePixelPerfect() {
    if (!mainTexture) return;
    // Only the part shown by uvRect counts: 200 pixels, a uv width of 0.5 and a scale of 2 give
    // 50.
    width = mainTexture->width() * uvRect.width / mainTexture->rasterScale();
    height = mainTexture->height() * uvRect.height / mainTexture->rasterScale();
}

void UITexture::Record(FrameList& frame, const Camera& camera) const {
    if (mainTexture) AddQuad(frame, camera, localRect(), uvRect, mainTexture, drawColor());
}

// ------------------------------------------------------------------------------------- UIScrollView

GameObject* UIScrollView::Content() const {
    if (GameObject* c = content.get()) return c;
    return gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
}

Vec2 UIScrollView::Allowed(Vec2 v) const {
    if (movement == Movement::Horizontal) v.y = 0;
    if (movement == Movement::Vertical) v.x = 0;
    return v;
}

void UIScrollView::OnPress(bool pressed) {
    m_pressed = pressed;
    // A press stops a gliding list; a release keeps the velocity, so the glide can start from it.
    if (pressed) m_velocity = {};
}

void UIScrollView::OnDrag(Vec2 delta) {
    UIRoot* root = GetComponentInParent<UIRoot>();
    Vec2 units = delta * (root ? root->pixelSizeAdjustment() : 1.0f);
    Scroll(units);
    float dt = Time::unscaledDeltaTime();
    // Averaging with the old velocity smooths uneven frames: steady drags of 10 units in 0.02 s
    // are 500 units a second, approached as 250, 375 and so on. The check avoids dividing by a
    // zero dt.
    if (dt > 0) m_velocity = m_velocity * 0.5f + Allowed(units) / dt * 0.5f;
}

void UIScrollView::OnUpdate() {
    if (m_pressed || momentumAmount <= 0) return;
    if (m_velocity.Length() < 1) {
        m_velocity = {};
        return;
    }
    // real time: a list in a dialog over the paused game still glides
    float dt = Time::unscaledDeltaTime();
    Vec2 step = m_velocity * (dt * momentumAmount);
    GameObject* c = Content();
    if (!c) return;
    Vec3 p = c->transform().localPosition();
    c->transform().SetLocalPosition({p.x + step.x, p.y + step.y, p.z});
    Vec2 fix = RestrictWithinBounds();
    if (fix.x != 0) m_velocity.x = 0;  // it ran into an edge
    if (fix.y != 0) m_velocity.y = 0;
    // The exponential makes the decay independent of frame rate: two frames of 0.01 s slow the
    // glide as much as one of 0.02 s. It never reaches zero by itself, hence the cut-off below 1
    // above.
    m_velocity = m_velocity * std::exp(-dampenStrength * dt);
}

void UIScrollView::Scroll(Vec2 delta) {
    GameObject* c = Content();
    if (!c) return;
    Vec2 d = Allowed(delta);
    Vec3 p = c->transform().localPosition();
    c->transform().SetLocalPosition({p.x + d.x, p.y + d.y, p.z});
    RestrictWithinBounds();
}

Rect UIScrollView::contentBounds() const {
    GameObject* c = Content();
    if (!c) return {};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (UIWidget* w : c->GetComponentsInChildren<UIWidget>()) {
        for (const Vec3& corner : w->worldCorners()) {
            Vec2 l = transform().InverseTransformPoint(corner).xy();
            // The first corner seeds the box; starting from zeros would stretch it to the view's
            // origin.
            if (!any) { x0 = x1 = l.x; y0 = y1 = l.y; any = true; }
            x0 = std::min(x0, l.x); x1 = std::max(x1, l.x);
            y0 = std::min(y0, l.y); y1 = std::max(y1, l.y);
        }
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

// Returns the correction it made, in the view's space, and zero when nothing moved; OnUpdate takes
// a non-zero axis as an edge and stops there. Without content or a UIPanel nothing is held back.
Vec2 UIScrollView::RestrictWithinBounds() {
    GameObject* c = Content();
    auto* panel = GetComponent<UIPanel>();
    if (!c || !panel) return {};
    Rect view = panel->clipRect();
    Rect box = contentBounds();
    if (box.width <= 0 && box.height <= 0) return {};
    // along one axis: smaller content sits at the view's start (left / top), larger never shows a gap
    auto fit = [](float lo, float hi, float viewLo, float viewHi, bool alignHigh) {
        // With a view from 0 to 100, content at 20 to 150 moves by -20, content at -80 to 60 by
        // 40, and content at 0 to 30 with alignHigh by 70, up to the top.
        if (hi - lo <= viewHi - viewLo) return alignHigh ? viewHi - hi : viewLo - lo;
        if (lo > viewLo) return viewLo - lo;
        if (hi < viewHi) return viewHi - hi;
        return 0.0f;
    };
    Vec2 fix{fit(box.x, box.x + box.width, view.x, view.x + view.width, false),
             fit(box.y, box.y + box.height, view.y, view.y + view.height, true)};
    fix = Allowed(fix);
    if (fix.x == 0 && fix.y == 0) return fix;
    // the correction is in the scroll view's space; the content moves in its parent's
    Transform& ct = c->transform();
    // Going through world space allows for the content's parent having its own turn or scale. A
    // view scale of 0 counts as 1.
    Vec3 world = ct.position() + transform().TransformDirection(Vec3{fix.x, fix.y, 0}) *
                                     (transform().lossyScale().x == 0 ? 1 : transform().lossyScale().x);
    ct.SetPosition(world);
    return fix;
}

// --------------------------------------------------------------------------------------- TweenColor

TweenColor* TweenColor::Begin(GameObject& object, float seconds, Color to) {
    if (!object.alive()) return nullptr;
    auto* t = object.GetComponent<TweenColor>();
    if (!t) t = object.AddComponent<TweenColor>();
    t->from = t->value();
    t->to = to;
    t->StartFresh(seconds);
    return t;
}

Color TweenColor::value() const {
    // A widget's colour comes before a sprite renderer's; with neither, the tween starts from the
    // default Color.
    if (auto* w = GetComponent<UIWidget>()) return w->color;
    if (auto* r = GetComponent<SpriteRenderer>()) return r->color;
    return {};
}

void TweenColor::SetValue(Color c) {
    // Replaces the whole colour, alpha included, on the object's own widgets and sprite renderers,
    // not on its children.
    for (UIWidget* w : gameObject().GetComponents<UIWidget>()) w->color = c;
    for (SpriteRenderer* r : gameObject().GetComponents<SpriteRenderer>()) r->color = c;
}

// ------------------------------------------------------------------------------------ scene data

TT_REGISTER_COMPONENT_BASE(UISprite, UIWidget) {
    t.Field("sprite", &UISprite::sprite);
    t.Field("spriteType", &UISprite::spriteType);
    t.Field("borderLeft", &UISprite::borderLeft);
    t.Field("borderRight", &UISprite::borderRight);
    t.Field("borderTop", &UISprite::borderTop);
    t.Field("borderBottom", &UISprite::borderBottom);
    t.Field("atlas", &UISprite::atlas);
}

TT_REGISTER_COMPONENT_BASE(UITexture, UIWidget) { t.Field("mainTexture", &UITexture::mainTexture); }

TT_REGISTER_COMPONENT(UIScrollView) {
    t.Field("movement", &UIScrollView::movement);
    t.Field("content", &UIScrollView::content);
    t.Field("momentumAmount", &UIScrollView::momentumAmount);
    t.Field("dampenStrength", &UIScrollView::dampenStrength);
}

TT_REGISTER_COMPONENT(TweenColor) {
    // Repeats the list in TweenFields, which is static to ui_tween.cpp; a new field common to all
    // tweens has to be added in both places.
    t.Field("from", &TweenColor::from);
    t.Field("to", &TweenColor::to);
    t.Field("duration", &TweenColor::duration);
    t.Field("delay", &TweenColor::delay);
    t.Field("method", &TweenColor::method);
    t.Field("style", &TweenColor::style);
    t.Field("ignoreTimeScale", &TweenColor::ignoreTimeScale);
    t.Field("tweenGroup", &TweenColor::tweenGroup);
}

}  // namespace tt
