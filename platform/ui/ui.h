#pragma once
// The UI toolkit: the UI root and its camera, widgets, panels, hit boxes, and touch routing with click /
// press / drag notifications.
//
// A scene's UI hangs below one object with a UIRoot. The root draws its widgets with its own
// orthographic camera (a child "UICamera", depth above the world's cameras): one UI unit is one pixel of
// the 1024 × 768 reference screen, the origin is the centre of the screen, y up. Widgets are drawn only
// by the camera of their root, on the "UI" sorting layer, in the order of their panel's depth and their
// own depth (then creation order). Each scene has its own root: the root is an ordinary scene object and
// goes with its scene (UIRoot::Get makes one in the active scene when it has none).
//
// Touches: when a pointer goes down, the object under it is the topmost UIHitBox of a UI root (by the
// drawing order of the widgets on or below it), else the object of the world's 2D collider under the
// main camera where the touch meets the play field (z = 0): the solid collider nearest the camera, or,
// only where nothing solid is, the trigger nearest the camera. That object
// then receives, for that pointer alone:
//   press(true) at once; drag start / drag(delta in screen pixels) while the pointer moves; drag end and
//   press(false) when it is lifted (or cancelled); and click when it is lifted over the same object
//   without having strayed more than the root's dragThreshold from where it went down.
// Every notification goes to the object's UIEventListener lists and to each of its components that
// implements UIHandler. Routing runs on real time in the input phase: clicks work at time scale 0.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/render.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_tween.h"

namespace tt {

class Camera;
class Template;
class UIPanel;
class UIRoot;

// The object layer of UI objects: the UI camera draws only this layer of the world's renderers.
constexpr int kUILayer = 5;

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
TT_ENUM(UIPivot, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)
// Where an anchored widget keeps itself on the screen (its local position is the offset from there).
enum class UIAnchor { None, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
TT_ENUM(UIAnchor, None, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)

// The pivot as fractions of the rectangle from its bottom-left corner.
Vec2 PivotFraction(UIPivot pivot);

class UIRoot : public Component {
    TT_COMPONENT(UIRoot)
 public:
    int manualHeight = 768;        // UI units from the bottom of the screen to its top
    float cameraDepth = 10;        // above the world's cameras
    float dragThreshold = 20;      // UI units a touch may stray and still click

    UIRoot();
    void OnCreate() override;
    void OnLateUpdate() override;

    // The root of the active scene, made there when it has none: from the game's root template when
    // it set one and the resources hold it, else built here.
    static UIRoot* Get();
    // The template a scene's root is made from (a resource path; empty: built here).
    static void SetRootTemplate(std::string resourcePath);
    // The first root of the loaded scenes (active scene first), or null; never makes one.
    static UIRoot* Find();
    Camera* camera() const { return m_camera.get(); }
    // UI units per screen pixel.
    float pixelSizeAdjustment() const;
    // A screen point (pixels, bottom left) in the root's space and back.
    Vec2 ScreenToUI(Vec2 screen) const;
    Vec2 UIToScreen(Vec3 rootLocal) const;

 private:
    static std::string& RootTemplate();
    void EnsureCamera();
    Ref<Camera> m_camera;
};

// Fades and clips every widget below it. Clipping uses a rectangle in the panel's own space; widgets
// partly outside are cut at its edge, widgets wholly outside are not drawn and cannot be touched.
class UIPanel : public Component, public AlphaControl {
    TT_COMPONENT(UIPanel)
 public:
    float alpha = 1;
    int depth = 0;           // panels of higher depth draw over those below
    bool clipping = false;
    Vec2 clipCenter;         // panel space
    Vec2 clipSize{400, 300};

    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = Clamp(a, 0, 1); }
    // The product of this panel's alpha and every panel's above it.
    float finalAlpha() const;
    // Whether a world point lies inside the clip rectangle of this panel and of every clipping panel
    // above it (true without clipping).
    bool IsVisible(Vec3 world) const;
    Rect clipRect() const { return {clipCenter.x - clipSize.x / 2, clipCenter.y - clipSize.y / 2, clipSize.x, clipSize.y}; }
};

// The base of everything the UI draws: a rectangle in UI units around the object's origin.
class UIWidget : public Renderer, public AlphaControl {
    TT_COMPONENT(UIWidget)
 public:
    float width = 100, height = 100;
    UIPivot pivot = UIPivot::Center;
    int depth = 0;
    Color color;  // tints the widget; its alpha is the widget's own opacity
    UIAnchor anchor = UIAnchor::None;
    Vec2 anchorOffset;  // from the anchor point of the screen, UI units

    UIWidget();
    void OnEnable() override;
    void OnLateUpdate() override;

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = Clamp(a, 0, 1); }
    // Colour alpha × the alpha of every panel above.
    float finalAlpha() const;
    // The rectangle in the object's own space (x, y: bottom-left corner; y up).
    Rect localRect() const;
    // World corners: top-left, top-right, bottom-right, bottom-left.
    std::array<Vec3, 4> worldCorners() const;
    UIPanel* panel() const { return GetComponentInParent<UIPanel>(); }
    UIRoot* root() const { return GetComponentInParent<UIRoot>(); }
    // Drawing order among widgets: panel depth first, then own depth.
    int drawOrder() const;

