#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "app/play_script.h"
#include "app/watchdog.h"
#include "core/app.h"
#include "core/mgr_level.h"
#include "driving/car.h"
#include "driving/cars_and_maps.h"
#include "driving/dinosaur_control.h"
#include "driving/pull_car_process.h"
#include "driving/relief_car_work.h"
#include "driving/scene_prepare_manage.h"
#include "driving/scrap_car.h"
#include "driving/terminal_station.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"

namespace tt {

using Run = AutoplayOptions::Run;

// ============================================================================ the phases and limits

const std::vector<AutoplayPhase>& AutoplayPhases(Run run) {
    // seconds each phase may take from the one before: about twice what a plain run needs
    static const std::vector<AutoplayPhase> relief = {
        {"map", 30},           // truck and map chosen, the map is up
        {"taken_over", 150},   // driven to the wreck: the game drives on by itself
        {"stopped", 40},       // stopped beside the wreck
        {"hint", 10},          // the camera is over the wreck and the hint shows
        {"tapped", 10},        // the wreck pressed
        {"handed_back", 40},   // the machine has loaded it: the child drives again
        {"at_station", 90},    // towed to the maintenance station, which takes the truck in
        {"end", 20},           // on the way to the repair shop
    };
    static const std::vector<AutoplayPhase> newCar = {
        {"map", 10},
        {"taken_over", 150},  // the finish takes the car over
        {"stopped", 10},      // braked under the bunting
        {"display", 10},      // the stars are shown
        {"end", 20},          // back on the truck choice
    };
    return run == Run::NewCar ? newCar : relief;
}

namespace {

// ============================================================================ command line

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool ParseSeconds(const char* s, float& out) {
    char* end = nullptr;
    out = std::strtof(s, &end);
    return end && end != s && *end == 0 && std::isfinite(out) && out >= 0 && out <= 86400;
}

}  // namespace

AutoplayArg ParseAutoplayArg(int argc, char** argv, int& i, AutoplayOptions& o, std::string& problem) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
        if (i + 1 >= argc) {
            problem = a + " needs " + what;
            return nullptr;
        }
        return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--autoplay") {
        if (!(v = value("relief or newcar"))) return AutoplayArg::Bad;
        std::string kind = v;
        if (kind == "relief") o.run = Run::Relief;
        else if (kind == "newcar") o.run = Run::NewCar;
        else {
            problem = "--autoplay '" + kind + "' is no kind of run: relief, newcar";
            return AutoplayArg::Bad;
        }
    } else if (a == "--map") {
        if (!(v = value("a map scene"))) return AutoplayArg::Bad;
        o.map = v;
    } else if (a == "--wreck") {
        if (!(v = value("0 or 1"))) return AutoplayArg::Bad;
        std::string w = v;
        if (w != "0" && w != "1") {
            problem = "--wreck '" + w + "' is not a wreck of a map: 0, 1";
            return AutoplayArg::Bad;
        }
        o.wreck = w == "1" ? 1 : 0;
    } else if (a == "--fidget") {
        o.fidget = true;
    } else if (a == "--report") {
        if (!(v = value("a FILE"))) return AutoplayArg::Bad;
        o.reportFile = v;
    } else if (a == "--shots") {
        if (!(v = value("a folder"))) return AutoplayArg::Bad;
        o.shotsDir = v;
    } else if (a == "--phase-limit") {
        if (!(v = value("PHASE=SECONDS"))) return AutoplayArg::Bad;
        std::string s = v;
        size_t eq = s.find('=');
        float seconds = 0;
        if (eq == std::string::npos || !ParseSeconds(s.c_str() + eq + 1, seconds)) {
            problem = "--phase-limit '" + s + "' is not PHASE=SECONDS (seconds from 0 to 86400)";
            return AutoplayArg::Bad;
        }
        o.phaseLimits.emplace_back(s.substr(0, eq), seconds);
    } else if (a == "--back-key-at") {
        if (!(v = value("SECONDS")) || !ParseSeconds(v, o.backKeyAt)) {
            if (v) problem = "--back-key-at needs seconds from 0 to 86400, not '" + std::string(v) + "'";
            return AutoplayArg::Bad;
        }
    } else {
        return AutoplayArg::NotMine;
    }
    return AutoplayArg::Taken;
}

std::string CheckAutoplayOptions(const AutoplayOptions& o) {
    const CarsAndMaps& table = CarsAndMaps::Get();
    std::vector<std::string> trucks, maps;
    for (const auto& t : table.reliefCars) trucks.push_back(t.name);
    for (const auto& m : table.maps) maps.push_back(m.scene);
    bool autoplayOnly = !o.map.empty() || o.fidget || !o.reportFile.empty() || !o.shotsDir.empty() ||
                        !o.phaseLimits.empty() || o.backKeyAt >= 0;
    if (o.run == Run::None)
        return autoplayOnly ? "--map, --wreck, --fidget, --report, --shots, --phase-limit and --back-key-at go with "
                              "--autoplay relief|newcar"
                            : "";
    if (o.map.empty()) return "--autoplay needs --map, one of: " + Joined(maps);
    if (!table.FindMap(o.map)) return "--map '" + o.map + "' is none of the maps: " + Joined(maps);
    if (o.run == Run::Relief) {
        if (o.truck.empty()) return "--autoplay relief needs --car, one of the trucks: " + Joined(trucks);
        if (!table.FindReliefCar(o.truck)) return "--car '" + o.truck + "' is none of the trucks: " + Joined(trucks);
    } else if (!o.truck.empty()) {
        return "--autoplay newcar takes no --car: the map places its own new car";
    }
    std::vector<std::string> phases;
    for (const auto& p : AutoplayPhases(o.run)) phases.push_back(p.name);
    for (const auto& [name, seconds] : o.phaseLimits)
        if (std::find(phases.begin(), phases.end(), name) == phases.end())
            return "--phase-limit '" + name + "' is no phase of this run: " + Joined(phases);
    return "";
}

std::string PrepareAutoplay(const AutoplayOptions& o) {
    Random::Seed(o.seed);
    if (o.run == Run::Relief) {
        // the map counts its relief runs and takes wreck (count + 1) % 2: a returning player's counter,
        // even for wreck 1, odd for wreck 0 (the seed picks how often the child has played before)
        int before = 2 * static_cast<int>(o.seed % 3) + (o.wreck == 0 ? 1 : 0);
        if (before == 0) Settings::DeleteKey(o.map);
        else Settings::SetInt(o.map, before);
        return "selectcar";
    }
    // as the repair shop leaves it: the map to go back to and a rebuilt car's name (the map places
    // its own; a fresh process places the map's first one)
    const CarsAndMaps& table = CarsAndMaps::Get();
    Settings::SetString("CarName", table.newCars.empty() ? "NewJeep" : table.newCars.front());
    Settings::SetString("Scene", o.map);
    return o.map;
}

