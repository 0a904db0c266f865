/*
 * Parses play scripts into commands and runs them against the game frame by frame. ParsePlayScript
 * checks the shape of every command up front, after filling in the values of the chosen case, so
 * Execute can read arguments without checking their count again. PlayRunner then takes the
 * commands in order: Execute resolves targets to objects or screen points, injects input and
 * advances time through Step, while Holds evaluates conditions. Step runs a check after each
 * frame, and its first fault stops all further frames and fails the run. Failure texts travel back
 * through string reference parameters.
 */
#include "app/play_script.h"

#include "app/vehicle_sanity.h"

#include <algorithm>
#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/anim/animation.h"
#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/host/web.h"

namespace tt {
namespace {

// A function-local static is built on first use, so the probe can be set from another file's
// static initialiser whatever order the files are initialised in.
std::function<bool(const std::string&)>& PlayingProbe() {
    static std::function<bool(const std::string&)> probe;
    return probe;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A start index at or past the end gives an empty string; conditions written without a value rely
// on this.
std::string Join(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}

// The whole word must be a finite number: "3s", "inf" and "nan" are refused. Several decisions
// rest on this, such as whether a word belongs to a screen point or is a time limit.
std::optional<float> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Longest wait or time limit a script may ask for: a day of game time. Past it a wait would run no
// frames at all (the frame count overflows) and pass without checking anything.
constexpr float kLongestWait = 24 * 60 * 60;

// Decides whether "set" stores an integer or a string: "12" and "-3" are integers, while "1.5",
// "+3" and a lone "-" are not.
bool IsInteger(const std::string& s) {
    if (s.empty() || s.size() > 10) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    return v >= INT32_MIN && v <= INT32_MAX;
}

// A TARGET is either one word (a path, a name, @Type.field) or two numbers.
size_t TargetWords(const std::vector<std::string>& words, size_t at) {
    // Two numbers in a row are read as one screen point, so in "drag Box 0.5 0.2" the second
    // target starts at index 1 and takes 2 words. An index past the end gives 0, which callers
    // treat as a missing target.
    if (at + 1 < words.size() && Number(words[at]) && Number(words[at + 1])) return 2;
    return at < words.size() ? 1 : 0;
}

// Searches each root's tree depth first and skips inactive subtrees and disabled components. The
// output pointer is written only on success.
GameObject* FindComponentOwner(const std::string& typeName, Component** found) {
    for (GameObject* root : AllRootObjects()) {
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeSelf()) continue;
            if (Component* c = o->GetComponentByTypeName(typeName); c && c->enabled()) {
                *found = c;
                return o;
            }
            // Pushing the children in reverse makes the stack hand back the first child first, so
            // the earliest match in hierarchy order wins.
            for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->GetChild(i));
        }
    }
    return nullptr;
}

// "@Type.field" → the component and the field name.
Component* FieldOwner(const std::string& target, std::string& field, std::string& why) {
    if (target.size() < 4 || target[0] != '@' || target.find('.') == std::string::npos) {
        why = "expected @Type.field, got '" + target + "'";
        return nullptr;
    }
    // The split is at the first dot, so "@Truck.a.b" means type "Truck" and field "a.b".
    size_t dot = target.find('.');
    std::string type = target.substr(1, dot - 1);
    field = target.substr(dot + 1);
    Component* c = nullptr;
    if (!FindComponentOwner(type, &c)) {
        why = "no active component of type " + type;
        return nullptr;
    }
    return c;
}

// Holds the optional lookup for widgets, in a static built on first use for the same reason as the
// playing probe.
std::function<std::optional<Vec2>(GameObject&)>& PointLocator() {
    static std::function<std::optional<Vec2>(GameObject&)> locator;
    return locator;
}

// Where a player would touch an object: the UI toolkit knows its own widgets; anything else is seen
// through the main camera at its position.
std::optional<Vec2> ScreenPointOf(GameObject& o, std::string& why) {
    // A locator that gives no point is not a failure; the search goes on with the main camera.
    if (auto& locate = PointLocator())
        if (auto p = locate(o)) return p;
    Camera* cam = Camera::main();
    if (!cam) {
        why = "no main camera to see '" + o.name() + "'";
        return std::nullopt;
    }
    Vec3 s = cam->WorldToScreenPoint(o.transform().position());
    return Vec2{s.x, s.y};
}

