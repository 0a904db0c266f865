/*
 * Draws ropes as lines and lets one finger or the secondary mouse button drag objects about.
 * MyRope sets up its LineRenderer once, then copies the link positions into it on each update.
 * Drag keeps a kinematic dragger object under the finger: a body is hung on the dragger's spring
 * joint by PickUp, while a tack without a body is moved directly. The flags dragging and
 * movingTransform tell which of the two is going on, and Release clears both when the finger
 * lifts.
 */
#include "world/ropes.h"

#include "driving/car.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"

namespace tt {

// ------------------------------------------------------------------------------------------ rope line

void MyRope::OnStart() { RopeCreat(); }

void MyRope::RopeCreat() {
    lineRend.Reset(GetComponent<LineRenderer>());
    if (!lineRend) {
        LogWarning("MyRope '" + gameObject().Path() + "', field 'lineRend': no LineRenderer on the rope; it draws nothing");
        return;
    }
    lineRend->sortingOrder = order;
    lineRend->startWidth = lineRend->endWidth = width;
    lineRend->useWorldSpace = true;
    // The point count is taken from chains once. OnUpdate writes point i for link i, so a chain
    // that grows later needs RopeCreat again.
    lineRend->SetPositionCount(static_cast<int>(chains.size()));
    active = true;
}

void MyRope::OnUpdate() {
    LineRenderer* line = lineRend.get();
    if (!active || !line) return;
    // A link that is gone is skipped: its point stays where it was last set and the other points
    // keep their index.
    for (size_t i = 0; i < chains.size(); ++i)
        if (chains[i]) line->SetPosition(static_cast<int>(i), chains[i]->transform().position());
}

// ------------------------------------------------------------------------------------------ finger drag

namespace {
constexpr float kSpringFrequency = 5;  // a firm pull that still lets the bag swing
constexpr float kSpringDamping = 0.7f;

bool CanBePulled(const GameObject& o) { return o.CompareTag("candy") || o.CompareTag("tack"); }
}  // namespace

void Drag::OnStart() {
    if (!dragger) {
        GameObject* made = GameObject::Create("dragger");
        made->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        dragger.Reset(made);
    }
    // A dragger set in the map may come without a body. The joint needs one, kinematic so that the
    // spring pulls the load and not the dragger.
    if (!dragger->GetComponent<Rigidbody2D>()) dragger->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    SpringJoint2D* joint = dragger->GetComponent<SpringJoint2D>();
    if (!joint) {
        joint = dragger->AddComponent<SpringJoint2D>();
        joint->autoConfigureDistance = false;
        joint->autoConfigureConnectedAnchor = false;
        joint->distance = 0;
        joint->frequency = kSpringFrequency;
        joint->dampingRatio = kSpringDamping;
    }
    springJoint.Reset(joint);
}

bool Drag::Held(Vec2& screen, int& finger) const {
    if (!forTouchScreen) {
        if (!Input::GetMouseButton(1)) return false;
        screen = Input::mousePosition();
        finger = -1;
        return true;
    }
    for (const Pointer& p : Input::pointers())
        if (p.phase != PointerPhase::Ended && p.phase != PointerPhase::Canceled) {
            screen = p.position;
            finger = p.id;
            return true;
        }
    return false;
}

void Drag::OnUpdate() {
    Camera* cam = GetComponent<Camera>();
    Vec2 screen;
    int finger = -1;
    if (!cam || !Held(screen, finger)) {
        if (dragging || movingTransform || hitObject) Release();
        return;
    }
    // the finger on the play field (z = 0)
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    // A ray parallel to the field never meets it, and the next line would divide by zero. With the
    // origin at z = -10 and a direction z of 1, the distance comes out as 10.
    if (ray.direction.z == 0) return;
    Vec3 on = ray.GetPoint(-ray.origin.z / ray.direction.z);
    Vec2 p{on.x, on.y};
    if (dragger) dragger->transform().SetPosition({p.x, p.y, -1});
    Collider2D* hit = Physics2D::OverlapPoint(p, layerMask);
    // Keeps the first object touched until Release, so a tack goes on following even when the
    // finger outruns its collider.
    if (!hitObject && hit) hitObject.Reset(&hit->gameObject());
    if (dragging) return;
    if (!movingTransform && hit && CanBePulled(hit->gameObject()) && hit->attachedRigidbody()) {
        PickUp(*hit, p, finger);
    } else if (hitObject && hitObject->CompareTag("tack")) {
        hitObject->transform().SetPosition({p.x, p.y, -1});
        // Only the first frame of the move takes the finger from the cars; movingTransform is
        // still false then.
        if (!movingTransform)
            for (Car* car : FindObjectsOfType<Car>()) car->LetGo(finger);
        movingTransform = true;
    }
}

void Drag::PickUp(Collider2D& hit, Vec2 point, int finger) {
    Rigidbody2D* body = hit.attachedRigidbody();
    SpringJoint2D* joint = springJoint.get();
    if (!joint || !body) return;
    joint->anchor = {0, 0};
    // The grabbed point in the body's own space, so the body hangs from where it was touched and
    // not from its centre.
    Vec3 local = body->transform().InverseTransformPoint({point.x, point.y, 0});
    joint->connectedAnchor = {local.x, local.y};
    joint->connectedBody.Reset(body);
    body->SetIsKinematic(false);
    body->WakeUp();
    connectedRB.Reset(body);
    dragging = true;
    // the finger holds the candy now, not the steering
    for (Car* car : FindObjectsOfType<Car>()) car->LetGo(finger);
}

void Drag::Release() {
    if (SpringJoint2D* joint = springJoint.get()) joint->connectedBody.Reset();
    // A candy stays dynamic after the release and moves on under physics; other bodies are frozen
    // again.
    if (Rigidbody2D* body = connectedRB.get(); body && !body->gameObject().CompareTag("candy")) {
        body->SetIsKinematic(true);  // a kinematic body keeps its speed: stop it where it was left
        body->SetVelocity({0, 0});
        body->SetAngularVelocity(0);
    }
    connectedRB.Reset();
    dragging = movingTransform = false;
    hitObject.Reset();
}

TT_REGISTER_COMPONENT(MyRope) {
    t.Field("lineRend", &MyRope::lineRend);
    t.Field("chains", &MyRope::chains);
    t.Field("width", &MyRope::width);
    t.Field("active", &MyRope::active);
    t.Field("order", &MyRope::order);
}

TT_REGISTER_COMPONENT(Drag) {
    t.Field("forTouchScreen", &Drag::forTouchScreen);
    t.Field("dragger", &Drag::dragger);
    t.Field("layerMask", &Drag::layerMask);
    t.Field("springJoint", &Drag::springJoint);
    t.Field("connectedRB", &Drag::connectedRB);
    t.Field("dragging", &Drag::dragging);
    t.Field("hitObject", &Drag::hitObject);
    t.Field("movingTransform", &Drag::movingTransform);
}

}  // namespace tt