namespace {

// ============================================================================ fingers

struct TouchNote {
    float time;
    int finger;
    char phase;  // 'd' down, 'm' moved, 'u' up, 'k' back key down, 'r' back key up
    Vec2 at;
    std::string under;
};

// The bot's hands: fingers that go down, move and come up inside the screen, never more than two,
// never up in the frame they went down; and the back key. Every touch is noted for the report.
class Hands {
 public:
    explicit Hands(const float* now) : m_now(now) {}

    bool down(int f) const { return m_down[f]; }
    Vec2 at(int f) const { return m_at[f]; }

    void Down(int f, Vec2 p) {
        if (m_down[f]) Up(f);
        if (m_down[f]) return;  // it went down this frame: it comes up next frame first
        p = Inside(p);
        m_down[f] = true;
        m_at[f] = p;
        m_downFrame[f] = m_frame;
        ++m_touches;
        Note(f, 'd', p);
        Input::InjectPointer(f, PointerPhase::Began, p);
    }
    void Move(int f, Vec2 p) {
        if (!m_down[f]) return;
        p = Inside(p);
        m_at[f] = p;
        Input::InjectPointer(f, PointerPhase::Moved, p);
    }
    void Up(int f) {
        if (!m_down[f] || m_downFrame[f] == m_frame) return;
        m_down[f] = false;
        Note(f, 'u', m_at[f]);
        Input::InjectPointer(f, PointerPhase::Ended, m_at[f]);
    }
    void UpAll() {
        for (int f = 0; f < 2; ++f) Up(f);
    }
    void BackKey(bool down) {
        Note(-1, down ? 'k' : 'r', {});
        Input::InjectKey(Key::Escape, down);
    }
    void NextFrame() { ++m_frame; }

    int touches() const { return m_touches; }
    const std::vector<TouchNote>& notes() const { return m_notes; }

 private:
    static Vec2 Inside(Vec2 p) {
        Vec2 s = Host::ScreenSize();
        return {std::clamp(p.x, 1.0f, s.x - 1), std::clamp(p.y, 1.0f, s.y - 1)};
    }
    void Note(int f, char phase, Vec2 p) {
        std::string under = "-";
        if (phase == 'd' || phase == 'u')
            if (GameObject* o = UI::ObjectUnder(p)) under = o->name();
        m_notes.push_back({*m_now, f, phase, p, under});
    }

    const float* m_now;
    bool m_down[2] = {false, false};
    Vec2 m_at[2];
    long m_downFrame[2] = {-1, -1};
    long m_frame = 0;
    int m_touches = 0;
    std::vector<TouchNote> m_notes;
};

// ============================================================================ what a child sees

// Where things stand on the screen, as the main camera shows them.
class Sight {
 public:
    static Vec2 Screen() { return Host::ScreenSize(); }

    static std::optional<Vec2> OnScreen(const GameObject* o, float margin = 0) {
        Camera* cam = Camera::main();
        if (!o || !cam) return std::nullopt;
        Vec3 s = cam->WorldToScreenPoint(o->transform().position());
        Vec2 size = Screen();
        if (s.z <= 0 || s.x < -margin || s.y < -margin || s.x > size.x + margin || s.y > size.y + margin)
            return std::nullopt;
        return Vec2{s.x, s.y};
    }
    static std::optional<Vec2> ScreenPointOf(const GameObject* o) {
        Camera* cam = Camera::main();
        if (!o || !cam) return std::nullopt;
        Vec3 s = cam->WorldToScreenPoint(o->transform().position());
        return Vec2{s.x, s.y};
    }

    // The map's player vehicle and the wreck: the scene's set-up names them.
    static ScenePrepareManage* Map() {
        GameObject* go = Find("ScenePrepareManage");
        return go ? go->GetComponent<ScenePrepareManage>() : nullptr;
    }
    static GameObject* Vehicle() {
        ScenePrepareManage* m = Map();
        return m ? m->playerTarget.get() : nullptr;
    }
    // The part of the vehicle that moves with it (an articulated truck's root stays where it was put).
    static GameObject* VehicleMark() {
        GameObject* v = Vehicle();
        if (!v) return nullptr;
        if (GameObject* head = v->FindChild("HeadBody")) return head;
        return v;
    }
    static GameObject* Wreck() {
        ScenePrepareManage* m = Map();
        return m ? m->scrapTarget.get() : nullptr;
    }
    // What of the wreck a finger can press: its parts with a collider.
    static std::vector<GameObject*> WreckParts() {
        std::vector<GameObject*> out;
        GameObject* w = Wreck();
        if (!w) return out;
        for (Collider2D* c : w->GetComponentsInChildren<Collider2D>()) out.push_back(&c->gameObject());
        return out;
    }
    // The tapping hand over the wreck, grown into view.
    static bool HintShows() {
        GameObject* hint = Find("FingerTipClick");
        if (!hint || !hint->activeInHierarchy()) return false;
        return hint->transform().lossyScale().x > 0.5f && OnScreen(hint).has_value();
    }
    // ...and done growing: its size has held for a moment.
    static float HintSize() {
        GameObject* hint = Find("FingerTipClick");
        return hint && hint->activeInHierarchy() ? hint->transform().lossyScale().x : 0;
    }
    // The finish's panel, grown into view.
    static bool VictoryShows() {
        TerminalStation* t = FindObjectOfType<TerminalStation>();
        GameObject* panel = t ? t->victoryUI.get() : nullptr;
        return panel && panel->activeInHierarchy() && panel->transform().lossyScale().x > 0.5f;
    }
    static bool DialogShows() {
        GameObject* d = Find("ConfirmView");
        return d && d->activeInHierarchy();
    }
};

// ============================================================================ the watcher

struct PhaseTime {
    std::string name;
    float limit = 0;
    float at = -1;  // session time reached; -1 not yet
};

// Checks the run as it goes and times its phases. It reads whatever it needs (the game's flags too):
// it only decides whether the run went right, never what the bot does.
class Watcher {
 public:
    Watcher(const AutoplayOptions& o, const float* now) : m_o(o), m_now(now) {
        for (const auto& p : AutoplayPhases(o.run)) {
            float limit = p.limit;
            for (const auto& [name, seconds] : o.phaseLimits)
                if (name == p.name) limit = seconds;
            m_phases.push_back({p.name, limit, -1});
        }
        m_listener = AddLogListener([this](LogLevel level, const std::string& line) { OnLog(level, line); });
    }
    ~Watcher() { RemoveLogListener(m_listener); }

