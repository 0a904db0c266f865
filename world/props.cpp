/*
 * Runs roadside props, which mainly react when the truck touches them or enters their zone; neon
 * lamps and the pool run on timers, and the balloon answers a press. A typical prop waits for a
 * trigger or collision, guards against repeats with a flag or by switching a collider off, and
 * leaves the rest to delayed calls or a sequence. Two chains cross types: a broken pot spawns a
 * candy group and starts its MoveStart, and the bubble machine fires spawners, whose bubbles pop
 * on a timer or on contact.
 */
#include "world/props.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/tween.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "world/world_pieces.h"

namespace tt {

namespace {
void MultPlay(const std::string& clip, float volume = 1) {
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clip, volume, 1);
}

// The cheer clips are numbered from 1 to count, so each name is the prefix plus its number.
// Without an audio manager the answer is false, and the caller goes on to cheer.
bool DriverAlreadyCheering() {
    MgrAudio* audio = App::MgrAudio();
    for (int i = 1; i <= clips::m_aha.count; ++i)
        if (audio && audio->IsPlaying(clips::m_aha.prefix + std::to_string(i))) return true;
    return false;
}

// Velocity is cleared only when the body turns kinematic, so leftover speed cannot carry on into
// the held state. Going back to dynamic leaves the velocity alone.
void SetBodyKinematic(GameObject& o, bool kinematic) {
    if (Rigidbody2D* body = o.GetComponent<Rigidbody2D>()) {
        body->SetIsKinematic(kinematic);
        if (kinematic) body->SetVelocity({0, 0});
    }
}

// A hop of the drawn child while its object flies: up with a slowing rise, down with a speeding fall.
void Hop(GameObject& sprite, float up, float down) {
    // The fall is delayed by exactly the length of the rise, so the two moves follow one another.
    // With 5 up and 5 down the child is back at its starting height after 1.2 s, the same time
    // MoveStart gives the candy's slide.
    Tween::MoveBy(sprite, {0, up, 0}, {.time = 0.6f, .easeType = "easeOutQuad"});
    Tween::MoveBy(sprite, {0, -down, 0}, {.time = 0.6f, .delay = 0.6f, .easeType = "easeInCubic"});
}

// Equal bounds pass, so {2, 2} is a valid way to ask for a fixed value; {3, 2} is reported.
void RequireRange(Vec2 range, const char* field, std::vector<DataFault>& out) {
    if (range.x > range.y) out.push_back({field, "lower bound above the upper one"});
}
}  // namespace

// ------------------------------------------------------------------------------------------ pot

void Pot::Check(const Pot& p, std::vector<DataFault>& out) {
    if (!p.candy) out.push_back({"candy", "not set"});
    else if (!p.candy->root().GetComponent<CandyMove>()) out.push_back({"candy", "the template has no CandyMove"});
    for (const Ref<GameObject>& shard : p.potDebris)
        if (!shard) out.push_back({"potDebris", "a shard is not set"});
}

void Pot::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    anim.Reset(GetComponent<Animator>());
    // Shards are dereferenced without a null test because Check reports an unset one and OnStart
    // has already returned on bad data. Until the pot breaks they are held still and act only as
    // triggers, so they push nothing.
    for (const Ref<GameObject>& shard : potDebris) {
        SetBodyKinematic(*shard, true);
        for (Collider2D* c : shard->GetComponents<Collider2D>()) c->SetTrigger(true);
    }
    // The handler is stored with the event, outside the pot, so it holds a Ref and looks the pot
    // up again on every hit instead of keeping a bare pointer.
    Ref<Pot> self(this);
    Collider2DEvent::Get(&gameObject())->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        Pot* p = self.get();
        if (!p || !c.gameObject || !c.gameObject->CompareTag(kPlayerTag)) return;
        if (Animator* a = p->anim.get()) a->SetEnabled(true);
        // Only the first hit spills the candy. Later hits still play the hit sound, but broken
        // keeps a second candy group from being spawned.
        if (!p->broken) p->StartSequence("CandyShow", p->CandyShow());
        p->broken = true;
        MultPlay(clips::pottery_hit);
    });
}

