/*
 * Draws a chain of linked bodies as one line and sends two blobs along it. OnStart sets up the
 * line and derives paths, the inner links in reverse order, which Freeze and ParasiticMove both
 * work on. OnLateUpdate makes the line follow the links, while ParasiticMove holds them still as
 * long as the blobs need a fixed route.
 */
#include "repair/hose.h"

#include "platform/anim/tween.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/ui_tween.h"

namespace tt {

void Hose::OnStart() {
    const std::string at = "Hose on '" + gameObject().Path() + "'";
    if (chains.size() < 3) LogWarning(at + ", field 'chains': " + std::to_string(chains.size()) +
                                      " links; a hose needs at least 3 for its blobs to run");
    if (gapTime < 0.2f) {
        LogWarning(at + ", field 'gapTime': " + std::to_string(gapTime) + " is under 0.2 s; 0.2 is used");
        // ParasiticMove waits for gapTime - 0.2 after the first blob has shrunk, which must not be
        // negative.
        gapTime = 0.2f;
    }
    lineRend.Reset(GetComponent<LineRenderer>());
    if (lineRend) {
        lineRend->sortingOrder = order;
        lineRend->startWidth = lineRend->endWidth = width;
        lineRend->useWorldSpace = true;
        lineRend->SetPositionCount(static_cast<int>(chains.size()));
    }
    paths.clear();
    // Leaves out both ends: five links give 3, 2, 1. The cast to int keeps an empty chain from
    // wrapping round to a huge index.
    for (int i = static_cast<int>(chains.size()) - 2; i >= 1; --i) paths.push_back(chains[i]);
}

void Hose::OnLateUpdate() {
    if (!lineRend) return;
    for (size_t i = 0; i < chains.size(); ++i)
        if (chains[i]) lineRend->SetPosition(static_cast<int>(i), chains[i]->transform().position());
}

void Hose::Freeze(bool frozen) {
    for (const Ref<GameObject>& link : paths)
        if (link)
            if (auto* body = link->GetComponent<Rigidbody2D>()) {
                body->SetBodyType(frozen ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
                body->SetConstraints(frozen ? RigidbodyConstraints2D::FreezeAll : RigidbodyConstraints2D::None);
                if (frozen) {
                    // Without this a link could carry its old swing into the moment it is
                    // released.
                    body->SetVelocity({});
                    body->SetAngularVelocity(0);
                }
            }
}

Sequence Hose::ParasiticMove() {
    if (paths.empty()) co_return;
    // The route is read once, so the links must stop first or the hose would swing away from its
    // blobs.
    Freeze(true);
    std::vector<Vec3> route;
    for (const Ref<GameObject>& link : paths)
        if (link) route.push_back(link->transform().position());
    TweenArgs pass;
    pass.time = 1;
    pass.loopType = LoopMode::Loop;
    pass.easeType = Ease::Linear;
    auto run = [&](const Ref<GameObject>& blob) {
        if (!blob) return;
        // The previous run left the blob shrunk to nothing.
        blob->transform().SetLocalScale({1, 1, 1});
        Tween::MoveAlongPath(*blob, route, pass);
    };
    run(parasitic_1);
    co_await Wait(gapTime);
    run(parasitic_2);
    co_await Wait(moveTime);
    // Each blob runs for gapTime + moveTime before it shrinks. With 0.3 and 2, the first shrinks
    // at 2.3 s and the second at 2.6 s.
    if (parasitic_1) TweenScale::Begin(*parasitic_1, 0.2f, {0, 0, 0});
    co_await Wait(0.2f);
    // The path tween loops without end, so it has to be stopped by hand.
    if (parasitic_1) Tween::Stop(*parasitic_1);
    co_await Wait(gapTime - 0.2f);
    if (parasitic_2) TweenScale::Begin(*parasitic_2, 0.2f, {0, 0, 0});
    Freeze(false);
    co_await Wait(0.2f);
    if (parasitic_2) Tween::Stop(*parasitic_2);
}

TT_REGISTER_COMPONENT(Hose) {
    t.Field("chains", &Hose::chains);
    t.Field("width", &Hose::width);
    t.Field("order", &Hose::order);
    t.Field("parasitic_1", &Hose::parasitic_1);
    t.Field("parasitic_2", &Hose::parasitic_2);
    t.Field("gapTime", &Hose::gapTime);
    t.Field("moveTime", &Hose::moveTime);
}

}  // namespace tt