    Bounds bounds() const override;
    bool HasGeometry() const override { return false; }
    bool DrawnBy(const Camera& camera) const override;
    void Record(FrameList&, const Camera&) const override {}

 protected:
    // Adds one quad of `texture` (null: plain colour) covering `local` (object space), showing `uv`
    // (fractions, top-left origin), cut by the panels' clip rectangles.
    void AddQuad(FrameList& frame, const Camera& camera, Rect local, Rect uv, const std::shared_ptr<Texture>& texture,
                 Color tint) const;
    // The tint with the panels' alpha applied.
    Color drawColor() const;
};

// Keeps a UI object beside its side or corner of the screen on screens wider than the one its layout
// was made for. Its position is written for that reference screen (referenceWidth × the root's
// manualHeight units: 1024 × 768, 4:3); on a wider screen an object anchored on the left (TopLeft,
// Left, BottomLeft) moves left by half the extra width, one anchored on the right moves right, and
// Top, Center and Bottom stay (the UI's height is fixed). The move is added to wherever the object is,
// from its first frame on, and follows the window as it is resized; tweens and drags of the object
// still work. Its hit box goes with it. A widget's own `anchor` instead places it at an offset from
// the screen's anchor point each frame.
class UIScreenAnchor : public Component {
    TT_COMPONENT(UIScreenAnchor)
 public:
    UIAnchor side = UIAnchor::TopLeft;
    float referenceWidth = 1024;  // UI units

    void OnStart() override;
    void OnLateUpdate() override;

    // How far an object anchored to `side` moves (UI units, x right) on a screen of `screen` pixels
    // with a UI `manualHeight` units tall.
    static Vec2 ShiftFor(UIAnchor side, float referenceWidth, float manualHeight, Vec2 screen);

 private:
    void Apply();
    Vec2 m_applied;  // the move made so far, in the root's units
};

// The touch target of a UI object. A zero size takes the rectangle of the widget on the same object.
class UIHitBox : public Component {
    TT_COMPONENT(UIHitBox)
 public:
    Vec2 center;
    Vec2 size;

    UIHitBox();
    // The box in the object's own space.
    Rect localRect() const;
    bool Contains(Vec3 world) const;
};

// Game components inherit this to hear about touches on their object.
class UIHandler {
 public:
    virtual ~UIHandler() = default;
    virtual void OnPress(bool /*pressed*/) {}
    virtual void OnClick() {}
    virtual void OnDragStart() {}
    virtual void OnDrag(Vec2 /*delta*/) {}
    virtual void OnDragEnd() {}
    // True for handlers that also hear the presses and drags of every object below their own (a scroll
    // view is dragged through its items); clicks stay with the touched object.
    virtual bool ReceivesChildDrags() const { return false; }
};

// Listeners added from outside: UIEventListener::Get(*button)->onClick.push_back(...).
class UIEventListener : public Component {
    TT_COMPONENT(UIEventListener)
 public:
    std::vector<std::function<void(GameObject*)>> onClick;
    std::vector<std::function<void(GameObject*, bool)>> onPress;
    std::vector<std::function<void(GameObject*)>> onDragStart;
    std::vector<std::function<void(GameObject*, Vec2)>> onDrag;
    std::vector<std::function<void(GameObject*)>> onDragEnd;

    UIEventListener();
    // The listener of `object`, added when it has none.
    static UIEventListener* Get(GameObject& object);
};

// The toolkit's free operations and the state of the touch being delivered.
class UI {
 public:
    // One pointer's press, as the routing sees it.
    struct Touch {
        int id = -1;
        Vec2 position;          // screen pixels, bottom left
        Vec2 delta;             // since the previous frame, screen pixels
        Vec2 totalDelta;        // since it went down, screen pixels
        Ref<GameObject> pressed;
        Ref<Camera> camera;     // the camera that saw the pressed object (UI or main)
        Vec3 hitPoint;          // the world point where the press hit the pressed object
        bool dragStarted = false;
        bool clickable = true;  // has not strayed beyond the drag threshold
    };

    // The object under a screen point: UI first, then the world (see the top of this file); null if none.
    static GameObject* ObjectUnder(Vec2 screen);
    // The topmost UI hit box's object under a screen point, or null.
    static GameObject* UIObjectUnder(Vec2 screen);
    static bool IsOverUI(Vec2 screen) { return UIObjectUnder(screen) != nullptr; }
    // The touch being delivered right now (null outside a notification).
    static const Touch* currentTouch();
    static Camera* currentCamera();

    // The world's half of ObjectUnder: the object at a point of the play field (z = 0). By default the
    // object of the solid 2D collider there nearest the camera, else of the nearest trigger
    // (Physics2D::OverlapPointAll); tests may replace it, and an empty function brings the default back.
    static void SetWorldPicker(std::function<GameObject*(Vec2 world)> picker);

    // Copies a template under `parent` with the parent's layer and a reset local pose (null on failure).
    static GameObject* AddChild(GameObject* parent, const Template& original);
    static GameObject* AddChild(GameObject* parent, const GameObject& original);

    // The screen point where a UI object is touched (centre of its hit box or widget); nothing for an
    // object outside every UI root.
    static std::optional<Vec2> ScreenPointOf(GameObject& object);

    // Hooks the routing into the input phase (idempotent; UI components and the play runner do it).
    static void Install();
    // Forgets every press in progress (tests).
    static void ResetTouches();
};

}  // namespace tt