// Counted from the hit, the pot gives way at 0.2 s, the candy sets off at 2.2 s, and the shards
// fade during the following second and are then destroyed.
Sequence Pot::CandyShow() {
    co_await Wait(0.2f);
    MultPlay(clips::pottery_breaking);
    Ref<GameObject> group(Instantiate(*candy));
    if (group) {
        group->transform().SetPosition(transform().position());
        group->transform().SetRotation(transform().rotation());
    }
    // the pot is in pieces now: nothing of it stands in the truck's way
    SetColliders(&gameObject(), false);
    // The shards now become real debris: dynamic, and solid instead of triggers. Vehicles are
    // excluded collider by collider, so the pieces can come to rest on the ground without blocking
    // the truck.
    for (const Ref<GameObject>& shard : potDebris) {
        if (!shard) continue;
        SetBodyKinematic(*shard, false);
        for (Collider2D* c : shard->GetComponents<Collider2D>()) {
            c->SetTrigger(false);
            IgnoreVehicles(*c);
        }
    }
    co_await Wait(2);
    // The candy group may have gone during the two-second wait, so the Ref is tested again. The
    // sequence is started on the group's own CandyMove, not on the pot.
    if (CandyMove* move = group ? group->GetComponent<CandyMove>() : nullptr)
        move->StartSequence("MoveStart", move->MoveStart());
    for (const Ref<GameObject>& shard : potDebris) {
        if (!shard) continue;
        FadeTo(*shard, 1, 0);
        Destroy(shard.get(), 1);
    }
}

// Called by name from an animation event, registered at the end of the file. The shard colliders
// are gathered first and then paired with the pot's own colliders and with those of the wheels: 5
// shard colliders and 4 wheel colliders make 20 wheel pairs, plus 5 for each collider of the pot.
void Pot::IgnoresCrapCarCollision() {
    std::vector<Collider2D*> shards;
    for (const Ref<GameObject>& shard : potDebris)
        if (shard)
            for (Collider2D* c : shard->GetComponents<Collider2D>()) shards.push_back(c);
    for (Collider2D* own : gameObject().GetComponents<Collider2D>())
        for (Collider2D* s : shards) Physics2D::IgnoreCollision(own, s);
    for (GameObject* wheel : FindGameObjectsWithTag(kWheelTag))
        for (Collider2D* w : wheel->GetComponents<Collider2D>())
            for (Collider2D* s : shards) Physics2D::IgnoreCollision(w, s);
}

// ------------------------------------------------------------------------------------------ candies

void CandyMove::Check(const CandyMove& c, std::vector<DataFault>& out) {
    // Sprites are matched to candies by index, so spare sprites are harmless while 2 sprites for 3
    // candies is a fault. MoveStart still copes with a short list by skipping the hop.
    if (c.candySprite.size() < c.candy.size())
        out.push_back({"candySprite", std::to_string(c.candySprite.size()) + " sprites for " +
                                          std::to_string(c.candy.size()) + " candies"});
}

void CandyMove::OnStart() {
    // candies spill over the road: they never trip the truck
    for (const Ref<GameObject>& piece : candy)
        if (piece)
            for (Collider2D* c : piece->GetComponents<Collider2D>()) IgnoreVehicles(*c);
}

// Candies set off 0.1 s apart and slide for 1.2 s. With 5 of them, the last leaves at 0.4 s and
// lands at 1.6 s; the collecting sounds start at 1.5 s, and the pieces are hidden one by one from
// 2.2 s.
Sequence CandyMove::MoveStart() {
    // Whatever the data put in targetObject is replaced here. If there is no goods position, the
    // candies stay where they are, but the hop, the sounds and the hiding still run.
    targetObject.Reset(GoodsPosition());
    for (size_t i = 0; i < candy.size(); ++i) {
        if (GameObject* piece = candy[i].get()) {
            // Physics has to let go before the tweens start: with its collider on or its body
            // dynamic, a piece could be pushed off the path being animated.
            SetColliders(piece, false);
            SetBodyKinematic(*piece, true);
            if (targetObject) {
                // Parenting comes before the slide because the tweens work in local space: local
                // zero is then the target itself, and a candy keeps heading for it even while the
                // truck drives on.
                piece->SetParent(targetObject.get(), true);
                TurnLocalTo(*piece, 0.1f, {0, 0, 0});
                SlideLocal(*piece, 1.2f, {0, 0, 0});
            }
            // a candy without its drawn child skips the hop
            if (GameObject* sprite = i < candySprite.size() ? candySprite[i].get() : nullptr) Hop(*sprite, 5, 5);
        }
        co_await Wait(0.1f);
    }
    if (!DriverAlreadyCheering()) DriverHappy(*this);
    co_await Wait(1);
    for (size_t i = 0; i < candy.size(); ++i) {
        // One sound is played per list entry, including an unset one, so the count follows the
        // size of the list rather than the pieces found.
        MultPlay(clips::item_collect_1);
        co_await Wait(0.1f);
    }
    co_await Wait(0.2f);
    for (const Ref<GameObject>& piece : candy) {
        if (piece) piece->SetActive(false);
        co_await Wait(0.1f);
    }
}

