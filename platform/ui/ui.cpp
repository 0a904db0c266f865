/*
 * Places and draws the UI, and turns the pointers of Input into presses, drags and clicks on game
 * objects. Route runs in the input hook after Input::Update: when a pointer begins it picks the
 * object beneath, UI before world, and that object receives the whole touch until the pointer
 * ends. Notify delivers each step to the object's listener and handlers, while the touches and the
 * running notifications live in the Routing returned by R(). Each UIRoot has its own camera,
 * through which its widgets are drawn and its hit boxes are tested. Draw order and panel clipping
 * apply to both, so what looks on top is also what gets touched.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics2d.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Screen points are unprojected at this same depth, so with a camera placed by EnsureCamera they
// land on the root's own plane.
constexpr float kCameraDistance = 500;  // the UI camera stands this far in front of its root

struct Routing {
    int hook = 0;
    // Route keeps references to entries while handlers run; a std::map leaves them valid when
    // other entries are added.
    std::map<int, UI::Touch> touches;     // pointers held down, by id
    std::vector<const UI::Touch*> delivering;  // the touch of the notification running now (nested)
    // While empty, PhysicsPicker chooses the world object.
    std::function<GameObject*(Vec2)> worldPicker;
};

// The world's touch targets are its 2D colliders: the solid one nearest the camera, so a zone that
// covers a thing (a camera zone over a wreck) never hides it; a trigger only where nothing solid is.
GameObject* PhysicsPicker(Vec2 world) {
    std::vector<Collider2D*> under = Physics2D::OverlapPointAll(world);
    auto solid = std::find_if(under.begin(), under.end(), [](Collider2D* c) { return !c->isTrigger; });
    // With no solid collider the first trigger is taken, and with nothing under the point the
    // result is null.
    Collider2D* c = solid != under.end() ? *solid : (under.empty() ? nullptr : under.front());
    return c ? &c->gameObject() : nullptr;
}
Routing& R() {
    static Routing r;
    return r;
}

bool Usable(const Component& c) { return c.alive() && c.enabled() && c.gameObject().live() && c.gameObject().activeInHierarchy(); }

std::vector<UIRoot*> LiveRoots() {
    std::vector<UIRoot*> out;
    for (UIRoot* r : FindObjectsOfType<UIRoot>())
        if (Usable(*r)) out.push_back(r);
    return out;
}

// Which of two hit boxes under a touch is on top: the one whose widget draws later; a hit box without
// a widget of its own (a scroll view's backdrop, a row of buttons) lies under the widgets below it, so
// between an object and its descendants the descendant wins.
struct HitKey {
    float cameraDepth = 0;
    int drawOrder = 0;
    int treeDepth = 0;
    long index = 0;  // traversal order: later siblings are drawn later
    // The first field that differs decides. Under the same camera, draw order 2003 beats 1050
    // whatever the tree depths are.
    bool operator>(const HitKey& o) const {
        if (cameraDepth != o.cameraDepth) return cameraDepth > o.cameraDepth;
        if (drawOrder != o.drawOrder) return drawOrder > o.drawOrder;
        if (treeDepth != o.treeDepth) return treeDepth > o.treeDepth;
        return index > o.index;
    }
};

// A box without a widget takes the lowest order among the widgets below it. A row whose buttons
// draw at 2005 and 2010 gets 2005; it ties with the first button, and TreeDepth then lets the
// button win. With no widgets at all, the start of its panel's range is used.
int HitDrawOrder(const UIHitBox& box) {
    if (auto* w = box.GetComponent<UIWidget>()) return w->drawOrder();
    auto below = box.gameObject().GetComponentsInChildren<UIWidget>();
    if (below.empty()) {
        UIPanel* p = box.GetComponentInParent<UIPanel>();
        return p ? p->depth * 1000 : 0;
    }
    int lowest = INT_MAX;
    for (UIWidget* w : below) lowest = std::min(lowest, w->drawOrder());
    return lowest;
}

// An object without a parent has depth 0, and each ancestor adds one.
int TreeDepth(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// A null object means nothing was hit; the camera and point are then meaningless.
struct Hit {
    GameObject* object = nullptr;
    Camera* camera = nullptr;
    Vec3 point;
};

// Tests every hit box of every usable root and keeps the greatest HitKey. The point is unprojected
// once per root, because each root has its own camera.
Hit PickUI(Vec2 screen) {
    Hit best;
    HitKey bestKey;
    long index = 0;
    for (UIRoot* root : LiveRoots()) {
        Camera* cam = root->camera();
        if (!cam || !Usable(*cam)) continue;
        Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, kCameraDistance});
        for (UIHitBox* box : root->gameObject().GetComponentsInChildren<UIHitBox>()) {
            // Counted before any box is skipped, and across all roots, so no two boxes share an
            // index and the comparison cannot end in a tie.
            ++index;
            if (!box->enabled() || !box->Contains(world)) continue;
            HitKey key{cam->depth, HitDrawOrder(*box), TreeDepth(box->gameObject()), index};
            if (!best.object || key > bestKey) {
                best = {&box->gameObject(), cam, world};
                bestKey = key;
            }
        }
    }
    return best;
}

Hit PickWorld(Vec2 screen) {
    Hit hit;
    Camera* cam = Camera::main();
    if (!cam) return hit;
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    Vec3 point;
    // A ray almost parallel to the play field would divide by nearly zero below, so it is handled
    // like an orthographic view.
    if (cam->orthographic || std::fabs(ray.direction.z) < 1e-6f) {
        point = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
        point.z = 0;
    } else {
        // Solves origin.z + t * direction.z = 0: from z = -10 with direction.z = 0.5, t is 20.
        point = ray.GetPoint(-ray.origin.z / ray.direction.z);  // where the ray meets the play field z = 0
    }
    GameObject* o = R().worldPicker ? R().worldPicker(point.xy()) : PhysicsPicker(point.xy());
    if (o) hit = {o, cam, point};
    return hit;
}

// Any UI object under the point hides the world behind it, even if it has no handler for the
// touch.
Hit Pick(Vec2 screen) {
    Hit h = PickUI(screen);
    return h.object ? h : PickWorld(screen);
}

enum class Note { PressDown, PressUp, Click, DragStart, Drag, DragEnd };

// Tells the object's listener lists and its UIHandler components, in that order. Everything is looked
// up before the first call: a handler may destroy the object or add components.
void Notify(const UI::Touch& touch, Note note) {
    // Null when the press hit nothing or the pressed object is gone since; the touch then stays
    // silent.
    GameObject* object = touch.pressed.get();
    if (!object) return;
    // Tested before each listener callback, so one that destroys the object stops the rest.
    Ref<GameObject> keep(object);
    std::vector<Ref<Component>> handlers;
    UIEventListener* listener = nullptr;
    for (auto& c : object->components()) {
        if (!c->alive() || !c->enabled()) continue;
        // Only the first enabled listener on the object is used, while every enabled UIHandler is
        // collected.
        if (!listener) listener = dynamic_cast<UIEventListener*>(c.get());
        if (dynamic_cast<UIHandler*>(c.get())) handlers.emplace_back(c.get());
    }
    // Ancestors that ask for child drags hear presses and drags too, nearest first and after the
    // object's own handlers. A click belongs to the object alone.
    if (note != Note::Click)
        for (GameObject* o = object->parent(); o; o = o->parent())
            for (auto& c : o->components())
                if (c->alive() && c->enabled())
                    if (auto* h = dynamic_cast<UIHandler*>(c.get()); h && h->ReceivesChildDrags())
                        handlers.emplace_back(c.get());
    // Makes currentTouch and currentCamera answer during the calls below. It is a stack because a
    // handler can set off another notification.
    R().delivering.push_back(&touch);
    if (listener) {
        // Each callback list is copied before it is run, so a callback may add or remove entries
        // without breaking the loop.
        switch (note) {
            case Note::PressDown:
            case Note::PressUp:
                for (auto& fn : std::vector(listener->onPress)) if (fn && keep) fn(object, note == Note::PressDown);
                break;
            case Note::Click:
                for (auto& fn : std::vector(listener->onClick)) if (fn && keep) fn(object);
                break;
            case Note::DragStart:
                for (auto& fn : std::vector(listener->onDragStart)) if (fn && keep) fn(object);
                break;
            case Note::Drag:
                for (auto& fn : std::vector(listener->onDrag)) if (fn && keep) fn(object, touch.delta);
                break;
            case Note::DragEnd:
                for (auto& fn : std::vector(listener->onDragEnd)) if (fn && keep) fn(object);
                break;
        }
    }
    for (auto& ref : handlers) {
        // Looked up again for each call, because an earlier handler may have destroyed or disabled
        // this component.
        Component* c = ref.get();
        if (!c || !c->enabled()) continue;
        auto* h = dynamic_cast<UIHandler*>(c);
        switch (note) {
            case Note::PressDown: h->OnPress(true); break;
            case Note::PressUp: h->OnPress(false); break;
            case Note::Click: h->OnClick(); break;
            case Note::DragStart: h->OnDragStart(); break;
            case Note::Drag: h->OnDrag(touch.delta); break;
            case Note::DragEnd: h->OnDragEnd(); break;
        }
    }
    R().delivering.pop_back();
}

// dragThreshold is in UI units, so it is divided by the units per pixel. A threshold of 20 with
// manualHeight 768 on a screen 1536 pixels high gives 20 / 0.5 = 40 pixels. Without a root, 20
// units and a height of 768 are assumed.
float DragThresholdPixels() {
    UIRoot* root = UIRoot::Find();
    float units = root ? root->dragThreshold : 20;
    float adjust = root ? root->pixelSizeAdjustment() : 768 / Host::ScreenSize().y;
    return units / (adjust > 0 ? adjust : 1);
}

// For one touch the order is PressDown, then DragStart and Drag once it moves, then DragEnd if it
// dragged, PressUp, and Click last.
void Route() {
    Routing& r = R();
    for (const Pointer& p : Input::pointers()) {
        if (p.phase == PointerPhase::Began) {
            // a pointer id that comes back without having been seen to end: let go of its old press
            if (auto old = r.touches.find(p.id); old != r.touches.end()) {
                // Copied and erased before notifying, so handlers already find the old press gone
                // from the map.
                UI::Touch stale = old->second;
                r.touches.erase(old);
                if (stale.dragStarted) Notify(stale, Note::DragEnd);
                Notify(stale, Note::PressUp);
            }
            UI::Touch t;
            t.id = p.id;
            t.position = p.position;
            Hit hit = Pick(p.position);
            t.pressed.Reset(hit.object);
            t.camera.Reset(hit.camera);
            t.hitPoint = hit.point;
            // Stored before PressDown is sent, so handlers see the same Touch that later moves
            // update.
            UI::Touch& held = r.touches[p.id] = t;
            Notify(held, Note::PressDown);
            continue;
        }
        auto it = r.touches.find(p.id);
        if (it == r.touches.end()) continue;  // went down before the routing was installed
        UI::Touch& t = it->second;
        t.delta = p.position - t.position;
        t.position = p.position;
        t.totalDelta += t.delta;
        // totalDelta is the net distance from the press point, but clickable is never given back:
        // with a threshold of 40, a pointer seen 50 pixels away that then returns to its start
        // still does not click.
        if (t.totalDelta.Length() > DragThresholdPixels()) t.clickable = false;
        bool lifted = p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled;
        // A drag starts with the first movement of any size; the threshold only rules out the
        // click. A small wobble can therefore give DragStart, Drag, DragEnd and still a Click.
        if (t.delta.Length() > 0 && t.pressed) {
            if (!t.dragStarted) {
                t.dragStarted = true;
                Notify(t, Note::DragStart);
            }
            Notify(t, Note::Drag);
        }
        if (!lifted) continue;
        // The map entry dies in the erase, so the closing notifications work on a copy.
        UI::Touch done = t;
        r.touches.erase(it);
        if (done.dragStarted) Notify(done, Note::DragEnd);
        Notify(done, Note::PressUp);
        // A canceled touch never clicks. The pick is repeated after PressUp, so the click is also
        // dropped if a handler destroyed the object or something else now lies on top at the
        // release point.
        if (p.phase == PointerPhase::Ended && done.clickable && done.pressed &&
            Pick(done.position).object == done.pressed.get())
            Notify(done, Note::Click);
    }
}

void SetLayerRecursively(GameObject& o, int layer) {
    o.SetLayer(layer);
    for (int i = 0; i < o.childCount(); ++i) SetLayerRecursively(*o.GetChild(i), layer);
}

}  // namespace

// Fractions count from the bottom left corner: x to the right, y upwards.
Vec2 PivotFraction(UIPivot pivot) {
    switch (pivot) {
        case UIPivot::TopLeft: return {0, 1};
        case UIPivot::Top: return {0.5f, 1};
        case UIPivot::TopRight: return {1, 1};
        case UIPivot::Left: return {0, 0.5f};
        case UIPivot::Center: return {0.5f, 0.5f};
        case UIPivot::Right: return {1, 0.5f};
        case UIPivot::BottomLeft: return {0, 0};
        case UIPivot::Bottom: return {0.5f, 0};
        case UIPivot::BottomRight: return {1, 0};
    }
    // Reached only by a value outside the enum, which the casts from UIAnchor could produce; it
    // counts as the centre.
    return {0.5f, 0.5f};
}

// ------------------------------------------------------------------------------------------- UIRoot

UIRoot::UIRoot() { UI::Install(); }

void UIRoot::OnCreate() {
    // A height of zero or less would give the camera an orthographic size of zero or less.
    if (manualHeight <= 0) {
        LogWarning("UIRoot '" + gameObject().Path() + "': manualHeight " + std::to_string(manualHeight) +
                   " is not positive; using 768");
        manualHeight = 768;
    }
    EnsureCamera();
}

// Runs every frame, so changes to manualHeight and cameraDepth take effect, and a camera that has
// gone is replaced.
void UIRoot::OnLateUpdate() {
    EnsureCamera();
    if (Camera* cam = m_camera.get()) {
        // Orthographic size is half the visible height: 768 units give 384.
        cam->orthographicSize = manualHeight * 0.5f;
        cam->depth = cameraDepth;
    }
}

void UIRoot::EnsureCamera() {
    if (m_camera) return;
    // A camera already below the root is adopted. Its size and depth are overwritten in
    // OnLateUpdate, but its clip planes and culling mask stay as they were set.
    if (Camera* own = GetComponentInChildren<Camera>(true)) {
        m_camera.Reset(own);
        return;
    }
    if (!gameObject().live()) return;  // a template: its copies make their own
    GameObject* o = GameObject::Create("UICamera");
    o->SetLayer(kUILayer);
    o->SetParent(&gameObject(), false);
    o->transform().SetLocalPosition({0, 0, -kCameraDistance});
    auto* cam = o->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = manualHeight * 0.5f;
    cam->nearClipPlane = 1;
    // Near 1 and far 1000 leave the root's plane, 500 away, in the middle of the visible range.
    cam->farClipPlane = kCameraDistance * 2;
    cam->depth = cameraDepth;
    cam->cullingMask = 1 << kUILayer;
    m_camera.Reset(cam);
}

// Prefers a usable root in the active scene and otherwise settles for the first one found. Returns
// null when there is none.
UIRoot* UIRoot::Find() {
    Scene* active = &SceneManager::GetActiveScene();
    UIRoot* first = nullptr;
    for (UIRoot* r : LiveRoots()) {
        // The scene is asked of the topmost ancestor.
        GameObject* top = &r->gameObject();
        while (top->parent()) top = top->parent();
        if (top->scene() == active) return r;
        if (!first) first = r;
    }
    return first;
}

std::string& UIRoot::RootTemplate() {
    static std::string path;
    return path;
}

void UIRoot::SetRootTemplate(std::string resourcePath) { RootTemplate() = std::move(resourcePath); }

// Unlike Find, this does not settle for a root of another scene: it makes a new one.
UIRoot* UIRoot::Get() {
    Scene* active = &SceneManager::GetActiveScene();
    for (UIRoot* r : LiveRoots()) {
        GameObject* top = &r->gameObject();
        while (top->parent()) top = top->parent();
        if (top->scene() == active) return r;
    }
    const std::string& path = RootTemplate();
    // If the template is not set, does not exist, fails to load or holds no usable UIRoot, the
    // bare root below is made.
    if (!path.empty() && Resources::Exists(path))
        if (auto tmpl = Resources::Load<Template>(path))
            if (GameObject* o = Instantiate(*tmpl))
                if (auto* r = o->GetComponentInChildren<UIRoot>()) return r;
    GameObject* o = GameObject::Create("UI Root");
    o->SetLayer(kUILayer);
    return o->AddComponent<UIRoot>();
}

// UI units per screen pixel: manualHeight 768 on a screen 1536 pixels high gives 0.5. It is 1
// while either height is not positive.
float UIRoot::pixelSizeAdjustment() const {
    float h = Host::ScreenSize().y;
    return h > 0 && manualHeight > 0 ? manualHeight / h : 1;
}

Vec2 UIRoot::ScreenToUI(Vec2 screen) const {
    if (Camera* cam = m_camera.get())
        return transform().InverseTransformPoint(cam->ScreenToWorldPoint({screen.x, screen.y, kCameraDistance})).xy();
    // Without a camera the root's origin is taken to be the middle of the screen: on 1024 by 768
    // with manualHeight 768, (512, 384) becomes (0, 0).
    return (screen - Host::ScreenSize() * 0.5f) * pixelSizeAdjustment();
}

// The inverse of ScreenToUI, with the same fallback when there is no camera.
Vec2 UIRoot::UIToScreen(Vec3 rootLocal) const {
    if (Camera* cam = m_camera.get()) return cam->WorldToScreenPoint(transform().TransformPoint(rootLocal)).xy();
    float a = pixelSizeAdjustment();
    return rootLocal.xy() / (a > 0 ? a : 1) + Host::ScreenSize() * 0.5f;
}

// ------------------------------------------------------------------------------------- UIScreenAnchor

Vec2 UIScreenAnchor::ShiftFor(UIAnchor side, float referenceWidth, float manualHeight, Vec2 screen) {
    // Written as negated comparisons so that NaN is refused as well.
    if (side == UIAnchor::None || !(screen.y > 0) || !(manualHeight > 0)) return {};
    // With manualHeight 768 on 1920 by 1080, halfWidth is about 682.7. For a referenceWidth of
    // 1024 the right side shifts by about +170.7, the left by -170.7 and the middle by 0.
    float halfWidth = manualHeight * 0.5f * screen.x / screen.y;
    // Relies on UIAnchor listing None first and then the same order as UIPivot. Only the
    // horizontal part is used.
    float fx = PivotFraction(static_cast<UIPivot>(static_cast<int>(side) - 1)).x * 2 - 1;  // −1, 0, 1
    return {fx * (halfWidth - referenceWidth * 0.5f), 0};
}

void UIScreenAnchor::OnStart() { Apply(); }
void UIScreenAnchor::OnLateUpdate() { Apply(); }

void UIScreenAnchor::Apply() {
    UIRoot* r = GetComponentInParent<UIRoot>();
    if (!r) return;
    Vec2 wanted = ShiftFor(side, referenceWidth, static_cast<float>(r->manualHeight), Host::ScreenSize());
    // Only the change since the last call is moved, so running every frame does not add up, and
    // movement from elsewhere is kept.
    Vec2 step = wanted - m_applied;
    if (step.x == 0 && step.y == 0) return;
    const Transform& root = r->transform();
    // Subtracting the transformed origin leaves a pure direction: the root's rotation and scale
    // apply, its position does not.
    Vec3 worldStep = root.TransformPoint({step.x, step.y, 0}) - root.TransformPoint({0, 0, 0});
    transform().Translate(worldStep);
    m_applied = wanted;
}

// ------------------------------------------------------------------------------------------ UIPanel

float UIPanel::finalAlpha() const {
    // Nested panels multiply: 0.5 inside 0.5 gives 0.25.
    float a = alpha;
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* p = o->GetComponent<UIPanel>()) a *= p->alpha;
    return a;
}

// The point must lie inside this panel's clip rectangle and that of every clipping ancestor; the
// borders count as inside. Panels that do not clip are passed over.
bool UIPanel::IsVisible(Vec3 world) const {
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        auto* p = o->GetComponent<UIPanel>();
        if (!p || !p->clipping) continue;
        Vec2 l = p->transform().InverseTransformPoint(world).xy();
        Rect c = p->clipRect();
        if (l.x < c.x || l.x > c.x + c.width || l.y < c.y || l.y > c.y + c.height) return false;
    }
    return true;
}

// ----------------------------------------------------------------------------------------- UIWidget

UIWidget::UIWidget() { sortingLayerName = "UI"; }

// Sets the order on enabling, so it is right before the first late update.
void UIWidget::OnEnable() { sortingOrder = drawOrder(); }

void UIWidget::OnLateUpdate() {
    sortingOrder = drawOrder();
    if (anchor == UIAnchor::None) return;
    UIRoot* r = root();
    if (!r) return;
    Vec2 screen = Host::ScreenSize();
    // Half the screen in root units; the width assumes 4:3 while the screen height is unknown.
    float halfH = r->manualHeight * 0.5f, halfW = halfH * (screen.y > 0 ? screen.x / screen.y : 4.0f / 3);
    Vec2 f = PivotFraction(static_cast<UIPivot>(static_cast<int>(anchor) - 1));
    // For BottomRight with manualHeight 768 on a 4:3 screen, f is (1, 0) and the point is (512,
    // -384) plus the offset.
    Vec3 at{(f.x * 2 - 1) * halfW + anchorOffset.x, (f.y * 2 - 1) * halfH + anchorOffset.y, 0};
    Vec3 world = r->transform().TransformPoint(at);
    // Anchoring moves the widget across the screen only; its world depth stays.
    world.z = transform().position().z;
    transform().SetPosition(world);
}

float UIWidget::finalAlpha() const {
    UIPanel* p = panel();
    return color.a * (p ? p->finalAlpha() : 1);
}

Color UIWidget::drawColor() const {
    Color c = color;
    c.a = finalAlpha();
    return c;
}

// The pivot sits at the local origin: a centred widget of 100 by 40 gives x -50, y -20.
Rect UIWidget::localRect() const {
    Vec2 f = PivotFraction(pivot);
    return {-f.x * width, -f.y * height, width, height};
}

// The order is top left, top right, bottom right, bottom left, the same as AddQuad uses for its
// corners.
std::array<Vec3, 4> UIWidget::worldCorners() const {
    Rect r = localRect();
    const Transform& t = transform();
    return {t.TransformPoint({r.x, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y, 0}), t.TransformPoint({r.x, r.y, 0})};
}

// Each step of panel depth is worth 1000: depth 5 in a panel of depth 2 draws at 2005. A widget
// depth of 1000 or more reaches into the next panel's range.
int UIWidget::drawOrder() const {
    UIPanel* p = panel();
    return (p ? p->depth : 0) * 1000 + depth;
}

Bounds UIWidget::bounds() const {
    auto c = worldCorners();
    // Starts from a real corner; starting from zero would stretch the box to the world origin.
    Bounds b{c[0], c[0]};
    for (const Vec3& p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

// Under a root only that root's camera draws the widget, so several roots do not show each other's
// widgets.
bool UIWidget::DrawnBy(const Camera& camera) const {
    UIRoot* r = root();
    return r ? r->camera() == &camera : Renderer::DrawnBy(camera);
}

// Trims the rectangle to the clipping panels, trims the texture area by the same fractions, and
// appends the result to the frame as a quad in viewport coordinates.
void UIWidget::AddQuad(FrameList& frame, const Camera& camera, Rect local, Rect uv,
                       const std::shared_ptr<Texture>& texture, Color tint) const {
    if (tint.a <= 0 || local.width <= 0 || local.height <= 0) return;
    // the part of the rectangle inside every clipping panel, as fractions of it (t: left to right,
    // s: bottom to top)
    float t0 = 0, t1 = 1, s0 = 0, s1 = 1;
    const Transform& own = transform();
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        auto* p = o->GetComponent<UIPanel>();
        if (!p || !p->clipping) continue;
        const Transform& pt = p->transform();
        // Three corners in the panel's own space are enough to tell whether the rectangle is
        // turned and to measure its extent.
        Vec2 bl = pt.InverseTransformPoint(own.TransformPoint({local.x, local.y, 0})).xy();
        Vec2 br = pt.InverseTransformPoint(own.TransformPoint({local.x + local.width, local.y, 0})).xy();
        Vec2 tl = pt.InverseTransformPoint(own.TransformPoint({local.x, local.y + local.height, 0})).xy();
        Rect c = p->clipRect();
        bool aligned = std::fabs(bl.y - br.y) < 1e-3f && std::fabs(bl.x - tl.x) < 1e-3f;
        if (!aligned) {
            // turned against the panel: kept whole while its centre is inside, else hidden
            Vec2 mid = (br + tl) * 0.5f;
            if (mid.x < c.x || mid.x > c.x + c.width || mid.y < c.y || mid.y > c.y + c.height) return;
            continue;
        }
        // Narrows f0..f1 to the part of the edge a..b that lies within lo..hi. For a = 0, b = 100,
        // lo = 25 and hi = 200, u is 0.25 and v is 2, so 0..1 becomes 0.25..1.
        auto cut = [](float a, float b, float lo, float hi, float& f0, float& f1) {
            if (std::fabs(b - a) < 1e-9f) {
                // An edge without length cannot be divided; if it lies outside, the range is made
                // empty so that the check after the cuts drops the quad.
                if (a < lo || a > hi) f1 = f0 - 1;
                return;
            }
            float u = (lo - a) / (b - a), v = (hi - a) / (b - a);
            // A mirrored edge runs from high to low, which swaps the two crossings.
            if (u > v) std::swap(u, v);
            f0 = std::max(f0, u);
            f1 = std::min(f1, v);
        };
        cut(bl.x, br.x, c.x, c.x + c.width, t0, t1);
        cut(bl.y, tl.y, c.y, c.y + c.height, s0, s1);
        // The fractions carry over from panel to panel, so nested clips intersect; once nothing is
        // left there is nothing to draw.
        if (t1 <= t0 || s1 <= s0) return;
    }
    float x0 = local.x + t0 * local.width, x1 = local.x + t1 * local.width;
    float y0 = local.y + s0 * local.height, y1 = local.y + s1 * local.height;
    float u0 = uv.x + t0 * uv.width, u1 = uv.x + t1 * uv.width;
    // uv y runs down from the top: the bottom of the rectangle is at uv.y + uv.height
    float vb = uv.y + uv.height - s0 * uv.height, vt = uv.y + uv.height - s1 * uv.height;
    const Vec3 world[4] = {own.TransformPoint({x0, y1, 0}), own.TransformPoint({x1, y1, 0}),
                           own.TransformPoint({x1, y0, 0}), own.TransformPoint({x0, y0, 0})};
    DrawQuad q;
    const CameraProjection projection(camera);
    for (int i = 0; i < 4; ++i) {
        Vec3 v = projection.ToViewport(world[i]);
        q.corner[i] = {v.x, v.y};
    }
    // Must keep the corner order of world above, or the texture would be turned or flipped.
    q.uv = {Vec2{u0, vt}, Vec2{u1, vt}, Vec2{u1, vb}, Vec2{u0, vb}};
    q.texture = texture;
    q.color = tint;
    frame.quads.push_back(std::move(q));
}

// ----------------------------------------------------------------------------------------- UIHitBox

UIHitBox::UIHitBox() { UI::Install(); }

Rect UIHitBox::localRect() const {
    // A size of zero means the widget's own rectangle, so the box follows the widget as it is
    // resized.
    if (size.x == 0 && size.y == 0)
        if (auto* w = GetComponent<UIWidget>()) return w->localRect();
    return {center.x - size.x / 2, center.y - size.y / 2, size.x, size.y};
}

bool UIHitBox::Contains(Vec3 world) const {
    Vec2 l = transform().InverseTransformPoint(world).xy();
    Rect r = localRect();
    if (l.x < r.x || l.x > r.x + r.width || l.y < r.y || l.y > r.y + r.height) return false;
    // The clipped-away part of a box takes no touches, just as it is not drawn.
    UIPanel* p = GetComponentInParent<UIPanel>();
    return !p || p->IsVisible(world);
}

// ---------------------------------------------------------------------------------- UIEventListener

UIEventListener::UIEventListener() { UI::Install(); }

// Returns the existing listener if there is one, so repeated calls add to the same callback lists.
UIEventListener* UIEventListener::Get(GameObject& object) {
    if (auto* l = object.GetComponent<UIEventListener>()) return l;
    return object.AddComponent<UIEventListener>();
}

// ----------------------------------------------------------------------------------------------- UI

GameObject* UI::ObjectUnder(Vec2 screen) { return Pick(screen).object; }

GameObject* UI::UIObjectUnder(Vec2 screen) { return PickUI(screen).object; }

// The innermost notification's touch, or null outside one. Use it only during the callback, since
// it may point to a local copy in Route.
const UI::Touch* UI::currentTouch() { return R().delivering.empty() ? nullptr : R().delivering.back(); }

Camera* UI::currentCamera() {
    const Touch* t = currentTouch();
    return t ? t->camera.get() : nullptr;
}

// Passing an empty function brings back the physics picker.
void UI::SetWorldPicker(std::function<GameObject*(Vec2)> picker) { R().worldPicker = std::move(picker); }

namespace {
// What add-child does to a fresh copy: it joins the parent's layer and sits at the parent's origin.
GameObject* Adopted(GameObject* copy, GameObject* parent) {
    if (!copy) return nullptr;
    // Without a parent the copy keeps the layers it came with.
    if (parent) SetLayerRecursively(*copy, parent->layer());
    // The original's own position, rotation and scale are discarded here.
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalRotation(Quat{});
    copy->transform().SetLocalScale({1, 1, 1});
    return copy;
}
}  // namespace

GameObject* UI::AddChild(GameObject* parent, const GameObject& original) {
    return Adopted(Instantiate(original, parent), parent);
}

GameObject* UI::AddChild(GameObject* parent, const Template& original) {
    return Adopted(Instantiate(original, parent), parent);
}

// Aims at the middle of the hit box if there is one, else of the widget, else at the object's
// origin. Without a root or its camera there is no answer.
std::optional<Vec2> UI::ScreenPointOf(GameObject& object) {
    UIRoot* root = object.GetComponentInParent<UIRoot>();
    if (!root || !root->camera()) return std::nullopt;
    Vec3 local{0, 0, 0};
    if (auto* box = object.GetComponent<UIHitBox>()) {
        Rect r = box->localRect();
        local = {r.x + r.width / 2, r.y + r.height / 2, 0};
    } else if (auto* w = object.GetComponent<UIWidget>()) {
        Rect r = w->localRect();
        local = {r.x + r.width / 2, r.y + r.height / 2, 0};
    }
    return root->camera()->WorldToScreenPoint(object.transform().TransformPoint(local)).xy();
}

void UI::Install() {
    Routing& r = R();
    if (r.hook) return;
    Input::Install();  // the routing reads this frame's pointers: it runs after the input update
    r.hook = World::AddHook(World::Hook::Input, [] { Route(); });
}

// Drops held touches without sending DragEnd or PressUp. Route then ignores those pointers until
// they begin again.
void UI::ResetTouches() { R().touches.clear(); }

// ------------------------------------------------------------------------------------ scene data

TT_REGISTER_COMPONENT(UIRoot) {
    // The quoted names identify the fields in scene data, so renaming a member should leave them
    // unchanged.
    t.Field("manualHeight", &UIRoot::manualHeight);
    t.Field("cameraDepth", &UIRoot::cameraDepth);
    t.Field("dragThreshold", &UIRoot::dragThreshold);
}

TT_REGISTER_COMPONENT(UIPanel) {
    t.Field("alpha", &UIPanel::alpha);
    t.Field("depth", &UIPanel::depth);
    t.Field("clipping", &UIPanel::clipping);
    t.Field("clipCenter", &UIPanel::clipCenter);
    t.Field("clipSize", &UIPanel::clipSize);
}

TT_REGISTER_COMPONENT(UIWidget) {
    t.Field("width", &UIWidget::width);
    t.Field("height", &UIWidget::height);
    t.Field("pivot", &UIWidget::pivot);
    t.Field("depth", &UIWidget::depth);
    t.Field("color", &UIWidget::color);
    t.Field("anchor", &UIWidget::anchor);
    t.Field("anchorOffset", &UIWidget::anchorOffset);
}

TT_REGISTER_COMPONENT(UIScreenAnchor) {
    t.Field("side", &UIScreenAnchor::side);
    t.Field("referenceWidth", &UIScreenAnchor::referenceWidth);
}

TT_REGISTER_COMPONENT(UIHitBox) {
    t.Field("center", &UIHitBox::center);
    t.Field("size", &UIHitBox::size);
}

// Registered without fields: its callbacks are attached from code.
TT_REGISTER_COMPONENT(UIEventListener) {}

}  // namespace tt