    bool failed() const { return !m_failure.empty(); }
    bool ended() const { return m_phases.back().at >= 0; }
    const std::string& failure() const { return m_failure; }
    const std::string& failingPhase() const { return m_failingPhase; }
    const std::vector<PhaseTime>& phases() const { return m_phases; }
    // The phase the run waits for now.
    std::string awaited() const {
        for (const auto& p : m_phases)
            if (p.at < 0) return p.name;
        return "-";
    }
    bool Reached(const std::string& name) const {
        for (const auto& p : m_phases)
            if (p.name == name) return p.at >= 0;
        return false;
    }
    // A phase reached for the first time this frame (for the screenshots), or empty.
    std::string TakeNewPhase() {
        std::string out = m_newPhase;
        m_newPhase.clear();
        return out;
    }

    void AfterFrame() {
        if (failed() || ended()) return;
        std::string scene = SceneManager::ActiveSceneName();
        bool onMap = scene == m_o.map;
        if (scene == "Loading") m_sawLoading = true;
        if (onMap) WatchMap();
        if (m_o.run == Run::Relief) ReliefPhases(scene, onMap);
        else NewCarPhases(scene, onMap);
        CheckLimit();
    }

    // The bot gave up (or the game quit): the run ends unreached.
    void Fail(const std::string& why) {
        if (failed()) return;
        m_failingPhase = awaited();
        m_failure = why;
    }
    void FailUnreached(const std::string& why) { Fail(why + "; " + Where()); }

    // --- what the report gives
    std::string wreckShown = "-";
    std::string carShown = "-";
    int wreckTaps = 0;
    float maxTilt = 0;
    float cameraJumpX = 0, cameraJumpZ = 0;
    std::map<std::string, float> partSwings;
    float carrierDistance = -1;
    float lowestTowClearance = 1e9f;
    std::vector<std::string> warnings, errors;

 private:
    void OnLog(LogLevel level, const std::string& line) {
        if (level == LogLevel::Warning) {
            warnings.push_back(line);
            // the towing code's fall-backs: it carried on, but the machine did not do its work
            for (const char* fallBack : {"has not caught the wreck", "met no wreck", "carries no machine"})
                if (line.find(fallBack) != std::string::npos) Fail("towing fall-back: " + line);
        } else if (level == LogLevel::Error) {
            // once the truck is in the station and the loader has left the map, the relief run has done
            // its part: what the repair shop logs while it opens is the shop's own (its scenarios and
            // monkey runs check it), and a shop that cannot be loaded at all ends the run there too
            if (m_o.run == Run::Relief && Reached("at_station") && m_sawLoading) {
                if (line.rfind("scene 'repair' could not be loaded", 0) == 0) m_repairMissing = true;
                warnings.push_back("(in the repair shop) " + line);
                return;
            }
            errors.push_back(line);
            Fail("error logged: " + line);
        }
    }

