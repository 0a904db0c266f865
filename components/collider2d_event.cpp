/*
 * Attaches relays to objects on demand, passes visibility changes to their handlers, and switches
 * a target object with the visibility of a range. Both Get methods reuse a relay already present,
 * so callers share it, and return null for a missing or dead object. A range settles its target in
 * OnStart, and its later visibility callbacks act on that.
 */
#include "components/collider2d_event.h"

#include "platform/host/host.h"
#include "platform/render/render.h"
#include "platform/data/registry.h"

namespace tt {

Collider2DEvent* Collider2DEvent::Get(GameObject* go) {
    if (!go || !go->alive()) return nullptr;
    if (auto* relay = go->GetComponent<Collider2DEvent>()) return relay;
    return go->AddComponent<Collider2DEvent>();
}

TT_REGISTER_COMPONENT(Collider2DEvent) {}

VisibleEvent* VisibleEvent::Get(GameObject* go) {
    if (!go || !go->alive()) return nullptr;
    if (auto* relay = go->GetComponent<VisibleEvent>()) return relay;
    return go->AddComponent<VisibleEvent>();
}

void VisibleEvent::OnUpdate() {
    // once the game is quitting, scenery going away must not wake anything up
    if (Host::quitRequested()) SetEnabled(false);
}

void VisibleEvent::OnBecameVisible() {
    if (!Host::quitRequested()) Run(Event_BecameVisible);
}
void VisibleEvent::OnBecameInvisible() {
    if (!Host::quitRequested()) Run(Event_BecameInvisible);
}

void VisibleEvent::Run(const std::vector<std::function<void()>>& list) {
    size_t n = list.size();
    // Handlers added during the run wait for the next one, and the second bound covers a list that
    // shrinks meanwhile.
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        auto handler = list[i];
        if (handler) handler();
    }
}

TT_REGISTER_COMPONENT(VisibleEvent) {}

void VisibleRange::OnStart() {
    GameObject& self = gameObject();
    m_StartName = self.name();
    if (!VisibleRoot) VisibleRoot = GameObject::Create("Visible Root");
    // Read before SetParent below, after which the parent would be the shared root.
    m_target = _Target ? _Target : Ref<GameObject>(self.parent());
    self.SetParent(VisibleRoot.get(), true);
    auto* r = GetComponent<Renderer>();
    // Without a renderer the range counts as invisible, so its target starts switched off.
    bool visible = r && r->isVisible();
    if (!visible && m_target) m_target->SetActive(false);
    Rename(visible);
}

void VisibleRange::OnBecameVisible() {
    if (m_target) m_target->SetActive(true);
    Rename(true);
}

void VisibleRange::OnBecameInvisible() {
    if (m_target) m_target->SetActive(false);
    Rename(false);
}

void VisibleRange::Rename(bool visible) {
    // Built from the starting name, so prefixes never pile up.
    gameObject().SetName((visible ? kVisiblePrefix : kInvisiblePrefix) + m_StartName);
}

TT_REGISTER_COMPONENT(VisibleRange) { t.Field("_Target", &VisibleRange::_Target); }

}  // namespace tt
