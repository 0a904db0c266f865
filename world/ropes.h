#pragma once
// Rope pieces of the maps: MyRope draws a line through a chain of linked bodies; Drag, on the main
// camera, lets a finger pull "candy" and "tack" bodies about on a spring, or move a bodiless "tack"
// straight to the finger. A finger that picks something up no longer drives the truck.
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"
#include "platform/render/line_renderer.h"

namespace tt {

class MyRope : public Component {
    TT_COMPONENT(MyRope)
 public:
    Ref<LineRenderer> lineRend;
    std::vector<Ref<GameObject>> chains;  // the links, in order along the rope
    float width = 0.3f;
    bool active = false;
    int order = 40;

    void OnStart() override;
    void OnUpdate() override;
    void RopeCreat();
};

class Drag : public Component {
    TT_COMPONENT(Drag)
 public:
    bool forTouchScreen = true;  // read the pointers (touch and mouse alike); else the secondary button
    Ref<GameObject> dragger;
    int layerMask = Physics2D::kAllLayers;
    Ref<SpringJoint2D> springJoint;
    Ref<Rigidbody2D> connectedRB;
    bool dragging = false;
    Ref<GameObject> hitObject;
    bool movingTransform = false;

    void OnStart() override;
    void OnUpdate() override;

 private:
    bool Held(Vec2& screen, int& finger) const;
    void PickUp(Collider2D& hit, Vec2 point, int finger);
    void Release();
};

}  // namespace tt