    float PhaseAt(const std::string& name) const {
        for (const auto& p : m_phases)
            if (p.name == name) return p.at;
        return -1;
    }
    void Mark(const std::string& name) {
        for (auto& p : m_phases) {
            if (p.name != name || p.at >= 0) continue;
            p.at = *m_now;
            m_newPhase = name;
        }
    }
    float Since() const {
        float last = 0;
        for (const auto& p : m_phases)
            if (p.at >= 0) last = p.at;
        return last;
    }
    void CheckLimit() {
        if (failed() || ended()) return;
        for (const auto& p : m_phases) {
            if (p.at >= 0) continue;
            if (*m_now - Since() > p.limit) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "phase '%s' not reached within %.1f s (at %.1f s)", p.name.c_str(),
                              p.limit, *m_now);
                FailUnreached(buf);
            }
            return;
        }
    }

    std::string Where() const {
        char buf[160];
        std::string out = "scene '" + SceneManager::ActiveSceneName() + "'";
        if (GameObject* v = Sight::VehicleMark()) {
            Vec3 p = v->transform().position();
            std::snprintf(buf, sizeof buf, ", vehicle at (%.1f, %.1f)", p.x, p.y);
            out += buf;
        }
        if (ScrapCar* s = Sight::Wreck() ? Sight::Wreck()->GetComponent<ScrapCar>() : nullptr; s && s->sCarBody) {
            Vec3 p = s->sCarBody->transform().position();
            std::snprintf(buf, sizeof buf, ", wreck at (%.1f, %.1f)", p.x, p.y);
            out += buf;
        }
        return out;
    }

    Car* TheCar() const {
        GameObject* v = Sight::Vehicle();
        return v ? v->GetComponent<Car>() : nullptr;
    }

    // What holds whatever the phase: tilt, camera steps, the machine's swings, work started once.
    void WatchMap() {
        Car* car = TheCar();
        ScenePrepareManage* map = Sight::Map();
        if (map && wreckShown == "-" && map->scrapTarget) {
            wreckShown = Codec<ScenePrepareManage::ScrapCarStyle>::Text(map->_scrapCarStyle) + " (" +
                         std::to_string(ScenePrepareManage::pairIndex) + ")";
            if (m_o.run == Run::Relief && ScenePrepareManage::pairIndex != m_o.wreck)
                Fail("wreck " + std::to_string(m_o.wreck) + " asked for, " + wreckShown + " appeared");
        }
        if (map && carShown == "-" && map->playerTarget) carShown = map->playerTarget->name();
        if (car && car->carBody) {
            float a = WrapAngle(car->carBody->transform().eulerAngles().z);
            maxTilt = std::max(maxTilt, a > 180 ? 360 - a : a);
        }
        if (Camera* cam = Camera::main()) {
            Vec3 p = cam->transform().position();
            if (m_camera.get() == cam) {
                cameraJumpX = std::max(cameraJumpX, std::fabs(p.x - m_cameraAt.x));
                cameraJumpZ = std::max(cameraJumpZ, std::fabs(p.z - m_cameraAt.z));
                if (std::fabs(p.x - m_cameraAt.x) > kCameraJump || std::fabs(p.z - m_cameraAt.z) > kCameraJump) {
                    char buf[128];
                    std::snprintf(buf, sizeof buf, "camera jump of (%.2f, %.2f) in one frame", p.x - m_cameraAt.x,
                                  p.z - m_cameraAt.z);
                    FailUnreached(buf);
                }
            }
            m_camera.Reset(cam);
            m_cameraAt = p;
        }
        WatchMachine();
        // the game stands still while the back key's dialog asks
        if (GameObject* v = Sight::VehicleMark(); v && Sight::DialogShows()) {
            // (from its second frame: the dialog stops the game in the frame after it appears)
            float x = v->transform().position().x;
            if (!m_dialogSeen) m_dialogSeen = true;
            else if (m_dialogX < -1e8f) m_dialogX = x;
            else if (std::fabs(x - m_dialogX) > kStillUnderDialog) FailUnreached("the truck moved under the dialog");
        } else {
            m_dialogSeen = false;
            m_dialogX = -1e9f;
        }
        if (DinosaurControl* dino = DinosaurControl::_instance.get()) {
            Animator* anim = dino->gameObject().GetComponent<Animator>();
            bool working = anim && anim->GetBool("isWork");
            if (working && !m_working && ++m_workStarts > 1) Fail("the work started a second time");
            m_working = working;
        }
    }

    void WatchMachine() {
        GameObject* v = Sight::Vehicle();
        ReliefCarWork* work = v ? v->GetComponent<ReliefCarWork>() : nullptr;
        if (!work) return;
        if (m_rest.empty()) {
            const TypeInfo* type = ComponentRegistry::Find(work->TypeName());
            for (const FieldInfo* f : type ? type->AllFields() : std::vector<const FieldInfo*>{}) {
                if (!f->object) continue;
                GameObject* part = f->object(*work);
                if (!part || part == v) continue;
                m_rest.push_back({f->name, Ref<GameObject>(part), part->transform().localEulerAngles().z});
            }
        }
        for (auto& [name, part, rest] : m_rest) {
            if (!part) continue;
            float swing = std::fabs(ShortTurn(rest, part->transform().localEulerAngles().z));
            partSwings[name] = std::max(partSwings[name], swing);
        }
    }

    void ReliefPhases(const std::string& scene, bool onMap) {
        if (onMap && Sight::Vehicle()) Mark("map");
        if (!Reached("map")) return;
        Car* car = TheCar();
        PullCarProcess* pull = FindObjectOfType<PullCarProcess>();
        if (onMap && car) {
            auto state = car->_controlState;
            if (!Reached("taken_over") && state == Car::ControlState::SystemControl) Mark("taken_over");
            if (Reached("taken_over") && !Reached("stopped") && state == Car::ControlState::LoseControl) Mark("stopped");
            if (pull && pull->pressable()) Mark("hint");
            if (pull && pull->onPress) Mark("tapped");
            if (pull && pull->handedBack() && state == Car::ControlState::PlayerControl) Mark("handed_back");
            if (Reached("handed_back") && !Reached("at_station")) WatchTow();
            if (Reached("handed_back") && !Reached("at_station") && state == Car::ControlState::SystemControl) {
                Mark("at_station");
                CheckWreckAtStation();
            }
        }
        if (Reached("at_station") && (scene == "repair" || m_repairMissing)) Mark("end");
        if (!onMap && !Reached("end") && scene != "Loading" && m_sawMap) FailUnreached("the map was left early");
        if (onMap) m_sawMap = true;
    }

    void NewCarPhases(const std::string& scene, bool onMap) {
        if (onMap && Sight::Vehicle()) Mark("map");
        if (onMap) m_sawMap = true;
        Car* car = TheCar();
        TerminalStation* finish = FindObjectOfType<TerminalStation>();
        if (onMap && car) {
            auto state = car->_controlState;
            if (!Reached("taken_over") && state == Car::ControlState::SystemControl) Mark("taken_over");
            if (Reached("taken_over") && state == Car::ControlState::LoseControl) Mark("stopped");
            if (Reached("stopped") && finish && finish->starsShown >= 3) Mark("display");
            if (Reached("stopped") && car->carBody) {
                // out of the child's hands for good: no control, and once its brake has held it, the
                // car stays where it stopped
                float x = car->carBody->transform().position().x;
                if (state != Car::ControlState::LoseControl)
                    FailUnreached("the finish car is drivable again during the victory display");
                if (m_stopX < -1e8f && *m_now - PhaseAt("stopped") > kBrakeSlide) m_stopX = x;
                if (m_stopX > -1e8f && std::fabs(x - m_stopX) > kStillAtFinish)
                    FailUnreached("the finish car moved during the victory display");
            }
        }
        if (Reached("display") && scene == "selectcar") Mark("end");
        if (!onMap && m_sawMap && !Reached("end") && scene != "Loading") FailUnreached("the map was left early");
    }

    // While towing: both in view, and how low the wreck hangs.
    void WatchTow() {
        ScrapCar* scrap = Sight::Wreck() ? Sight::Wreck()->GetComponent<ScrapCar>() : nullptr;
        GameObject* body = scrap ? scrap->sCarBody.get() : nullptr;
        if (!Sight::OnScreen(Sight::VehicleMark())) FailUnreached("the truck out of view while towing");
        if (!body) {
            FailUnreached("the wreck is gone while towing");
            return;
        }
        if (!Sight::OnScreen(body)) FailUnreached("the wreck out of view while towing");
        Collider2D* c = body->GetComponent<Collider2D>();
        if (!c) return;
        Bounds2D b = c->bounds();
        // the ground below it: the first solid thing that is neither the wreck nor the truck
        GameObject* truck = Sight::Vehicle();
        bool triggers = Physics2D::queriesHitTriggers;
        Physics2D::queriesHitTriggers = false;
        Vec2 from{b.center().x, b.min.y};
        for (int i = 0; i < 8; ++i) {
            RaycastHit2D hit = Physics2D::Raycast(from, {0, -1}, 30);
            if (!hit) break;
            GameObject* o = &hit.collider->gameObject();
            bool ours = false;
            for (GameObject* p = o; p; p = p->parent()) ours = ours || p == truck || p == Sight::Wreck();
            if (!ours) {
                lowestTowClearance = std::min(lowestTowClearance, b.min.y - hit.point.y);
                break;
            }
            from = {from.x, hit.point.y - 0.01f};
        }
        Physics2D::queriesHitTriggers = triggers;
    }

    void CheckWreckAtStation() {
        ScrapCar* scrap = Sight::Wreck() ? Sight::Wreck()->GetComponent<ScrapCar>() : nullptr;
        GameObject* body = scrap ? scrap->sCarBody.get() : nullptr;
        GameObject* truck = Sight::Vehicle();
        if (!body || !truck || !scrap->held()) {
            FailUnreached("the wreck is not with the truck at the station");
            return;
        }
        GameObject* carrier = body->parent();
        bool onTruck = false;
        for (GameObject* p = carrier; p; p = p->parent()) onTruck = onTruck || p == truck;
        Vec3 a = body->transform().position();
        Vec3 c = carrier ? carrier->transform().position() : a;
        carrierDistance = std::hypot(a.x - c.x, a.y - c.y);
        Vec3 t = Sight::VehicleMark()->transform().position();
        if (!onTruck || std::fabs(a.x - t.x) > kWreckReach)
            FailUnreached("the wreck is not with the truck at the station");
    }

    // A camera that moves further than this in one frame (units, across or in depth) has jumped: the
    // fastest glide and the fastest drive move it a fraction of that.
    static constexpr float kCameraJump = 1.0f;
    // How far from the truck a carried wreck may be (units): a machine's longest reach.
    static constexpr float kWreckReach = 15.0f;
    // How far a braked car may still move at the finish (units), once its slide is over (seconds).
    static constexpr float kStillAtFinish = 0.3f;
    static constexpr float kBrakeSlide = 1.0f;
    static constexpr float kStillUnderDialog = 0.05f;

    const AutoplayOptions& m_o;
    const float* m_now;
    int m_listener = 0;
    std::vector<PhaseTime> m_phases;
    std::string m_failure, m_failingPhase, m_newPhase;
    bool m_sawLoading = false, m_sawMap = false, m_repairMissing = false;
    bool m_working = false, m_dialogSeen = false;
    int m_workStarts = 0;
    Ref<Camera> m_camera;
    Vec3 m_cameraAt;
    std::vector<std::tuple<std::string, Ref<GameObject>, float>> m_rest;
    float m_stopX = -1e9f, m_dialogX = -1e9f;
};