// ------------------------------------------------------------------------------------------ treasure, star

void Treasure::OnStart() {
    for (const Ref<GameObject>& gem : m_Treasure)
        if (!gem) LogWarning("Treasure '" + gameObject().Path() + "', field 'm_Treasure': a gem is not set");
}

void Treasure::OnTriggerEnter2D(Collider2D& other) {
    Collider2D* own = GetComponent<Collider2D>();
    // The collider's enabled state doubles as the opened flag. A second body of the same truck
    // arriving later finds it off and is turned away.
    if (!VehicleOf(other) || !own || !own->enabled()) return;
    own->SetEnabled(false);  // the chest opens once
    DriverHappy(*this);
    if (glitter) glitter->SetActive(true);
    PlayClip(clips::chime_shine.Pick());
    for (const Ref<GameObject>& gem : m_Treasure) {
        if (!gem) continue;
        if (auto* pulse = gem->GetComponent<TweenScale>()) pulse->SetEnabled(true);
        // The gems' colliders are switched on by the opening, after the chest's own collider has
        // gone off.
        SetColliders(gem.get(), true);
    }
}

void Star::OnTriggerEnter2D(Collider2D& other) {
    if (m_taken || !VehicleOf(other)) return;
    // The star stays active for another second while its animation plays, so the flag is what
    // stops a second body from restarting the animation and the sound.
    m_taken = true;
    if (Animator* a = GetComponent<Animator>()) a->Play("Star_2 Animation", -1, 0);
    App::MgrTool()->YieldMethod(1, gameObject(), [this] { gameObject().SetActive(false); });
    MultPlay(clips::coin_magic);
}

// ------------------------------------------------------------------------------------------ rocket

void Rocket::OnStart() { _spriteRenderer.Reset(GetComponent<SpriteRenderer>()); }

// Switching off the sprite and the collider makes the rocket both invisible and unusable.
// SpritShow brings both back after 5 s, so the same rocket can boost again.
void Rocket::OnTriggerEnter2D(Collider2D& other) {
    Car* car = VehicleOf(other);  // the two-body trucks carry their Car above the collider
    Collider2D* own = GetComponent<Collider2D>();
    if (!car || !own || !own->enabled()) return;
    car->Sprint(speedUp);
    if (SpriteRenderer* s = _spriteRenderer.get()) s->SetEnabled(false);
    own->SetEnabled(false);
    CallLater("SpritShow", 5, [this] { SpritShow(); });
    // The car is kept as a Ref across the 0.2 s delay and tested when the call runs, because it
    // may have been removed by then.
    CallLater("FireShow", 0.2f, [this, ref = Ref<Car>(car)] { if (Car* c = ref.get()) FireShow(*c); });
    DriverHappy(*this);
    PlayClip(clips::gas_release, false, 1, 1.5f);
}

void Rocket::SpritShow() {
    if (SpriteRenderer* s = _spriteRenderer.get()) s->SetEnabled(true);
    SetColliders(&gameObject(), true);
}