// Conditions that compare a measured number: x, y (world position) and tilt (degrees from upright).
bool IsMeasure(const std::string& kind) { return kind == "x" || kind == "y" || kind == "tilt"; }

// Each verb here needs a matching branch in Execute, and any argument check it wants belongs in
// ParsePlayScript.
const char* kVerbs[] = {"wait", "until", "tap", "down", "move", "up", "drag", "key", "set", "load", "expect", "screenshot"};

// "a | b | c" → {"a", "b", "c"}, each trimmed.
std::vector<std::string> SplitColumns(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t bar = s.find('|', from);
        // Split followed by Join trims the column and squeezes inner whitespace to single spaces.
        // Empty columns are kept: "a |" gives "a" and "", so the callers can report them.
        out.push_back(Join(Split(s.substr(from, bar == std::string::npos ? std::string::npos : bar - from)), 0));
        if (bar == std::string::npos) return out;
        from = bar + 1;
    }
}

// The cast matters because std::isalnum is undefined for negative values, which a plain char may
// hold for bytes outside ASCII.
bool IsName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return true;
}

// The table a script may start with: "cases A | B" names the columns, each "case NAME a | b" is a row.
struct CaseTable {
    std::vector<std::string> columns;
    // Names and rows grow together, so names[i] labels rows[i], and each row has as many values as
    // there are columns.
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string>* chosen = nullptr;  // the row the commands below are run with
};

// Reads a "cases" or "case" line into the table; a fault text, empty when taken.
std::string ReadCaseLine(const PlayCommand& c, const std::string& rest, CaseTable& table) {
    if (c.verb == "cases") {
        if (!table.columns.empty()) return "the cases are named once";
        std::vector<std::string> columns = SplitColumns(rest);
        for (const std::string& column : columns) {
            if (!IsName(column)) return "expected: cases NAME | NAME ... (letters, digits, _), got '" + column + "'";
            // The column counts itself once, so only a count above 1 is a duplicate.
            if (std::count(columns.begin(), columns.end(), column) > 1)
                return "the column '" + column + "' is named twice";
        }
        table.columns = std::move(columns);
        return {};
    }
    if (table.columns.empty()) return "a case comes after the line 'cases' that names its columns";
    if (c.args.empty() || !IsName(c.args[0])) return "expected: case NAME VALUE | VALUE ...";
    if (std::find(table.names.begin(), table.names.end(), c.args[0]) != table.names.end())
        return "the case '" + c.args[0] + "' is given twice";
    // Values are separated by bars, not spaces: "case near 0.5 0.5 | 2" gives the row "0.5 0.5"
    // and "2", so one value can fill a two-word target.
    std::vector<std::string> row = SplitColumns(Join(c.args, 1));
    if (row.size() != table.columns.size())
        return "expected " + std::to_string(table.columns.size()) + " values, got " + std::to_string(row.size());
    for (const std::string& value : row)
        if (value.empty()) return "a value is empty";
    table.names.push_back(c.args[0]);
    table.rows.push_back(std::move(row));
    return {};
}

// Picks the row to run with: the one named `caseName`; a fault text when there is none to pick.
std::string ChooseCase(CaseTable& table, const std::string& caseName) {
    // Without cases, an empty case name is fine and a given one is a fault. With cases the name is
    // required, as there is no default row.
    if (table.names.empty()) {
        if (!table.columns.empty()) return "the cases are named but none is given";
        return caseName.empty() ? std::string() : "there are no cases to choose '" + caseName + "' from";
    }
    std::string list = Join(table.names, 0);
    if (caseName.empty()) return "a script with cases runs one of them (" + list + ")";
    auto it = std::find(table.names.begin(), table.names.end(), caseName);
    if (it == table.names.end()) return "no case '" + caseName + "' (one of " + list + ")";
    // This points into the rows vector, so no row may be added afterwards; the parser ensures that
    // by refusing case lines once the table is closed.
    table.chosen = &table.rows[it - table.names.begin()];
    return {};
}