// ============================================================================ the bot

// What a child taps when the truck stands and waits at something on the map (a bridge to lift, a gate
// to open): the object's name and where on it to tap. The maps' waiting places add their rows here.
struct WaitTap {
    const char* object;
};
const std::vector<WaitTap>& WaitTaps() {
    static const std::vector<WaitTap> taps = {};
    return taps;
}

// The child. Each frame it looks (Sight) and moves its fingers (Hands); nothing else.
class Bot {
 public:
    Bot(const AutoplayOptions& o, Hands& hands, Watcher& watcher, const float* now, float frameSeconds)
        : m_o(o), m_hands(hands), m_watcher(watcher), m_now(now), m_dt(frameSeconds), m_rng(o.seed) {
        if (const ReliefCarEntry* t = CarsAndMaps::Get().FindReliefCar(o.truck)) m_truck = *t;
        if (const MapEntry* m = CarsAndMaps::Get().FindMap(o.map)) m_mapButton = m->button;
        m_step = o.run == Run::Relief ? Step::PickTruck : Step::WaitMap;
    }

    // What it is doing, for the watchdog and the report of a failure.
    std::string doing() const { return m_doing; }
    bool gaveUp() const { return !m_giveUp.empty(); }
    const std::string& giveUp() const { return m_giveUp; }

    void Think() {
        m_hands.NextFrame();
        Look();
        if (m_o.backKeyAt >= 0 && !m_backKeyDone && *m_now >= m_o.backKeyAt) {
            // a test: the back key, and the dialog left open
            if (!m_hands.down(0) || Since(m_backKeyDown) > 0) {
                if (m_backKeyDown < 0) {
                    m_hands.UpAll();
                    m_hands.BackKey(true);
                    m_backKeyDown = *m_now;
                } else {
                    m_hands.BackKey(false);
                    m_backKeyDone = true;
                }
                return;
            }
        }
        if (m_tapUpPending) {
            m_hands.Up(m_tapFinger);
            if (!m_hands.down(m_tapFinger)) m_tapUpPending = false;
            return;
        }
        if (Sight::DialogShows()) {
            // a dialog in front: the child waits (or, fidgeting, says "stay" once)
            if (m_hands.down(0)) m_hands.Up(0);
            if (m_fidgetBack == 1) {
                m_hands.BackKey(false);
                m_fidgetBack = 2;
            } else if (m_fidgetBack == 2 && Since(m_fidgetBackAt) > 1.0f) {
                Tap("CloseButton");
                m_fidgetBack = 3;
            }
            m_doing = "waiting before the dialog";
            return;
        }
        switch (m_step) {
            case Step::PickTruck: PickTruck(); break;
            case Step::PickMap: PickMap(); break;
            case Step::WaitMap: WaitMap(); break;
            case Step::Drive: Drive(); break;
            case Step::BackUp: BackUp(); break;
            case Step::Probe: Probe(); break;
            case Step::Coast: Coast(); break;
            case Step::WaitHint: WaitHint(); break;
            case Step::WaitHandBack: WaitHandBack(); break;
            case Step::ToStation: ToStation(); break;
            case Step::Finish: Finish(); break;
            case Step::Done: m_hands.UpAll(); break;
        }
    }

 private:
    enum class Step { PickTruck, PickMap, WaitMap, Drive, BackUp, Probe, Coast, WaitHint, WaitHandBack, ToStation, Finish, Done };