// The flame is one scene object: put on the boosted truck's tail, it rides along.
void Rocket::FireShow(Car& car) {
    GameObject* fire = Find("FireAccelerator");
    Animator* anim = fire ? fire->GetComponent<Animator>() : nullptr;
    if (!anim) {
        // The flag is static, so it is shared by all rockets: the missing flame is logged once,
        // not at every boost.
        static bool warned = false;
        if (!warned) LogWarning("Rocket '" + gameObject().Path() + "': no object 'FireAccelerator' with an Animator; the boost has no flame");
        warned = true;
        return;
    }
    Rigidbody2D* chassis = car.chassis();
    Collider2D* hull = chassis ? chassis->gameObject().GetComponent<Collider2D>() : nullptr;
    // The flame is placed only when it is not yet a child of this chassis; on a repeated boost it
    // keeps its place and just replays. The tail is taken to be the hull's left edge at
    // mid-height: bounds from (2, 1) to (6, 3) put the flame at (2, 2), with its own z kept.
    if (hull && fire->parent() != &chassis->gameObject()) {
        Bounds2D b = hull->bounds();
        Vec3 p = fire->transform().position();
        fire->transform().SetPosition({b.min.x, b.center().y, p.z});
        fire->transform().SetEulerAngles({0, 0, 0});
        fire->SetParent(&chassis->gameObject(), true);
    }
    _FireAnim.Reset(anim);
    anim->SetEnabled(true);
    anim->Play("FireAccelerator Animation", -1, 0);
}

// ------------------------------------------------------------------------------------------ lighthouse

void Lighthouse::Check(const Lighthouse& l, std::vector<DataFault>& out) {
    RequireObject(l.m_Trigger, "m_Trigger", out);
    RequireObject(l.light, "light", out);
    RequireComponent<Animator>(l.light, "light", "Animator", out);
    RequireComponent<SpriteRenderer>(l.light, "light", "SpriteRenderer", out);
    if (!l.doorSprite) out.push_back({"doorSprite", "not set"});
    if (!l.brightDoor) out.push_back({"brightDoor", "not set"});
}

void Lighthouse::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    lightAnim.Reset(light->GetComponent<Animator>());
    // The dark pictures are read from the scene before LightClose runs, because LightClose writes
    // them back to the lamp and the door. With the order reversed, both would get whatever the
    // fields held before.
    darkLight = light->GetComponent<SpriteRenderer>()->sprite;
    darkDoor = doorSprite->sprite;
    LightClose();
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](Lighthouse& l, Collider2D& other) {
        Car* car = VehicleOf(other);
        // The light follows the answer from m_inside, not the raw trigger events. Enter and Exit
        // must go through the same object with the same collider and car, or the two would no
        // longer match.
        if (car && l.m_inside.Enter(other, *car)) l.LightOpen();
    });
    OnZone(this, m_Trigger.get(), ZoneEvent::Exit, [](Lighthouse& l, Collider2D& other) {
        Car* car = VehicleOf(other);
        if (car && l.m_inside.Exit(other, *car)) l.LightClose();
    });
}

void Lighthouse::LightOpen() {
    PlayClip(clips::big_lights);
    if (Animator* a = lightAnim.get()) a->SetEnabled(true);
    if (SpriteRenderer* door = doorSprite.get()) door->sprite = brightDoor;
    if (fireworks) fireworks->SetActive(true);
}

void Lighthouse::LightClose() {
    // With the animator off, the dark sprite set on the next line stays; a running animation could
    // draw over it.
    if (Animator* a = lightAnim.get()) a->SetEnabled(false);
    if (auto* lamp = light ? light->GetComponent<SpriteRenderer>() : nullptr) lamp->sprite = darkLight;
    if (SpriteRenderer* door = doorSprite.get()) door->sprite = darkDoor;
    if (fireworks) fireworks->SetActive(false);
}

// ------------------------------------------------------------------------------------------ falling rock

void CrushedStonesEffect::Check(const CrushedStonesEffect& c, std::vector<DataFault>& out) {
    RequireObject(c.m_Trigger, "m_Trigger", out);
    RequireObject(c.go, "go", out);
    if (!c.gameObject().GetComponent<Rigidbody2D>()) out.push_back({"go", "the rock has no Rigidbody2D"});
    for (const Ref<GameObject>& s : c.stone) {
        if (!s) out.push_back({"stone", "a stone is not set"});
        else if (!s->GetComponent<Rigidbody2D>() || !s->GetComponent<PolygonCollider2D>())
            out.push_back({"stone", "'" + s->name() + "' needs a Rigidbody2D and a PolygonCollider2D"});
    }
}