// Puts the chosen case's value in place of each "$COLUMN"; a fault text for a name that is no column.
std::string Substitute(std::string& body, const CaseTable& table) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '$') {
            out += body[i];
            continue;
        }
        size_t end = i + 1;
        while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) ++end;
        std::string name = body.substr(i + 1, end - i - 1);
        auto column = std::find(table.columns.begin(), table.columns.end(), name);
        // The test for a chosen row comes first and guards the dereference below, since a script
        // without cases leaves that pointer null.
        if (!table.chosen || column == table.columns.end())
            return "'$" + name + "' is no column of the cases" + (table.columns.empty() ? " (there are none)" : "");
        // The inserted value is not scanned again, so a "$" inside it stays as it is.
        out += (*table.chosen)[column - table.columns.begin()];
        // The loop's own increment then moves on to the character just after the name.
        i = end - 1;
    }
    body = std::move(out);
    return {};
}

}  // namespace

std::optional<PlayScript> ParsePlayScript(const std::string& text, const std::string& file, std::string& error,
                                          const std::string& caseName) {
    PlayScript script;
    script.file = file;
    script.caseName = caseName;
    CaseTable cases;
    bool casesDone = false;  // the first command closes the table of cases
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    // Picks the case once, at the first command or at the end of the text, and remembers that it
    // did. Its faults concern the table as a whole, so they carry no line number.
    auto closeCases = [&]() -> bool {
        if (casesDone) return true;
        casesDone = true;
        std::string why = ChooseCase(cases, caseName);
        if (!why.empty()) error = file + ": " + why;
        return why.empty();
    };
    while (std::getline(in, raw)) {
        ++line;
        // A "#" starts a comment wherever it stands, even inside a word or a case value, because
        // the cut is made before anything else is read.
        std::string body = raw.substr(0, raw.find('#'));
        auto words = Split(body);
        if (words.empty()) continue;
        PlayCommand c;
        c.line = line;
        c.verb = words[0];
        // Captures the command by reference and quotes its text as it is at the time of the call,
        // so c.text has to be set before a fault is reported.
        auto fail = [&](const std::string& why) {
            error = file + ":" + std::to_string(line) + ": " + c.text + ": " + why;
            return std::nullopt;
        };
        if (c.verb == "cases" || c.verb == "case") {
            c.text = Join(words, 0);
            c.args.assign(words.begin() + 1, words.end());
            if (casesDone) return fail("the cases come before the first command");
            std::string why = ReadCaseLine(c, Join(words, 1), cases);
            if (!why.empty()) return fail(why);
            continue;
        }
        if (!closeCases()) return std::nullopt;
        if (body.find('$') != std::string::npos) {
            // Until the values are in, faults quote the line as written, with its "$" names; after
            // that c.text holds the filled-in form.
            c.text = Join(words, 0);
            std::string why = Substitute(body, cases);
            if (!why.empty()) return fail(why);
            // The line is split again because a value may hold several words, or even supply the
            // verb.
            words = Split(body);
            if (words.empty()) return fail("nothing is left once the case's values are in");
            c.verb = words[0];
        }
        c.text = Join(words, 0);
        c.args.assign(words.begin() + 1, words.end());
        bool known = false;
        for (const char* v : kVerbs) known = known || c.verb == v;
        if (!known) return fail("unknown command '" + c.verb + "'");
        const size_t n = c.args.size();
        // The order of the tests matters: the count is checked before the argument is read, and
        // the number is parsed before it is dereferenced.
        if (c.verb == "wait" && (n != 1 || !Number(c.args[0]) || *Number(c.args[0]) < 0))
            return fail("expected: wait SECONDS");
        if (c.verb == "wait" && *Number(c.args[0]) > kLongestWait) return fail("a wait is at most a day (86400 s)");
        if ((c.verb == "until" || c.verb == "expect") && n == 0) return fail("expected a condition");
        if ((c.verb == "tap" || c.verb == "down" || c.verb == "move") && (n == 0 || TargetWords(c.args, 0) != n))
            return fail("expected one target");
        if (c.verb == "up" && n != 0) return fail("up takes nothing");
        if (c.verb == "drag") {
            size_t a = TargetWords(c.args, 0);
            size_t b = a ? TargetWords(c.args, a) : 0;
            // The words must be exactly two targets, or two targets and a final number. "drag Box
            // 3 4" is a drag from Box to the point 3 4, not to an object called 3 lasting 4
            // seconds.
            if (!a || !b || (a + b != n && !(a + b + 1 == n && Number(c.args[n - 1]))))
                return fail("expected: drag TARGET TO [SECONDS]");
            if (a + b + 1 == n && (*Number(c.args[n - 1]) < 0 || *Number(c.args[n - 1]) > kLongestWait))
                return fail("a drag lasts from 0 to 86400 s");
        }
        if (c.verb == "key" && n != 1) return fail("expected: key NAME");
        if (c.verb == "set" && n < 2) return fail("expected: set KEY VALUE");
        if (c.verb == "load" && n != 1) return fail("expected: load SCENE");
        if (c.verb == "screenshot" && n != 1) return fail("expected: screenshot FILE");
        script.commands.push_back(std::move(c));
    }
    // Needed for a text with no command at all, where the loop never closed the table; a fault in
    // the cases is then reported ahead of the missing commands.
    if (!closeCases()) return std::nullopt;
    if (script.commands.empty()) {
        error = file + ": no commands: a script that does nothing checks nothing";
        return std::nullopt;
    }
    return script;
}