    float Since(float t) const { return t < 0 ? 1e9f : *m_now - t; }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_rng) < percent; }
    void Go(Step s) {
        m_step = s;
        m_stepAt = *m_now;
    }

    // --- looking: where the vehicle is and how it moves, where it usually stands on the screen
    void Look() {
        std::string scene = SceneManager::ActiveSceneName();
        if (scene != m_scene) {
            m_scene = scene;
            m_sceneAt = *m_now;
        }
        GameObject* mark = scene == m_o.map ? Sight::VehicleMark() : nullptr;
        if (!mark) {
            m_track.clear();
            return;
        }
        Vec3 p = mark->transform().position();
        auto s = Sight::ScreenPointOf(mark);
        // where the camera looks from the vehicle, across (the same whatever the zoom)
        Camera* cam = Camera::main();
        float off = cam ? cam->transform().position().x - p.x : 0;
        m_track.push_back({*m_now, p.x, s ? *s : Vec2{}, off});
        while (m_track.size() > 1 && *m_now - m_track.front().t > 2.0f) m_track.pop_front();
        m_bestX = std::max(m_bestX, p.x);
        // the camera moves with the vehicle: its place on the screen holds while it drives
        if (Speed(0.3f) > 1 && ViewStill(0.3f, 0.05f)) m_usual = m_track.back().view;
    }
    float X() const { return m_track.empty() ? 0 : m_track.back().x; }
    // Average speed (units a second, right positive) over the last `seconds`.
    float Speed(float seconds) const {
        if (m_track.size() < 2) return 0;
        const Sample* from = &m_track.front();
        for (const Sample& s : m_track)
            if (m_track.back().t - s.t <= seconds) {
                from = &s;
                break;
            }
        float dt = m_track.back().t - from->t;
        return dt > 0 ? (m_track.back().x - from->x) / dt : 0;
    }
    bool ViewStill(float seconds, float units) const {
        if (m_track.empty() || m_track.back().t - m_track.front().t < seconds) return false;
        for (const Sample& s : m_track)
            if (m_track.back().t - s.t <= seconds && std::fabs(s.view - m_track.back().view) > units) return false;
        return true;
    }
    // The camera is with the vehicle: it looks at it as it does while driving, and stays so.
    bool CameraFollows() const {
        if (!m_usual || m_track.empty()) return false;
        return std::fabs(m_track.back().view - *m_usual) < kFollowUnits && ViewStill(0.25f, 0.03f);
    }
    // The camera went off across (a border may hold it up or down: only sideways counts).
    bool CameraLeft() const {
        if (!m_usual || m_track.empty()) return false;
        return std::fabs(m_track.back().view - *m_usual) > 3 * kFollowUnits;
    }

    // --- touching
    // A finger held right of the vehicle, clear of every button.
    void HoldRight() {
        if (m_hands.down(0)) return;
        Vec2 screen = Sight::Screen();
        float vx = m_track.empty() ? screen.x / 2 : m_track.back().screen.x;
        float x = std::min(screen.x * 0.95f, std::max(vx + screen.x * 0.3f, screen.x * 0.6f));
        for (float y : {0.45f, 0.3f, 0.6f, 0.15f}) {
            Vec2 p{x, screen.y * y};
            if (!UI::IsOverUI(p)) {
                m_hands.Down(0, p);
                m_heldAt = *m_now;
                m_heldFromX = X();
                return;
            }
        }
    }
    void HoldLeft() {
        if (m_hands.down(0)) return;
        Vec2 screen = Sight::Screen();
        for (float y : {0.45f, 0.3f, 0.6f}) {
            Vec2 p{screen.x * 0.05f, screen.y * y};
            if (!UI::IsOverUI(p)) {
                m_hands.Down(0, p);
                return;
            }
        }
    }
    void Lift() { m_hands.Up(0); }
    // A quick tap with the second finger (the first may be driving); its lift comes next frame.
    void TapAt(Vec2 p) {
        m_tapFinger = 1;
        m_hands.Down(1, p);
        m_tapUpPending = true;
    }
    void Tap(const std::string& target) {
        std::string why;
        if (auto p = PlayRunner::ResolvePoint({target}, why)) TapAt(*p);
    }
    // A point of the wreck that a finger reaches: where the object under it is one of its parts.
    std::optional<Vec2> WreckPoint() {
        std::vector<GameObject*> parts = Sight::WreckParts();
        std::vector<Vec2> points;
        for (GameObject* part : parts) {
            auto p = Sight::OnScreen(part);
            if (!p) continue;
            for (Vec2 d : {Vec2{0, 0}, Vec2{-30, 0}, Vec2{30, 0}, Vec2{0, 15}, Vec2{-60, 10}, Vec2{60, 10}})
                points.push_back(*p + d);
        }
        std::shuffle(points.begin(), points.end(), m_rng);
        for (Vec2 p : points) {
            GameObject* under = UI::ObjectUnder(p);
            if (under && std::find(parts.begin(), parts.end(), under) != parts.end()) return p;
        }
        return std::nullopt;
    }

    // --- steps
    void PickTruck() {
        m_doing = "choosing the truck";
        if (m_scene == "selectmap") return Go(Step::PickMap);
        if (m_scene != "selectcar") return;
        GameObject* truck = Find(m_truck.conveyorObject);
        auto p = Sight::ScreenPointOf(truck);
        if (!p) return;
        // it has come to a stop on the conveyor, and a finger there touches it
        bool still = m_lastPoint && std::hypot(p->x - m_lastPoint->x, p->y - m_lastPoint->y) < 0.5f;
        m_lastPoint = p;
        if (!still) m_stillSince = *m_now;
        GameObject* under = UI::ObjectUnder(*p);
        bool onTruck = false;
        for (GameObject* o = under; o; o = o->parent()) onTruck = onTruck || o == truck;
        if (Since(m_stillSince) > 0.5f && onTruck && Since(m_lastTap) > 3) {
            TapAt(*p);
            m_lastTap = *m_now;
        }
    }
    void PickMap() {
        m_doing = "choosing the map";
        if (m_scene != "selectmap") {
            if (m_scene != "selectcar") Go(Step::WaitMap);
            return;
        }
        if (Since(m_sceneAt) < 1.0f || Since(m_lastTap) < 3) return;
        GameObject* button = Find(m_mapButton);
        auto p = Sight::ScreenPointOf(button);
        std::string why;
        if (auto q = PlayRunner::ResolvePoint({m_mapButton}, why)) p = q;
        if (!p) return;
        GameObject* under = UI::ObjectUnder(*p);
        if (under != button) return;
        TapAt(*p);
        m_lastTap = *m_now;
    }
    void WaitMap() {
        m_doing = "waiting for the map";
        if (m_scene != m_o.map || !Sight::VehicleMark() || Since(m_sceneAt) < 1.0f) return;
        m_bestX = X();
        m_progressAt = *m_now;
        Go(Step::Drive);
    }

    void Drive() {
        m_doing = "driving right";
        if (m_o.run == Run::Relief && (Sight::HintShows() || CameraLeft())) {
            Lift();
            return Go(Step::WaitHint);
        }
        if (m_o.run == Run::NewCar && Sight::VictoryShows()) {
            Lift();
            return Go(Step::Finish);
        }
        if (Fidget()) return;
        Retouch();
        HoldRight();
        if (ProgressStalled()) return;
        // the game has taken the wheel: the truck slows though the finger is held; lift and see
        if (m_o.run == Run::Relief && Since(m_heldAt) > 2 && Since(m_stepAt) > 2 && Since(m_probeAt) > 3) {
            float now = Speed(0.3f);
            m_peak = std::max(m_peak * 0.999f, Speed(1.0f));
            if (m_peak > 3 && now > 1 && now < 0.65f * m_peak) {
                Lift();
                m_probeSpeed = -1;
                m_probeAt = *m_now;
                return Go(Step::Probe);
            }
        }
    }
    // Lifted: does it roll on by itself, at the same pace, without the finger?
    void Probe() {
        m_doing = "watching whether the truck rolls on by itself";
        if (Sight::HintShows() || CameraLeft()) return Go(Step::WaitHint);
        // the speed it settles to, then whether it holds it
        if (Since(m_stepAt) < 0.5f) return;
        if (m_probeSpeed < 0) {
            m_probeSpeed = Speed(0.25f);
            return;
        }
        if (Since(m_stepAt) < 1.0f) return;
        float now = Speed(0.25f);
        if (now > 1 && std::fabs(now - m_probeSpeed) < 0.25f) return Go(Step::Coast);
        m_peak = 0;
        Go(Step::Drive);
    }
    void Coast() {
        m_doing = "letting the truck roll on by itself";
        if (Sight::HintShows() || CameraLeft()) return Go(Step::WaitHint);
        float v = Speed(0.25f);
        if (Since(m_stepAt) < 0.1f) m_coastSpeed = v;
        bool stopped = std::fabs(Speed(0.5f)) < 0.1f;
        if (!stopped) m_coastStopAt = -1;
        else if (m_coastStopAt < 0) m_coastStopAt = *m_now;
        // it rolls at a pace of its own no longer (it was only coasting), or it stopped and nothing
        // more happens: drive again
        if ((!stopped && std::fabs(v - m_coastSpeed) > 0.5f) || (stopped && Since(m_coastStopAt) > 2.5f)) {
            m_peak = 0;
            m_progressAt = *m_now;
            Go(Step::Drive);
        }
    }
    void WaitHint() {
        m_doing = "waiting for the hint";
        Lift();
        float size = Sight::HintSize();
        if (std::fabs(size - m_hintSize) > 0.01f) m_hintGrewAt = *m_now;
        m_hintSize = size;
        if (Sight::HintShows() && Since(m_hintGrewAt) > 0.2f) {
            if (Since(m_lastTap) < 1) return;  // the last tap is still being answered
            if (auto p = WreckPoint()) {
                TapAt(*p);
                m_lastTap = *m_now;
                ++m_watcher.wreckTaps;
                if (m_o.fidget && Chance(40)) m_doubleTap = true;
                return Go(Step::WaitHandBack);
            }
            return;
        }
        // fidgeting: taps on the wreck before the hint is up
        if (m_o.fidget && Since(m_lastTap) > 1.5f && Chance(2))
            if (auto p = WreckPoint()) {
                TapAt(*p);
                m_lastTap = *m_now;
            }
    }
    void WaitHandBack() {
        m_doing = "waiting for the machine";
        if (m_doubleTap && Since(m_lastTap) > 0.1f) {
            m_doubleTap = false;
            if (auto p = WreckPoint()) TapAt(*p);
            return;
        }
        // the hint still up long after the tap: the tap did not reach the wreck; tap again
        if (Sight::HintShows() && Since(m_lastTap) > 1.5f) return Go(Step::WaitHint);
        if (m_o.fidget) {
            if (Since(m_lastTap) > 1 && Chance(1)) {
                if (auto p = WreckPoint()) TapAt(*p);
                else TapAt({Sight::Screen().x * 0.5f, Sight::Screen().y * 0.5f});
                return;
            }
            // a finger put down during the work and kept there through the hand-back
            if (!m_heldThrough && Since(m_stepAt) > 4) {
                m_heldThrough = true;
                HoldRight();
            }
        }
        if (Since(m_stepAt) > 1 && CameraFollows()) {
            Lift();
            m_progressAt = *m_now;
            m_bestX = X();
            return Go(Step::ToStation);
        }
    }
    void ToStation() {
        m_doing = "towing to the station";
        if (m_scene != m_o.map) {
            Lift();
            return Go(Step::Done);
        }
        // a held finger is not enough after the hand-back: when the truck does not answer, touch again
        Retouch();
        HoldRight();
        ProgressStalled();
    }
    void Finish() {
        m_doing = "watching the victory display";
        if (m_scene == "selectcar") return Go(Step::Done);
        // once, a finger held right: the car must stay where it stopped
        if (!m_heldAtFinish && Since(m_stepAt) > 0.5f) {
            m_heldAtFinish = true;
            HoldRight();
        } else if (m_heldAtFinish && Since(m_heldAt) > 1) {
            Lift();
        }
    }
    void BackUp() {
        m_doing = "backing up";
        if (Since(m_stepAt) < kBackUpSeconds) return HoldLeft();
        Lift();
        // let it come to rest before driving on: a touch against its rolling only brakes it
        if (std::fabs(Speed(0.25f)) > 0.5f && Since(m_stepAt) < kBackUpSeconds + 2) return;
        m_progressAt = *m_now;
        m_progressX = X();
        Go(m_backTo);
    }
    // Held, and the truck does not answer (it was braked, or did not hear the finger): touch again.
    void Retouch() {
        if (m_hands.down(0) && Since(m_heldAt) > 1 && std::fabs(X() - m_heldFromX) < 0.1f) Lift();
    }
    // No progress for a while with the finger held: lift, back up a moment, try again; then give up.
    bool ProgressStalled() {
        if (X() > m_progressX + kProgress) {
            m_progressX = X();
            m_progressAt = *m_now;
        }
        if (Since(m_progressAt) < kStuckSeconds) return false;
        // standing before something that waits for a tap: tap it, as shown, and give it time
        for (const WaitTap& w : WaitTaps()) {
            GameObject* o = Find(w.object);
            auto p = o && o->activeInHierarchy() ? Sight::OnScreen(o) : std::nullopt;
            if (!p || Since(m_waitTapAt) < kStuckSeconds) continue;
            TapAt(*p);
            m_waitTapAt = *m_now;
            m_progressAt = *m_now;
            return true;
        }
        if (++m_stuckTries > kStuckTries) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "stuck at x = %.1f", X());
            m_giveUp = buf;
            Lift();
            Go(Step::Done);
            return true;
        }
        Lift();
        m_backTo = m_step;
        m_progressX = X();
        Go(Step::BackUp);
        return true;
    }
    // A child's extra touches on the way (--fidget): Home once, the back key and "stay".
    // True when it took this frame.
    bool Fidget() {
        if (!m_o.fidget || Since(m_stepAt) < 3) return false;
        if (!m_homeTapped && X() > 30 && Chance(5)) {
            m_homeTapped = true;
            Tap("Home");
        } else if (m_fidgetBack == 0 && X() > 60 && Chance(5)) {
            m_fidgetBack = 1;
            Lift();
            m_hands.BackKey(true);
            m_fidgetBackAt = *m_now;
            return true;
        }
        return false;
    }

    struct Sample {
        float t, x;
        Vec2 screen;
        float view;  // camera x less vehicle x
    };

    // How near its usual place in the view the vehicle stands when the camera is with it (units).
    static constexpr float kFollowUnits = 0.25f;
    static constexpr float kProgress = 0.5f;       // units forward that count as progress
    static constexpr float kStuckSeconds = 4;      // held this long without progress: stuck
    static constexpr int kStuckTries = 4;          // backing up this often before giving up
    static constexpr float kBackUpSeconds = 1;

    const AutoplayOptions& m_o;
    Hands& m_hands;
    Watcher& m_watcher;
    const float* m_now;
    float m_dt;
    std::mt19937_64 m_rng;
    ReliefCarEntry m_truck;
    std::string m_mapButton;
    Step m_step;
    Step m_backTo = Step::Drive;
    float m_stepAt = 0;
    std::string m_scene;
    float m_sceneAt = 0;
    std::string m_doing = "starting";
    std::string m_giveUp;
    std::deque<Sample> m_track;
    std::optional<float> m_usual;
    std::optional<Vec2> m_lastPoint;
    float m_stillSince = 0, m_lastTap = -1;
    float m_bestX = 0, m_progressX = -1e9f, m_progressAt = 0;
    int m_stuckTries = 0;
    float m_heldAt = -1, m_heldFromX = 0;
    float m_peak = 0, m_probeSpeed = 0, m_probeAt = -1;
    bool m_tapUpPending = false;
    int m_tapFinger = 1;
    bool m_doubleTap = false, m_heldThrough = false, m_heldAtFinish = false, m_homeTapped = false;
    int m_fidgetBack = 0;
    float m_fidgetBackAt = -1;
    float m_backKeyDown = -1, m_waitTapAt = -1;
    float m_hintSize = 0, m_hintGrewAt = 0;
    float m_coastSpeed = 0, m_coastStopAt = -1;
    bool m_backKeyDone = false;
};