// Two zones drive the rock: a vehicle in m_Trigger lets it fall, and its own trigger then bursts
// it on the player or the terrain. Until the burst, the stones are kept kinematic with their
// colliders off.
void CrushedStonesEffect::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    SetBodyKinematic(gameObject(), true);
    for (const Ref<GameObject>& s : stone) {
        SetBodyKinematic(*s, true);
        auto* c = s->GetComponent<PolygonCollider2D>();
        c->SetEnabled(false);
        // The wheels are looked up once, here, so they must already be in the scene for the stones
        // to ignore them.
        for (GameObject* wheel : FindGameObjectsWithTag(kWheelTag))
            for (Collider2D* w : wheel->GetComponents<Collider2D>()) Physics2D::IgnoreCollision(w, c);
    }
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](CrushedStonesEffect& r, Collider2D& other) {
        if (!VehicleOf(other)) return;
        SetBodyKinematic(r.gameObject(), false);  // it falls
        // Deactivating the zone makes the release a single event; nothing further can enter it.
        r.m_Trigger->SetActive(false);
    });
    OnZone(this, &gameObject(), ZoneEvent::Enter, [](CrushedStonesEffect& r, Collider2D& other) {
        GameObject& o = other.gameObject();
        if (o.CompareTag(kPlayerTag) || o.CompareTag("Terrain")) r.Burst();
    });
}

void CrushedStonesEffect::Burst() {
    // The rock can touch the player and the terrain in quick succession, and only the first
    // contact may release the stones.
    if (m_burst) return;
    m_burst = true;
    MultPlay(clips::rock_hit, 0.6f);
    // The rock is frozen and loses its colliders before the stones get theirs, so the stones do
    // not collide with the body they break out of.
    SetBodyKinematic(gameObject(), true);
    SetColliders(&gameObject(), false);
    for (const Ref<GameObject>& s : stone) {
        if (!s) continue;
        SetBodyKinematic(*s, false);
        if (auto* c = s->GetComponent<PolygonCollider2D>()) c->SetEnabled(true);
    }
    StartSequence("DestoryTones", DestoryTones());
}

// After existTime the stones fade and shrink for 2 s. The wait of 1 s plus the destroy delay of 2
// s removes go one second after those tweens end: with existTime 4, they finish at 6 s and go is
// destroyed at 7 s.
Sequence CrushedStonesEffect::DestoryTones() {
    co_await Wait(existTime);
    for (const Ref<GameObject>& s : stone) {
        if (!s) continue;
        FadeTo(*s, 2, 0);
        ScaleLocal(*s, 2, {0, 0, 1});
    }
    co_await Wait(1);
    if (go) Destroy(go.get(), 2);
}

// ------------------------------------------------------------------------------------------ pipe, dandelion

void PipingSmoke::OnStart() { smokeAnim.Reset(GetComponent<Animator>()); }

void PipingSmoke::OnTriggerEnter2D(Collider2D& other) {
    Car* car = VehicleOf(other);
    if (!car || !m_inside.Enter(other, *car)) return;
    if (Animator* a = smokeAnim.get()) a->Play("PipingSmoke Animation", -1, 0);
    MultPlay(clips::release_air);
}

void PipingSmoke::OnTriggerExit2D(Collider2D& other) {
    // The result is not needed, but the call is: m_inside has to learn that the body left, or a
    // later visit could not be told from the current one.
    if (Car* car = VehicleOf(other)) m_inside.Exit(other, *car);
}

void Dandelion::OnStart() { anim.Reset(GetComponent<Animator>()); }

void Dandelion::OnTriggerEnter2D(Collider2D& other) {
    if (Animator* a = anim.get(); a && VehicleOf(other)) a->SetEnabled(true);
}

// ------------------------------------------------------------------------------------------ balloon

void ClickBallon::OnPress(bool pressed) {
    // Releases are ignored and only the first press counts, since the object remains in the scene
    // after it has faded.
    if (!pressed || press) return;
    press = true;
    MultPlay(clips::ballon_break);
    StartSequence("Burst", Burst());
}

// The picture changes 0.1 s after the press, holds for 0.1 s and fades over another 0.1 s, so the
// whole burst lasts about 0.3 s. Without a replacement sprite only the tint changes.
Sequence ClickBallon::Burst() {
    co_await Wait(0.1f);
    if (auto* s = GetComponent<SpriteRenderer>()) {
        if (balloon) s->sprite = balloon;
        s->color = color;
    }
    co_await Wait(0.1f);
    FadeTo(gameObject(), 0.1f, 0);
}

// ------------------------------------------------------------------------------------------ bubble machine