PlayRunner::PlayRunner(StepFn step, float frameSeconds)
    : m_step(std::move(step)), m_frameSeconds(frameSeconds), m_frameCheck(CheckVehicleSanity) {
    // Lines of every level are kept from construction on, so a "log" condition can match something
    // logged long before the command that asks.
    m_logListener = AddLogListener([this](LogLevel, const std::string& line) { m_logLines.push_back(line); });
}

// The listener holds this object's address, so it must not outlive the runner.
PlayRunner::~PlayRunner() { RemoveLogListener(m_logListener); }

void PlayRunner::SetPointLocator(std::function<std::optional<Vec2>(GameObject&)> locator) {
    PointLocator() = std::move(locator);
}

void PlayRunner::SetPlayingProbe(std::function<bool(const std::string&)> probe) { PlayingProbe() = std::move(probe); }

// Rounds to the nearest frame: at 1/60 s per frame, 0.5 s is 30 frames and 0.005 s is none. The
// limit is applied while the value is still a double, because converting an out-of-range double to
// int is undefined.
int PlayRunner::FramesFor(float seconds) const {
    double frames = std::round(double(seconds) / double(m_frameSeconds));
    return frames >= double(INT32_MAX) ? INT32_MAX : static_cast<int>(std::max(0.0, frames));
}

// Runs one frame and then the frame check, whose non-empty result becomes the fault. A fault is
// never cleared here, so every later call returns false without running a frame.
bool PlayRunner::Step() {
    if (!m_fault.empty()) return false;
    m_step();
    if (m_frameCheck) m_fault = m_frameCheck();
    return m_fault.empty();
}

// Stops early on a fault without telling the caller; Run notices by looking at m_fault after each
// command.
void PlayRunner::Frames(int n) {
    for (int i = 0; i < n && Step(); ++i) {}
}

GameObject* PlayRunner::ResolveObject(const std::string& target, std::string& why) {
    if (target.empty()) {
        why = "no target";
        return nullptr;
    }
    if (target[0] == '@') {
        std::string field;
        Component* c = FieldOwner(target, field, why);
        if (!c) return nullptr;
        GameObject* o = FieldObject(*c, field);
        if (!o) why = target + " refers to nothing";
        return o;
    }
    if (target.find('/') != std::string::npos) {
        // a path from a root: inactive objects count, so "exists" can see them
        std::string path = target[0] == '/' ? target.substr(1) : target;
        size_t slash = path.find('/');
        // For "Yard/Truck/Wheel" the first part is "Yard" and the rest "Truck/Wheel". Roots may
        // share a name, so a failed child lookup moves on to the next root.
        std::string first = path.substr(0, slash), rest = path.substr(slash + 1);
        for (GameObject* root : AllRootObjects())
            if (root->name() == first)
                if (GameObject* o = root->FindChild(rest)) return o;
        why = "no object at '" + target + "'";
        return nullptr;
    }
    if (GameObject* o = Find(target)) return o;
    why = "no active object named '" + target + "'";
    return nullptr;
}