// ============================================================================ the report

std::string Seconds(float t) {
    if (t < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", t);
    return buf;
}

std::string Clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n') c = ' ';
    return s;
}

const char* kColumns =
    "truck\tmap\twreck\tseed\tresult\tfailing_phase\tmap_up\ttaken_over\tstopped\thint\ttapped\thanded_back\t"
    "at_station\tend\ttouches\twreck_taps\tmax_tilt\tcamera_jump_x\tcamera_jump_z\tpart_swings\t"
    "wreck_carrier_distance\tlowest_tow_clearance\twarnings\terrors\tfailure\ttouch_list";

std::string ReportRow(const AutoplayOptions& o, const Watcher& w, const Hands& hands, bool pass) {
    auto phase = [&](const char* name) {
        for (const auto& p : w.phases())
            if (p.name == name) return Seconds(p.at);
        return std::string("-");
    };
    std::ostringstream row;
    row.setf(std::ios::fixed);
    row.precision(2);
    row << (o.run == Run::Relief ? o.truck : w.carShown) << '\t' << o.map << '\t'
        << (o.run == Run::Relief ? std::to_string(o.wreck) + " " : std::string()) << w.wreckShown << '\t' << o.seed
        << '\t' << (pass ? "pass" : "FAIL") << '\t' << (pass ? "-" : w.failingPhase()) << '\t' << phase("map") << '\t'
        << phase("taken_over") << '\t' << phase("stopped") << '\t' << phase("hint") << '\t' << phase("tapped") << '\t'
        << phase("handed_back") << '\t' << (o.run == Run::Relief ? phase("at_station") : phase("display")) << '\t'
        << phase("end") << '\t' << hands.touches() << '\t' << w.wreckTaps << '\t' << w.maxTilt << '\t'
        << w.cameraJumpX << '\t' << w.cameraJumpZ << '\t';
    std::string swings;
    for (const auto& [name, deg] : w.partSwings) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s%s=%.1f", swings.empty() ? "" : ",", name.c_str(), deg);
        swings += buf;
    }
    row << (swings.empty() ? "-" : swings) << '\t' << (w.carrierDistance < 0 ? "-" : Seconds(w.carrierDistance))
        << '\t' << (w.lowestTowClearance > 1e8f ? "-" : Seconds(w.lowestTowClearance)) << '\t' << w.warnings.size()
        << '\t' << w.errors.size() << '\t' << (pass ? "-" : Clean(w.failure())) << '\t';
    std::string touches;
    for (const TouchNote& n : hands.notes()) {
        if (n.phase == 'm') continue;
        char buf[200];
        if (n.finger < 0) std::snprintf(buf, sizeof buf, "%.3f back %s", n.time, n.phase == 'k' ? "down" : "up");
        else
            std::snprintf(buf, sizeof buf, "%.3f f%d %s (%.0f,%.0f) %s", n.time, n.finger, n.phase == 'd' ? "down" : "up",
                          n.at.x, n.at.y, n.under.c_str());
        touches += (touches.empty() ? "" : " | ") + std::string(buf);
    }
    row << Clean(touches);
    return row.str();
}