void POPMachine::Check(const POPMachine& m, std::vector<DataFault>& out) {
    RequireObject(m.playTrigger, "playTrigger", out);
    RequireComponent<Collider2D>(m.playTrigger, "playTrigger", "collider", out);
    if (m._popSpawn.empty()) out.push_back({"_popSpawn", "no spawners"});
}

void POPMachine::OnStart() {
    if (!DataIsUsable(*this)) return;
    OnZone(this, playTrigger.get(), ZoneEvent::Enter, [](POPMachine& m, Collider2D& other) {
        Collider2D* zone = m.playTrigger->GetComponent<Collider2D>();
        if (!VehicleOf(other) || !zone->enabled()) return;
        for (const Ref<POPspawn>& spawn : m._popSpawn)
            if (spawn) spawn->POPPlay();
        // The disabled collider is the machine's cooldown. It lasts 3 s, while a spawner runs for
        // 1.5 s, so one burst of bubbles is over before the next can be started.
        zone->SetEnabled(false);
        m.CallLater("TriggerShow", 3, [&m] { m.TriggerShow(); });
        DriverHappy(m);
    });
}

void POPMachine::TriggerShow() { SetColliders(playTrigger.get(), true); }

void POPspawn::Check(const POPspawn& s, std::vector<DataFault>& out) {
    if (!s.POP) out.push_back({"POP", "not set"});
    else if (!s.POP->root().GetComponent<POPAnimation>()) out.push_back({"POP", "the template has no POPAnimation"});
    if (s.gapTime <= 0) out.push_back({"gapTime", "must be more than 0"});
    RequireRange(s.POPSize, "POPSize", out);
    RequireRange(s.horizontalForce, "horizontalForce", out);
    RequireRange(s.verticalForce, "verticalForce", out);
}

// The first bubble comes at once, and more follow every gapTime until the repeat is cancelled at
// 1.5 s. A gapTime of 0.4 gives bubbles at 0, 0.4, 0.8 and 1.2 s, so four in all.
void POPspawn::POPPlay() {
    if (!DataIsUsable(*this)) return;
    CallRepeating("SpawnPop", 0, gapTime, [this] { SpawnPop(); });
    CallLater("StopSpawn", 1.5f, [this] { CancelCall("SpawnPop"); });
}

GameObject* POPspawn::SpawnPop() {
    GameObject* pop = Instantiate(*POP, &gameObject());
    if (!pop) return nullptr;
    pop->transform().SetPosition(transform().position());
    pop->transform().SetRotation(transform().rotation());
    // The lifetime has to be in place before the bubble's OnStart, which reads it once to schedule
    // the pop.
    if (auto* a = pop->GetComponent<POPAnimation>()) a->time = exitTime;
    // Sizes are given in tenths of the scale and forces are multiplied by ten: a drawn size of 8
    // gives scale 0.8, and a drawn force of 3 is applied as 30.
    size = Random::Range(POPSize.x, POPSize.y);
    pop->transform().SetLocalScale({0.1f * size, 0.1f * size, 1});
    if (Rigidbody2D* body = pop->GetComponent<Rigidbody2D>()) {
        body->drag = linearDrag;
        body->AddForce({10 * Random::Range(horizontalForce.x, horizontalForce.y),
                        10 * Random::Range(verticalForce.x, verticalForce.y)});
    }
    return pop;
}

void POPAnimation::OnStart() { CallLater("DrawAnimation", static_cast<float>(time), [this] { DrawAnimation(); }); }

// The timer and a touch both end here. The flag lets only the first one through, and cancelling
// the call drops a timer still pending after a touch. The colliders go off at once, while the
// object stays a second longer for its animation.
void POPAnimation::DrawAnimation() {
    if (m_popped) return;
    m_popped = true;
    CancelCall("DrawAnimation");
    if (Animator* a = GetComponent<Animator>()) a->SetEnabled(true);
    SetColliders(&gameObject(), false);
    Destroy(&gameObject(), 1);
}

void POPAnimation::OnTriggerEnter2D(Collider2D& other) {
    if (m_popped || !other.gameObject().CompareTag(kPlayerTag)) return;
    DrawAnimation();
    // The sound belongs to a touch only; a bubble that runs out of time pops silently.
    MultPlay(clips::big_bubble_pop);
}