std::optional<Vec2> PlayRunner::ResolvePoint(const std::vector<std::string>& words, std::string& why) {
    Vec2 screen = Host::ScreenSize();
    if (words.size() == 2) {
        auto x = Number(words[0]), y = Number(words[1]);
        if (!x || !y) {
            why = "bad screen point";
            return std::nullopt;
        }
        // The two numbers are fractions of the screen: "0.5 0.25" on a 960 by 640 screen is the
        // point (480, 160), so scripts do not depend on the resolution.
        return Vec2{*x * screen.x, *y * screen.y};
    }
    if (words.size() != 1) {
        why = "bad target";
        return std::nullopt;
    }
    GameObject* o = ResolveObject(words[0], why);
    if (!o) return std::nullopt;
    return ScreenPointOf(*o, why);
}

// Evaluates one condition without advancing the game. Several branches fill in the reason before
// they know the result, so it only means something when false is returned.
bool PlayRunner::Holds(const std::vector<std::string>& w, std::string& why) const {
    if (w.empty()) {
        why = "empty condition";
        return false;
    }
    const std::string& kind = w[0];
    if (kind == "not") {
        std::string inner;
        // An inner condition is also false when its object cannot be found, so "not active Box"
        // holds when there is no Box. The inner reason is dropped, since it explains the opposite
        // outcome.
        bool held = Holds(std::vector<std::string>(w.begin() + 1, w.end()), inner);
        if (held) why = "'" + Join(w, 1) + "' holds";
        return !held;
    }
    if (kind == "scene" && w.size() == 2) {
        std::string now = SceneManager::ActiveSceneName();
        why = "the scene is '" + now + "'";
        return now == w[1];
    }
    if ((kind == "exists" || kind == "active") && w.size() == 2) {
        // A target written as a path also finds inactive objects, which is what separates "exists"
        // from "active"; the latter needs the parents active too.
        GameObject* o = ResolveObject(w[1], why);
        if (!o) return false;
        if (kind == "active" && !o->activeInHierarchy()) {
            why = "'" + w[1] + "' is inactive";
            return false;
        }
        return true;
    }
    if (kind == "children" && (w.size() == 2 || w.size() == 3)) {
        GameObject* o = ResolveObject(w[1], why);
        if (!o) return false;
        std::string names;
        // Names are joined with commas in child order, so "children Rack A,B" fails if B comes
        // first. Without a list the condition holds only for an object with no children.
        for (int i = 0; i < o->childCount(); ++i) names += (i ? "," : "") + o->GetChild(i)->name();
        std::string want = w.size() == 3 ? w[2] : "";
        why = "the children are '" + names + "'";
        return names == want;
    }
    if (kind == "setting" && w.size() >= 2) {
        std::string want = Join(w, 2);
        if (!Settings::HasKey(w[1])) {
            why = "no setting '" + w[1] + "'";
            return false;
        }
        // The stored type is found by trial. Getting the unlikely default back is taken to mean
        // the setting is not a string; then the integer is tried with INT32_MIN as its marker, and
        // last the float.
        std::string s = Settings::GetString(w[1], "\x01");
        std::string have = s != "\x01" ? s : std::to_string(Settings::GetInt(w[1]));
        if (s == "\x01" && Settings::GetInt(w[1], INT32_MIN) == INT32_MIN) {
            std::ostringstream f;
            // The stream prints a float in short form, so 0.5 compares as "0.5", where
            // std::to_string would give "0.500000".
            f << Settings::GetFloat(w[1]);
            have = f.str();
        }
        why = "setting '" + w[1] + "' is '" + have + "'";
        return have == want;
    }
    if (kind == "playing" && w.size() == 2) {
        auto& probe = PlayingProbe();
        why = probe ? "'" + w[1] + "' is not playing" : "there is no sound facility";
        return probe && probe(w[1]);
    }
    if (kind == "field" && w.size() >= 2) {
        std::string field;
        Component* c = FieldOwner(w[1], field, why);
        if (!c) return false;
        auto text = FieldText(*c, field);
        if (!text) {
            why = std::string(c->TypeName()) + " has no field '" + field + "'";
            return false;
        }
        std::string want = Join(w, 2);
        why = w[1] + " is '" + *text + "'";
        return *text == want;
    }
    if (IsMeasure(kind) && w.size() == 4 && (w[2] == "<" || w[2] == ">")) {
        // A missing object is reported ahead of a bad number, with the reason ResolveObject gave.
        GameObject* o = ResolveObject(w[1], why);
        auto n = Number(w[3]);
        if (!o) return false;
        if (!n) {
            why = "'" + w[3] + "' is not a number";
            return false;
        }
        Vec3 p = o->transform().position();
        float v = kind == "x" ? p.x : p.y;
        if (kind == "tilt") {
            // how far from upright, either way: 0 level, 180 on its roof
            float a = WrapAngle(o->transform().eulerAngles().z);
            // Folds the angle so that leaning either way counts alike: 350 becomes 10, and 190
            // becomes 170.
            v = a > 180 ? 360 - a : a;
        }
        std::ostringstream s;
        s << kind << " is " << v;
        why = s.str();
        return w[2] == "<" ? v < *n : v > *n;
    }
    if (kind == "anim" && w.size() == 4) {
        // an animator parameter, read as a number (booleans as 0 / 1)
        GameObject* o = ResolveObject(w[1], why);
        if (!o) return false;
        Animator* animator = o->GetComponent<Animator>();
        if (!animator) {
            why = "'" + w[1] + "' has no Animator";
            return false;
        }
        auto want = Number(w[3]);
        if (!want) {
            why = "'" + w[3] + "' is not a number";
            return false;
        }
        int have = animator->GetInteger(w[2]);
        // A zero integer may be a boolean parameter that is true, so the boolean is asked before 0
        // is accepted.
        if (have == 0 && animator->GetBool(w[2])) have = 1;
        why = w[2] + " is " + std::to_string(have);
        return have == static_cast<int>(*want);
    }
    if (kind == "opened" && w.size() == 2) {
        // addresses handed to the system's browser or store (recorded, never opened, headless)
        const auto& opened = Web::openedAddresses();
        std::string all;
        for (const auto& a : opened) all += (all.empty() ? "" : ", ") + a;
        why = opened.empty() ? "nothing was opened" : "opened: " + all;
        // The word "none" is reserved for checking that nothing was opened; anything else must
        // equal a whole recorded address.
        if (w[1] == "none") return opened.empty();
        return std::find(opened.begin(), opened.end(), w[1]) != opened.end();
    }
    if (kind == "log" && w.size() >= 2) {
        // The words are joined with single spaces and looked for as a substring, so the script's
        // own spacing does not matter.
        std::string text = Join(w, 1);
        for (const auto& line : m_logLines)
            if (line.find(text) != std::string::npos) return true;
        why = "no log line contains '" + text + "'";
        return false;
    }
    why = "unknown condition '" + Join(w, 0) + "'";
    return false;
}