void AppendReport(const std::string& file, const std::string& row) {
    bool fresh = !std::filesystem::exists(file) || std::filesystem::file_size(file) == 0;
    std::ofstream out(file, std::ios::app);
    if (!out) {
        std::fprintf(stderr, "autoplay: cannot write the report '%s'\n", file.c_str());
        return;
    }
    if (fresh) out << kColumns << '\n';
    out << row << '\n';
}

}  // namespace

int RunAutoplay(const std::function<bool()>& step, float frameSeconds, const AutoplayOptions& o) {
    float now = Time::unscaledTime();
    Hands hands(&now);
    Watcher watcher(o, &now);
    Bot bot(o, hands, watcher, &now, frameSeconds);
    std::vector<float> frameTimes;
    std::string name = o.run == Run::Relief ? o.truck + "_" + o.map + "_" + std::to_string(o.wreck) : "newcar_" + o.map;
    if (!o.shotsDir.empty()) std::filesystem::create_directories(o.shotsDir);
    {
        FrameWatchdog watchdog("autoplay", o.hangSeconds);
        while (!watcher.failed() && !watcher.ended()) {
            bot.Think();
            if (bot.gaveUp()) {
                watcher.FailUnreached(bot.giveUp());
                break;
            }
            watchdog.FrameBegins(bot.doing() + " at " + Seconds(now) + " s in '" + SceneManager::ActiveSceneName() + "'");
            auto began = std::chrono::steady_clock::now();
            bool running = step();
            frameTimes.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - began).count());
            watchdog.FrameEnds();
            now = Time::unscaledTime();
            watcher.AfterFrame();
            if (std::string phase = watcher.TakeNewPhase(); !phase.empty() && !o.shotsDir.empty())
                Host::SaveScreenshot(o.shotsDir + "/" + name + "_" + phase + ".png");
            if (!running) {
                watcher.FailUnreached("the game quit");
                break;
            }
        }
        // nothing left held
        hands.NextFrame();
        hands.UpAll();
        if (o.backKeyAt >= 0) hands.BackKey(false);
        step();
    }
    bool pass = watcher.ended() && !watcher.failed();
    std::string line = (o.run == Run::Relief ? "relief " + o.truck + " " + o.map + " wreck " + std::to_string(o.wreck)
                                              : "newcar " + o.map) +
                       " (" + watcher.wreckShown + (o.run == Run::NewCar ? ", " + watcher.carShown : "") + ") seed " +
                       std::to_string(o.seed) + ": ";
    if (pass) {
        line += "reached the end at " + Seconds(now) + " s, " + std::to_string(hands.touches()) + " touches";
        std::printf("autoplay: %s\n", line.c_str());
    } else {
        line += "FAILED in phase '" + watcher.failingPhase() + "': " + watcher.failure();
        std::fprintf(stderr, "autoplay: %s\n", line.c_str());
    }
    if (!o.reportFile.empty()) AppendReport(o.reportFile, ReportRow(o, watcher, hands, pass));
    // for bench_autoplay: the real time of the frames (never part of the report, which a seed repeats)
    if (const char* file = std::getenv("TT_AUTOPLAY_FRAME_TIMES"); file && *file && !frameTimes.empty()) {
        std::sort(frameTimes.begin(), frameTimes.end());
        double sum = 0;
        for (float f : frameTimes) sum += f;
        std::ofstream out(file);
        out << frameTimes.size() << ' ' << sum / frameTimes.size() << ' '
            << frameTimes[std::min(frameTimes.size() - 1, frameTimes.size() * 99 / 100)] << '\n';
    }
    return pass ? 0 : 1;
}

}  // namespace tt