// ------------------------------------------------------------------------------------------ bubbling pool

void Bubble::Check(const Bubble& b, std::vector<DataFault>& out) {
    if (b.bubbles.empty()) out.push_back({"bubbles", "empty: the pool has nothing to bubble"});
    for (const Ref<GameObject>& o : b.bubbles) RequireComponent<Animator>(o, "bubbles", "Animator", out);
}

void Bubble::OnStart() {
    if (!DataIsUsable(*this)) return;
    // The list is rebuilt from bubbles, dropping unset entries, so its indices need not match
    // those of bubbles.
    bubbleAnims.clear();
    for (const Ref<GameObject>& o : bubbles)
        if (o) bubbleAnims.emplace_back(o->GetComponent<Animator>());
    CallRepeating("Bubbling", 0, 0.1f, [this] {
        // The integer Range must leave out its upper bound for this index to be valid: with 4
        // animators it has to yield 0 to 3.
        num = Random::Range(0, static_cast<int>(bubbleAnims.size()));
        if (Animator* a = bubbleAnims[num].get()) a->Play("Bubble Animation", -1, 0);
    });
}

// ------------------------------------------------------------------------------------------ neon

void NeonLight::Check(const NeonLight& n, std::vector<DataFault>& out) {
    if (n.light.empty()) out.push_back({"light", "no lamps"});
    if (n.gapTime <= 0) out.push_back({"gapTime", "must be more than 0"});
    if (n.delayTime < 0) out.push_back({"delayTime", "must not be below 0"});
}

void NeonLight::OnStart() {
    if (!DataIsUsable(*this)) return;
    // The pattern is picked once, so changing _lightKind afterwards has no effect on the running
    // timer. Any kind not named here falls to the combined pattern.
    void (NeonLight::*tick)() = _lightKind == LightKind::Loop    ? &NeonLight::NeonLightLoopShow
                                : _lightKind == LightKind::Gap   ? &NeonLight::NeonLightGapShow
                                : _lightKind == LightKind::Total ? &NeonLight::NeonLightTotalShow
                                                                 : &NeonLight::NeonLightGapTotalShow;
    CallRepeating("Neon", delayTime, gapTime, [this, tick] { (this->*tick)(); });
}

// Shows the current lamp, then advances: 3 lamps light in the order 0, 1, 2, 0. If num starts
// beyond the last lamp, the first tick leaves them dark and num returns to 0.
void NeonLight::NeonLightLoopShow() {
    int n = static_cast<int>(light.size());
    for (int i = 0; i < n; ++i)
        if (light[i]) light[i]->SetActive(i == num);
    num = num + 1 < n ? num + 1 : 0;
}

void NeonLight::ShowGap() {
    // Lamps whose index has the same parity as num are lit: num 4 lights 0, 2 and 4, and num 5
    // lights 1 and 3.
    for (size_t i = 0; i < light.size(); ++i)
        if (light[i]) light[i]->SetActive(static_cast<int>(i % 2) == num % 2);
}

void NeonLight::ShowTotal() {
    for (const Ref<GameObject>& lamp : light)
        if (lamp) lamp->SetActive(num % 2 == 0);
}

void NeonLight::NeonLightGapShow() {
    // The count moves before the lamps are set, so starting from num 0 the first tick lights the
    // odd lamps.
    ++num;
    ShowGap();
}

void NeonLight::NeonLightTotalShow() {
    ++num;
    ShowTotal();
}

// One round takes 14 ticks: num 0 to 8 alternates the odd and even lamps, then 9 to 13 switches
// the whole strip off, on, off, on, off before num returns to 0.
void NeonLight::NeonLightGapTotalShow() {
    if (num < 9) ShowGap();
    else ShowTotal();
    num = num < 13 ? num + 1 : 0;
}

// ------------------------------------------------------------------------------------------ registry

TT_REGISTER_COMPONENT(Pot) {
    t.Field("anim", &Pot::anim);
    t.Field("potDebris", &Pot::potDebris);
    t.Field("candy", &Pot::candy);
    t.Field("broken", &Pot::broken);
    t.Check(&Pot::Check);
}

TT_REGISTER_COMPONENT(CandyMove) {
    t.Field("candy", &CandyMove::candy);
    t.Field("candySprite", &CandyMove::candySprite);
    t.Field("targetObject", &CandyMove::targetObject);
    t.Check(&CandyMove::Check);
}