// Carries out one command and returns false with a reason when it fails. It may return true
// although a frame check failed midway, so the caller has to test m_fault as well.
bool PlayRunner::Execute(const PlayCommand& c, std::string& why) {
    const auto& a = c.args;
    if (c.verb == "wait") {
        Frames(FramesFor(*Number(a[0])));
        return true;
    }
    if (c.verb == "expect") return Holds(a, why);
    if (c.verb == "until") {
        std::vector<std::string> cond = a;
        float limit = 30;
        // a measured condition ("x T > N", "tilt T < N", also after "not") ends in a number of its own:
        // only a number after it is the time limit
        size_t lead = cond[0] == "not" ? 1 : 0;
        bool measured = cond.size() > lead && IsMeasure(cond[lead]);
        size_t ownLength = lead + 4;
        // "until x Ball > 3" has 4 words, so the 3 stays in the condition and the limit is 30 s;
        // "until x Ball > 3 10" has 5 and waits 10 s. For other kinds a final number is the limit:
        // "until setting coins 3 10" waits up to 10 s for the value 3.
        if (cond.size() > 1 && Number(cond.back()) && (!measured || cond.size() == ownLength + 1)) {
            limit = *Number(cond.back());
            cond.pop_back();
        }
        if (limit < 0 || limit > kLongestWait) {
            why = "a time limit is from 0 to 86400 s, not " + std::to_string(limit);
            return false;
        }
        int frames = FramesFor(limit);
        // The condition is tested before the first frame and again after each one, so 30 frames
        // mean up to 31 tests. A limit of 0 tests once and runs nothing.
        for (int i = 0; i <= frames; ++i) {
            if (Holds(cond, why)) return true;
            if (i < frames && !Step()) return false;
        }
        why = "still not after " + std::to_string(limit) + " s: " + why;
        return false;
    }
    if (c.verb == "tap" || c.verb == "down" || c.verb == "move") {
        auto p = ResolvePoint(a, why);
        if (!p) return false;
        if (c.verb == "move") {
            Input::InjectPointer(0, PointerPhase::Moved, *p);
            Frames(1);
            return true;
        }
        Input::InjectPointer(0, PointerPhase::Began, *p);
        // The press gets a frame of its own, so the game sees it before any release. "down" stops
        // here and leaves the pointer pressed for a later "move" or "up".
        Frames(1);
        if (c.verb == "tap") {
            Input::InjectPointer(0, PointerPhase::Ended, *p);
            Frames(1);
        }
        return true;
    }
    if (c.verb == "up") {
        // "up" has no target, so the release is sent at the position Input currently reports.
        Input::InjectPointer(0, PointerPhase::Ended, Input::mousePosition());
        Frames(1);
        return true;
    }
    if (c.verb == "drag") {
        size_t from = TargetWords(a, 0);
        size_t to = TargetWords(a, from);
        auto start = ResolvePoint(std::vector<std::string>(a.begin(), a.begin() + from), why);
        if (!start) return false;
        // Both ends are resolved before the press, so a target that cannot be found leaves no
        // pointer held down.
        auto end = ResolvePoint(std::vector<std::string>(a.begin() + from, a.begin() + from + to), why);
        if (!end) return false;
        float seconds = from + to < a.size() ? *Number(a.back()) : 0.5f;
        // At least one move is sent, so a drag of 0 s still jumps to its end before letting go.
        // The default of 0.5 s makes 30 moves at 1/60 s per frame.
        int frames = std::max(1, FramesFor(seconds));
        Input::InjectPointer(0, PointerPhase::Began, *start);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            float t = static_cast<float>(i) / frames;
            Input::InjectPointer(0, PointerPhase::Moved, *start + (*end - *start) * t);
            Frames(1);
        }
        Input::InjectPointer(0, PointerPhase::Ended, *end);
        Frames(1);
        return true;
    }
    if (c.verb == "key") {
        auto key = KeyFromName(a[0]);
        if (!key) {
            why = "unknown key '" + a[0] + "'";
            return false;
        }
        Input::InjectKey(*key, true);
        Frames(1);
        // The key is released a frame after the press, and that release also gets a frame before
        // the next command.
        Input::InjectKey(*key, false);
        Frames(1);
        return true;
    }
    if (c.verb == "load") {
        if (!SceneManager::LoadScene(a[0])) {
            why = "no scene '" + a[0] + "' could be loaded";
            return false;
        }
        // Runs a frame so that the next command does not act on a scene that has not yet been
        // stepped.
        Frames(1);
        return true;
    }
    if (c.verb == "set") {
        std::string value = Join(a, 1);
        // The type is chosen from the text: "set coins 12" stores an integer, "set volume 0.5" the
        // string "0.5".
        if (IsInteger(value)) Settings::SetInt(a[0], std::atoi(value.c_str()));
        else Settings::SetString(a[0], value);
        return true;
    }
    if (c.verb == "screenshot") {
        if (Host::SaveScreenshot(a[0])) return true;
        why = "could not write '" + a[0] + "'";
        return false;
    }
    // The parser refuses verbs that are not in its list, so this is reached by a verb added there
    // without a branch here, or by a command built some other way.
    why = "unknown command";
    return false;
}

// Stops at the first command that fails, and later commands are not run. The failure gives file,
// line and command text, then the reason and any case name.
bool PlayRunner::Run(const PlayScript& script, std::string& failure) {
    for (const auto& c : script.commands) {
        std::string why;
        bool done = Execute(c, why);
        // A frame fault replaces the command's own reason, because a wait cut short by it would
        // otherwise fail with no reason or a misleading one.
        if (!m_fault.empty()) why = m_fault;
        if (!done || !m_fault.empty()) {
            failure = script.file + ":" + std::to_string(c.line) + ": " + c.text + ": " + why;
            if (!script.caseName.empty()) failure += " (case " + script.caseName + ")";
            return false;
        }
    }
    return true;
}

}  // namespace tt
