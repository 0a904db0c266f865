/*
 * Walks the active objects from every root once, collecting the bodies to check and the ground
 * beneath them, then tests each body in turn. The ground must be complete before the first test,
 * because a body can come earlier in the walk than the terrain it stands on. Per body the tests
 * run from non-finite numbers to tilt to height, and the first fault found ends the check with its
 * message.
 */
#include "app/vehicle_sanity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/physics/physics2d.h"
#include "platform/render/terrain.h"

namespace tt {
namespace {

// The ground as far as a falling body is concerned.
struct Ground {
    std::vector<std::vector<Vec2>> tops;  // the open paths' tops, in the world
    float floor = std::numeric_limits<float>::infinity();  // nothing stands lower than this
};

// The lowest top of the ground straight below or above x, if any path reaches over x.
bool TopAt(const Ground& g, float x, float& top) {
    // Without a path over x this stays false and top is left as the caller set it.
    bool found = false;
    for (const auto& path : g.tops)
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Vec2 a = path[i], b = path[i + 1];
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
            // A vertical segment has no width to divide by, so its first point's height is taken.
            float t = b.x == a.x ? 0 : (x - a.x) / (b.x - a.x);
            float y = a.y + (b.y - a.y) * t;
            // Where paths overlap the lower one counts: with tops at 5 and 1 over the same x the
            // result is 1, so a body driving beneath the upper path is not reported.
            top = found ? std::min(top, y) : y;
            found = true;
        }
    return found;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string Describe(GameObject& body, const std::string& what) {
    GameObject* root = &body;
    while (root->parent()) root = root->parent();
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << "body '" << body.name() << "'";
    if (root != &body) s << " of '" << root->name() << "'";
    s << " " << what << " at " << Time::time() << " s";
    return s.str();
}

}  // namespace

std::string CheckVehicleSanity() {
    std::vector<GameObject*> bodies;
    Ground ground;
    bool groundFound = false;
    std::vector<GameObject*> stack;
    for (GameObject* root : AllRootObjects()) {
        stack.assign(1, root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping here also drops the whole subtree, since children are pushed only further
            // down.
            if (!o->activeSelf()) continue;
            if (o->CompareTag("Player") && o->GetComponent<Rigidbody2D>()) bodies.push_back(o);
            if (auto* terrain = o->GetComponent<PathTerrain>(); terrain && terrain->enabled() && !terrain->points.empty()) {
                std::vector<Vec2> top;
                for (Vec2 p : terrain->points) {
                    Vec3 w = o->transform().TransformPoint({p.x, p.y, 0});
                    top.push_back({w.x, w.y});
                    ground.floor = std::min(ground.floor, w.y);
                }
                // A closed path adds to the floor only; its outline has an underside too, so it
                // gives no single top.
                if (!terrain->closed) ground.tops.push_back(std::move(top));
                groundFound = true;
            } else if (o->CompareTag("Terrain")) {
                for (auto* c : o->GetComponents<Collider2D>())
                    if (c->enabled() && !c->isTrigger) {
                        ground.floor = std::min(ground.floor, c->bounds().min.y);
                        groundFound = true;
                    }
            }
            for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->GetChild(i));
        }
    }
    for (GameObject* o : bodies) {
        Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
        Vec3 p3 = o->transform().position();
        Vec2 p{p3.x, p3.y};
        Vec2 v = rb->velocity();
        // This has to come first: comparisons with NaN are false, so the tests below would let
        // such a body pass.
        if (!Finite(p) || !Finite(v) || !std::isfinite(rb->angularVelocity())) {
            std::ostringstream s;
            s << "has a position (" << p.x << ", " << p.y << ") or velocity (" << v.x << ", " << v.y << ", "
              << rb->angularVelocity() << "°/s) that is not a number";
            return Describe(*o, s.str());
        }
        float a = WrapAngle(o->transform().eulerAngles().z);
        // Folds a turn to either side into 0..180: 350 becomes 10, and 190 becomes 170.
        float tilt = a > 180 ? 360 - a : a;
        if (tilt > kMostTilt) {
            std::ostringstream s;
            s.setf(std::ios::fixed);
            s.precision(1);
            s << "tipped " << tilt << "° from upright";
            return Describe(*o, s.str());
        }
        // With no ground the floor is still infinity, and every body would count as fallen.
        if (!groundFound) continue;
        float top = 0;
        bool over = TopAt(ground, p.x, top);
        // Beyond the ends of all open paths the lowest ground point stands in. With ground at 2
        // and a margin of 1.5, a body fails once it is under 0.5.
        float below = over ? top : ground.floor;
        if (p.y < below - kFallMargin || p.y < ground.floor - kFallMargin) {
            std::ostringstream s;
            s.setf(std::ios::fixed);
            s.precision(2);
            s << "fell below the ground: at (" << p.x << ", " << p.y << "), the ground at " << below;
            return Describe(*o, s.str());
        }
    }
    return {};
}

}  // namespace tt