TT_REGISTER_COMPONENT(Treasure) {
    t.Field("glitter", &Treasure::glitter);
    t.Field("m_Treasure", &Treasure::m_Treasure);
}

TT_REGISTER_COMPONENT(Star) {}

TT_REGISTER_COMPONENT(Rocket) {
    t.Field("_spriteRenderer", &Rocket::_spriteRenderer);
    t.Field("_FireAnim", &Rocket::_FireAnim);
    t.Field("speedUp", &Rocket::speedUp);
}

TT_REGISTER_COMPONENT(Lighthouse) {
    t.Field("m_Trigger", &Lighthouse::m_Trigger);
    t.Field("light", &Lighthouse::light);
    // The values loaded for lightAnim, darkLight and darkDoor do not last: OnStart overwrites them
    // with what it finds on the lamp and the door.
    t.Field("lightAnim", &Lighthouse::lightAnim);
    t.Field("darkLight", &Lighthouse::darkLight);
    t.Field("doorSprite", &Lighthouse::doorSprite);
    t.Field("darkDoor", &Lighthouse::darkDoor);
    t.Field("brightDoor", &Lighthouse::brightDoor);
    t.Field("fireworks", &Lighthouse::fireworks);
    t.Check(&Lighthouse::Check);
}

TT_REGISTER_COMPONENT(CrushedStonesEffect) {
    t.Field("go", &CrushedStonesEffect::go);
    t.Field("m_Trigger", &CrushedStonesEffect::m_Trigger);
    t.Field("existTime", &CrushedStonesEffect::existTime);
    t.Field("stone", &CrushedStonesEffect::stone);
    t.Check(&CrushedStonesEffect::Check);
}

TT_REGISTER_COMPONENT(PipingSmoke) { t.Field("smokeAnim", &PipingSmoke::smokeAnim); }
TT_REGISTER_COMPONENT(Dandelion) { t.Field("anim", &Dandelion::anim); }

TT_REGISTER_COMPONENT(ClickBallon) {
    t.Field("balloon", &ClickBallon::balloon);
    t.Field("color", &ClickBallon::color);
    t.Field("press", &ClickBallon::press);
}

TT_REGISTER_COMPONENT(POPMachine) {
    t.Field("playTrigger", &POPMachine::playTrigger);
    t.Field("_popSpawn", &POPMachine::_popSpawn);
    t.Check(&POPMachine::Check);
}

TT_REGISTER_COMPONENT(POPspawn) {
    t.Field("POP", &POPspawn::POP);
    t.Field("gapTime", &POPspawn::gapTime);
    t.Field("exitTime", &POPspawn::exitTime);
    t.Field("POPSize", &POPspawn::POPSize);
    t.Field("horizontalForce", &POPspawn::horizontalForce);
    t.Field("verticalForce", &POPspawn::verticalForce);
    t.Field("linearDrag", &POPspawn::linearDrag);
    t.Field("size", &POPspawn::size);
    t.Check(&POPspawn::Check);
}

TT_REGISTER_COMPONENT(POPAnimation) { t.Field("time", &POPAnimation::time); }

TT_REGISTER_COMPONENT(Bubble) {
    t.Field("bubbles", &Bubble::bubbles);
    t.Field("bubbleAnims", &Bubble::bubbleAnims);
    t.Field("num", &Bubble::num);
    t.Check(&Bubble::Check);
}

TT_REGISTER_COMPONENT(NeonLight) {
    t.Field("_lightKind", &NeonLight::_lightKind);
    t.Field("delayTime", &NeonLight::delayTime);
    t.Field("gapTime", &NeonLight::gapTime);
    // Because num can be set in the data, it chooses the starting phase: two gap strips with the
    // same timing, one starting at 0 and the other at 1, light opposite lamps.
    t.Field("num", &NeonLight::num);
    t.Field("light", &NeonLight::light);
    t.Check(&NeonLight::Check);
}

// The constant exists for its initializer, which registers the method before any animation can
// call it. The text is the name that the animation event must use, so renaming the method means
// keeping this string or changing the event too.
static const bool kPotEvents = AnimationEvents::Register<Pot>("IgnoresCrapCarCollision", &Pot::IgnoresCrapCarCollision);

}  // namespace tt
