/*
 * Turns JSON text into trees of game objects and back, copies such trees, and checks the data
 * folder. Component types and their fields sit in a registry; loading, saving, copying and
 * single-field access look fields up there and let codecs convert the values. A load builds the
 * objects first, queueing references, then binds them by id, and hands over a scene or template
 * when no fault was recorded. Saving and copying also take two passes, so that a reference may
 * point forward in the tree. Component types have to be registered before data that uses them is
 * read.
 */
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <tuple>
#include <nlohmann/json.hpp>

#include "platform/anim/animation_clip.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/texture.h"
#include "platform/core/world.h"

namespace tt {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A tree deeper than this is a data fault, not a reason to run out of stack.
constexpr int kMaxDepth = 64;
// Past this many faults in one file the rest is noise (and a hostile file could make millions).
constexpr size_t kMaxFaults = 100;

// Cuts white space at both ends; a string of nothing but blanks meets in the middle and gives an
// empty result. The casts to unsigned char are needed because std::isspace is undefined for a
// negative char, which UTF-8 bytes can be.
std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// An empty parent means a root, so "App" stays "App", while "App" and "MgrData" give
// "App/MgrData".
std::string JoinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// ============================================================================================ enums

EnumTable MakeEnumTable(const char* typeName, const char* names, const int64_t* values, size_t count) {
    EnumTable t;
    t.typeName = typeName;
    // Names and values run in parallel: "Red, Green" with {0, 5} gives ("Red", 0) and ("Green",
    // 5). The blank after the comma falls to Trim.
    std::string_view all(names);
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t comma = all.find(',', start);
        std::string_view part = all.substr(start, comma == std::string_view::npos ? all.npos : comma - start);
        t.entries.emplace_back(Trim(part), values[i]);
        // After the last name start rests at the end of the text, where substr is still legal. A
        // list shorter than count then yields empty names instead of throwing.
        start = comma == std::string_view::npos ? all.size() : comma + 1;
    }
    return t;
}

// Where two names share a value, the one listed first wins, so that is the name a save writes. The
// pointer leads into this table and lasts no longer than its entries; null means the value has no
// name.
const std::string* EnumTable::NameOf(int64_t value) const {
    for (auto& [name, v] : entries)
        if (v == value) return &name;
    return nullptr;
}

// The match is exact, case included, since the entries were trimmed when the table was made.
std::optional<int64_t> EnumTable::ValueOf(std::string_view name) const {
    for (auto& [n, v] : entries)
        if (n == name) return v;
    return std::nullopt;
}

// Gives "Red, Green" for messages that tell the user what would have been accepted.
std::string EnumTable::NameList() const {
    std::string s;
    for (auto& [n, v] : entries) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// ========================================================================================== numbers

namespace {
// Without a precision, std::to_chars gives the shortest text that reads back to the same value of
// type F. The type therefore matters: 0.1f gives "0.1", but the same value widened to double first
// would give "0.10000000149011612".
template <class F>
std::string Shortest(F v) {
    if (v == 0) return "0";  // and never "-0"
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end comes from r.ptr.
    return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatNumber(float v) { return Shortest(v); }
std::string FormatNumber(double v) { return Shortest(v); }

// JSON has no infinity: an infinite value (a joint that never breaks) is written as "inf" / "-inf", which
// the readers of numbers accept, so it survives a save and a load. NaN stays null and is refused.
json JsonNumber(float v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (!std::isfinite(v)) return nullptr;
    // The float goes through its shortest text so that the file shows 0.1 and not
    // 0.10000000149011612, which a plain widening to double would store. Reading the double back
    // and narrowing it gives the same float.
    std::string s = Shortest(v);
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    // Below 1e15 a whole double converts to int64_t exactly and without overflow. Larger ones stay
    // floating-point numbers, as the cast is undefined once the value leaves the range of int64_t.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);  // 3, not 3.0
    return d;
}

// ========================================================================================= contexts

std::string ReadContext::Describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case json::value_t::number_integer: return std::to_string(v.get<int64_t>());
        case json::value_t::number_unsigned: return std::to_string(v.get<uint64_t>());
        case json::value_t::number_float: return FormatNumber(v.get<double>());
        case json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            // The cut counts bytes and can land inside a UTF-8 character. The replace handler
            // makes dump put a substitute character there, where the default handler would throw
            // while a fault is being reported.
            bool cut = s.size() > 40;
            std::string shown = json(cut ? s.substr(0, 40) : s).dump(-1, ' ', false, json::error_handler_t::replace);
            // The last character is the closing quote, so the dots go in before it and the text
            // still ends in a quote.
            if (cut) shown.insert(shown.size() - 1, "...");
            return shown;
        }
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "a value";
    }
}

// Each part gets a leading comma, so the result can be put straight after a field name, and is
// empty when there is nothing to add.
std::string ReadContext::Detail() const {
    std::string s;
    for (auto& d : m_detail) s += ", " + d;
    return s;
}

// A null result means the fault is already recorded here, so callers just return false and add no
// message of their own.
std::shared_ptr<Asset> ReadContext::LoadAsset(const std::string& path, std::type_index type) {
    std::string error;
    auto asset = Resources::TryLoad(path, type, error);
    if (!asset) Fail("asset " + Quote(path) + ": " + error);
    return asset;
}

// 0 stands for "no id", which is free because AssignIds counts from 1. Null and objects outside
// the saved trees end up here too, and the reference codec then writes null.
int WriteContext::IdOf(const GameObject* object) const {
    auto it = ids.find(object);
    return it == ids.end() ? 0 : it->second;
}

// An object outside the copied tree is not in the map and is returned as it is. A copied reference
// thus moves to the copy when it pointed inside the tree, and keeps its target when it pointed
// outside.
GameObject* CopyContext::Map(GameObject* original) const {
    auto it = objects.find(original);
    return it == objects.end() ? original : it->second;
}

// The same rule as for objects: inside the tree the copy, otherwise the original. It relies on
// CopyNode having filled the map for the whole tree first.
Component* CopyContext::Map(Component* original) const {
    auto it = components.find(original);
    return it == components.end() ? original : it->second;
}

namespace {

// {"ref": X} or {"ref": X, "component": "Type"}: the X and the type, or a fault.
bool ParseReference(const json& in, ReadContext& ctx, const json*& target, std::string& type) {
    if (!in.is_object() || !in.contains("ref")) {
        ctx.Fail("expected a reference {\"ref\": id}, got " + ReadContext::Describe(in));
        return false;
    }
    // The keys are walked so that a misspelt one becomes a fault. type is written just when
    // "component" is there, so callers pass in an empty string and read "still empty" as "the
    // object itself".
    for (auto& [key, value] : in.items()) {
        if (key == "ref") continue;
        if (key != "component") {
            ctx.Fail("a reference has \"ref\" and \"component\", not " + Quote(key));
            return false;
        }
        if (!value.is_string()) {
            ctx.Fail("a reference's \"component\" is a type name, got " + ReadContext::Describe(value));
            return false;
        }
        type = value.get<std::string>();
    }
    // This points into in and is good only as long as that value lives. The kind of X is left to
    // the caller: a file reader wants an id, the live reader a path.
    target = &in["ref"];
    return true;
}

}  // namespace

// ====================================================================================== basic codecs

bool Codec<bool>::Read(const json& in, bool& out, ReadContext& ctx) {
    if (!in.is_boolean()) {
        ctx.Fail("expected true or false, got " + ReadContext::Describe(in));
        return false;
    }
    out = in.get<bool>();
    return true;
}
void Codec<bool>::Write(const bool& v, WriteContext&, json& out) {
    out = [&]() -> json { return v; }();
}
std::string Codec<bool>::Text(const bool& v) { return v ? "true" : "false"; }

bool Codec<int32_t>::Read(const json& in, int32_t& out, ReadContext& ctx) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    std::optional<int64_t> v;
    // The unsigned test has to come first, because is_number_integer is true for unsigned values
    // as well. Taken as int64_t, 18446744073709551615 would turn into -1 and pass the range check
    // below.
    if (in.is_number_unsigned()) {
        if (in.get<uint64_t>() <= static_cast<uint64_t>(hi)) v = static_cast<int64_t>(in.get<uint64_t>());
    } else if (in.is_number_integer()) {
        v = in.get<int64_t>();
    } else if (in.is_number_float()) {
        double d = in.get<double>();
        // 3.0 is accepted as 3 and 3.5 is refused. NaN differs from everything, itself included,
        // so it is refused here too; an infinity equals its own floor and is stopped by the range
        // test below.
        if (d != std::floor(d)) {
            ctx.Fail("expected a whole number, got " + ReadContext::Describe(in));
            return false;
        }
        // The range is tested before the cast, since converting a double that does not fit is
        // undefined behaviour. Both limits of int32_t are exact as doubles.
        if (d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) v = static_cast<int64_t>(d);
    } else {
        ctx.Fail("expected a whole number, got " + ReadContext::Describe(in));
        return false;
    }
    // An empty v means a branch above found the value out of range, as with 2147483648, one past
    // the top. The comparisons catch what came in as a signed 64-bit number.
    if (!v || *v < lo || *v > hi) {
        ctx.Fail(ReadContext::Describe(in) + " does not fit a 32-bit whole number");
        return false;
    }
    out = static_cast<int32_t>(*v);
    return true;
}
void Codec<int32_t>::Write(const int32_t& v, WriteContext&, json& out) {
    out = [&]() -> json { return v; }();
}
std::string Codec<int32_t>::Text(const int32_t& v) { return std::to_string(v); }

namespace {
// "inf" / "-inf": how an infinite number is written (see JsonNumber).
bool IsInfinity(const json& in) { return in.is_string() && (in == "inf" || in == "-inf"); }
// Call this after IsInfinity has said yes: anything other than "inf" comes back as minus infinity.
double InfinityOf(const json& in) {
    return in == "inf" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

// Shared by the float codec, the vector and colour readers and the rotation key. out is written on
// success only, so a caller's default survives a fault.
bool ReadFloat(const json& in, float& out, ReadContext& ctx) {
    if (IsInfinity(in)) {
        out = static_cast<float>(InfinityOf(in));
        return true;
    }
    if (!in.is_number()) {
        ctx.Fail("expected a number, got " + ReadContext::Describe(in));
        return false;
    }
    double d = in.get<double>();
    // 1e39 is a fine double but has no float, and the check comes before the cast because that
    // conversion is undefined. Infinity is let in by its string form above, not through a number
    // that grew too large.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.Fail(ReadContext::Describe(in) + " is too large for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// [x, y] or [x, y, z]: between minCount and maxCount numbers into out[].
bool ReadFloats(const json& in, size_t minCount, size_t maxCount, float* out, const char* expected,
                ReadContext& ctx) {
    // The count goes into the message for lists, so [1, 2, 3, 4, 5] is reported as "a list of 5".
    if (!in.is_array() || in.size() < minCount || in.size() > maxCount) {
        ctx.Fail(std::string("expected ") + expected + ", got " + ReadContext::Describe(in) +
                 (in.is_array() ? " of " + std::to_string(in.size()) : ""));
        return false;
    }
    // Slots past the end of the list keep what the caller put there. That is how [x, y] gets z = 0
    // for a position and z = 1 for a scale, and how a colour without alpha becomes opaque.
    for (size_t i = 0; i < in.size(); ++i) {
        // The kind is checked here so that the message can name the whole expected form; what
        // ReadFloat still has to report is a number too large. On a fault the slots before it are
        // already filled, so callers pass a local array.
        if (!in[i].is_number() && !IsInfinity(in[i])) {
            ctx.Fail(std::string("expected ") + expected + ", got a list holding " + ReadContext::Describe(in[i]));
            return false;
        }
        if (!ReadFloat(in[i], out[i], ctx)) return false;
    }
    return true;
}

// -1 marks a character that is no hex digit; callers test for it before they use the result in
// arithmetic.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Codec<float>::Read(const json& in, float& out, ReadContext& ctx) { return ReadFloat(in, out, ctx); }
void Codec<float>::Write(const float& v, WriteContext&, json& out) {
    out = [&]() -> json { return JsonNumber(v); }();
}
std::string Codec<float>::Text(const float& v) { return FormatNumber(v); }

bool Codec<double>::Read(const json& in, double& out, ReadContext& ctx) {
    if (IsInfinity(in)) {
        out = InfinityOf(in);
        return true;
    }
    if (!in.is_number()) {
        ctx.Fail("expected a number, got " + ReadContext::Describe(in));
        return false;
    }
    // No range check is needed, as the JSON value holds nothing wider than a double.
    out = in.get<double>();
    return true;
}
void Codec<double>::Write(const double& v, WriteContext&, json& out) {
    out = [&]() -> json {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";  // as JsonNumber
    // Here a whole value stays a floating-point number, unlike in JsonNumber. NaN becomes null,
    // which Read refuses with a fault, so it cannot slip back in through a file.
    return std::isfinite(v) ? json(v) : json(nullptr);
}();
}
std::string Codec<double>::Text(const double& v) { return FormatNumber(v); }

bool Codec<std::string>::Read(const json& in, std::string& out, ReadContext& ctx) {
    if (!in.is_string()) {
        ctx.Fail("expected a string, got " + ReadContext::Describe(in));
        return false;
    }
    out = in.get<std::string>();
    return true;
}
void Codec<std::string>::Write(const std::string& v, WriteContext&, json& out) {
    out = [&]() -> json { return v; }();
}
std::string Codec<std::string>::Text(const std::string& v) { return v; }

bool Codec<Vec2>::Read(const json& in, Vec2& out, ReadContext& ctx) {
    // Read into a local array first: out changes after both numbers have passed, not halfway
    // through.
    float f[2] = {0, 0};
    if (!ReadFloats(in, 2, 2, f, "[x, y]", ctx)) return false;
    out = {f[0], f[1]};
    return true;
}
void Codec<Vec2>::Write(const Vec2& v, WriteContext&, json& out) {
    out = [&]() -> json { return json::array({JsonNumber(v.x), JsonNumber(v.y)}); }();
}
std::string Codec<Vec2>::Text(const Vec2& v) { return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ")"; }

bool Codec<Vec3>::Read(const json& in, Vec3& out, ReadContext& ctx) {
    // The third number may be missing, and [1, 2] then reads as (1, 2, 0) whatever out held
    // before.
    float f[3] = {0, 0, 0};
    if (!ReadFloats(in, 2, 3, f, "[x, y, z]", ctx)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
void Codec<Vec3>::Write(const Vec3& v, WriteContext&, json& out) {
    out = [&]() -> json {
    return json::array({JsonNumber(v.x), JsonNumber(v.y), JsonNumber(v.z)});
}();
}
std::string Codec<Vec3>::Text(const Vec3& v) {
    return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ", " + FormatNumber(v.z) + ")";
}

bool Codec<Color>::Read(const json& in, Color& out, ReadContext& ctx) {
    const char* expected = "a colour [r, g, b, a] or \"#rrggbb\"";
    // Alpha starts at 1, so "#rrggbb" and [r, g, b] both give an opaque colour.
    float f[4] = {1, 1, 1, 1};
    if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        // Seven characters are the # and three pairs, nine add a pair for alpha. Both lengths are
        // odd, so the loop below, which starts at 1 and takes two at a time, finds a partner at i
        // + 1.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            // For "#ff8000": i = 1 gives 15 * 16 + 15 = 255 and f[0] = 1, i = 3 gives 8 * 16 + 0 =
            // 128 and f[1] = 0.502, i = 5 gives f[2] = 0.
            if (hi < 0 || lo < 0) ok = false;
            else f[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            ctx.Fail(std::string("expected ") + expected + ", got " + ReadContext::Describe(in));
            return false;
        }
    } else {
        if (!ReadFloats(in, 3, 4, f, expected, ctx)) return false;
        // Hex pairs lie in 0..1 by construction, so only lists need this test. It also stops
        // "inf", which ReadFloats lets through as a number.
        for (float c : f)
            if (c < 0 || c > 1) {
                ctx.Fail("colour channels lie in 0..1, got " + FormatNumber(c));
                return false;
            }
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
void Codec<Color>::Write(const Color& c, WriteContext&, json& out) {
    out = [&]() -> json {
    return json::array({JsonNumber(c.r), JsonNumber(c.g), JsonNumber(c.b), JsonNumber(c.a)});
}();
}
std::string Codec<Color>::Text(const Color& c) {
    return "(" + FormatNumber(c.r) + ", " + FormatNumber(c.g) + ", " + FormatNumber(c.b) + ", " +
           FormatNumber(c.a) + ")";
}

bool Codec<Ref<GameObject>>::Read(const json& in, Ref<GameObject>& out, ReadContext& ctx) {
    if (in.is_null()) {
        out.Reset();
        return true;
    }
    // The callback keeps a reference to out and may run long after this call: a file reader binds
    // once the whole file is built. The field must therefore stay at the same address until then.
    // The text it returns is the fault, empty for success.
    return ctx.Reference(in, [&out](GameObject& o, const std::string& type) -> std::string {
        if (!type.empty()) return "a reference to an object takes no \"component\"";
        out.Reset(&o);
        return {};
    });
}

void Codec<Ref<GameObject>>::Write(const Ref<GameObject>& value, WriteContext& ctx, json& out) {
    out = [&]() -> json {
    int id = ctx.IdOf(value.get());
    // No id means the reference is empty or its target is not among the saved objects. A file can
    // name just the objects it holds, so both are written as null.
    if (!id) return nullptr;
    return json{{"ref", id}};
}();
}

// ================================================================= the generic codecs' JSON halves

namespace codec_detail {

bool IsNull(const json& in) { return in.is_null(); }
void SetNull(json& out) { out = nullptr; }

bool ReadEnum(const json& in, const EnumTable& table, int64_t& out, ReadContext& ctx) {
    std::optional<int64_t> v;
    if (in.is_string()) {
        // Names are matched through the table, and the fault lists the valid ones, so a typo can
        // be put right from the message alone.
        v = table.ValueOf(in.get_ref<const std::string&>());
        if (!v) ctx.Fail("no " + table.typeName + " called " + ReadContext::Describe(in) + " (one of " +
                         table.NameList() + ")");
    } else if (in.is_number_integer()) {
        // A number is accepted just when the table has a name for it, so data cannot bring in a
        // value the enum does not list.
        if (table.NameOf(in.get<int64_t>())) v = in.get<int64_t>();
        else ctx.Fail("no " + table.typeName + " has the value " + ReadContext::Describe(in));
    } else {
        ctx.Fail("expected a " + table.typeName + " name, got " + ReadContext::Describe(in));
    }
    // out keeps its old value on a fault.
    if (v) out = *v;
    return v.has_value();
}

// The name is preferred, since it still reads correctly if the enum's values are renumbered. A
// value the table has no name for goes out as the bare number.
void WriteEnum(const EnumTable& table, int64_t value, json& out) {
    const std::string* name = table.NameOf(value);
    out = name ? json(*name) : json(value);
}

// Without a component type the reference is to the object itself, as {"ref": 3}. ParseReference
// reads both forms back.
void WriteReference(int id, const std::string& componentType, json& out) {
    out = json{{"ref", id}};
    if (!componentType.empty()) out["component"] = componentType;
}

bool ReadAsset(const json& in, std::type_index type, const std::function<bool(const Asset&)>& isKind,
               std::shared_ptr<Asset>& out, ReadContext& ctx) {
    // Null is a valid value and clears the field; a string, even an empty one, is taken as a path
    // and goes to LoadAsset. WriteAsset is the counterpart and turns an empty path into null.
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (!in.is_string()) {
        ctx.Fail("expected a resource path, got " + ReadContext::Describe(in));
        return false;
    }
    auto asset = ctx.LoadAsset(in.get_ref<const std::string&>(), type);
    if (!asset) return false;
    // The type asked for guides the load, and this is the check that the result suits the field.
    // out is replaced after it, so a wrong kind leaves the old asset in place.
    if (!isKind(*asset)) {
        ctx.Fail("resource " + ReadContext::Describe(in) + " is not of the field's kind");
        return false;
    }
    out = std::move(asset);
    return true;
}

void WriteAsset(const std::string& path, json& out) {
    if (path.empty()) out = nullptr;
    else out = path;
}

bool ReadList(const json& in, ReadContext& ctx, const std::function<void(size_t)>& resize,
              const std::function<bool(const json&, size_t)>& item) {
    if (!in.is_array()) {
        ctx.Fail("expected a list, got " + ReadContext::Describe(in));
        return false;
    }
    // The size is set once, before the first item is read. Growing the list item by item could
    // move earlier items, while references queued by a file reader are still to be bound to their
    // storage.
    resize(in.size());
    bool ok = true;
    for (size_t i = 0; i < in.size(); ++i) {
        // It lives for one turn of the loop, so that a fault inside item() can be told by its
        // index.
        ReadContext::Item detail(ctx, i);
        // The loop goes on after a bad item, so one load reports the faults of the whole list.
        if (!item(in[i], i)) ok = false;
    }
    return ok;
}

void WriteList(json& out, size_t count, const std::function<void(size_t, json&)>& item) {
    // Set even when count is 0, because a fresh json value is null and ReadList would refuse that.
    out = json::array();
    for (size_t i = 0; i < count; ++i) {
        json slot;
        item(i, slot);
        out.push_back(std::move(slot));
    }
}

}  // namespace codec_detail

// ========================================================================================= registry

namespace {
// A static inside a function is built at its first use, so types can register from the static
// initialisers of other source files whatever order these run in. The map holds pointers, so a
// TypeInfo stays at its address while others are added, and it lists names in sorted order.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> types;
    return types;
}

// The type and its bases, the type first (a base loop stops at the first repeat).
std::vector<const TypeInfo*> Chain(const TypeInfo* t) {
    std::vector<const TypeInfo*> chain;
    // The limit of 32 bounds the walk, and a base that is not registered ends it, because base()
    // is null then.
    for (; t && chain.size() < 32; t = t->base()) {
        if (std::find(chain.begin(), chain.end(), t) != chain.end()) break;
        chain.push_back(t);
    }
    return chain;
}
}  // namespace

// The base is looked up by name at each call and not stored, so a derived type may be registered
// before its base. Null stands both for "has no base" and for "base not registered"; Check tells
// the two apart.
const TypeInfo* TypeInfo::base() const { return m_baseName.empty() ? nullptr : ComponentRegistry::Find(m_baseName); }

// The chain starts at the type itself, so a field that a derived type redefines hides the one of
// its base.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const TypeInfo* t : Chain(this))
        for (auto& f : t->m_fields)
            if (f.name == field) return &f;
    return nullptr;
}

// Fields come out base first: for a chain C, B, A the order is A's, B's, then C's own. This is the
// order in which CopyTree copies and SaveObject visits them. The pointers lead into m_fields, so
// collect them once registration is finished.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    auto chain = Chain(this);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->m_fields)
            if (FindField(f.name) == &f) out.push_back(&f);  // skip a base field a derived type redefines
    return out;
}

// A type counts as its own kind, so the type's own name gives true as well as the names of its
// bases.
bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t : Chain(this))
        if (t->m_name == typeName) return true;
    return false;
}

bool TypeInfo::AddField(FieldInfo field) {
    // "type" and "enabled" are the component's own keys in the data
    if (field.name.empty() || field.name == "type" || field.name == "enabled") {
        LogError("component type '" + m_name + "': a field cannot be called '" + field.name + "'");
        return false;
    }
    // Just this type's own fields are compared. Using a name that a base has too is allowed and
    // hides the base's field, see FindField and AllFields.
    for (auto& f : m_fields)
        if (f.name == field.name) {
            LogError("component type '" + m_name + "': field '" + field.name + "' is registered twice");
            return false;
        }
    m_fields.push_back(std::move(field));
    return true;
}

const TypeInfo* ComponentRegistry::Find(const std::string& typeName) {
    auto it = Types().find(typeName);
    return it == Types().end() ? nullptr : it->second.get();
}

// An unknown name gives null and no log entry, so callers have to test the result.
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    const TypeInfo* t = Find(typeName);
    return t ? t->Create() : nullptr;
}

// Includes the fields of the bases, base first. An unknown type gives an empty list, the same as a
// type without fields.
std::vector<std::string> ComponentRegistry::FieldNames(const std::string& typeName) {
    std::vector<std::string> out;
    if (const TypeInfo* t = Find(typeName))
        for (const FieldInfo* f : t->AllFields()) out.push_back(f->name);
    return out;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (auto& [name, t] : Types()) out.push_back(name);
    return out;
}

// This can be told only after registration is over, since a base may come later than the types
// built on it. ValidateFolders puts these faults at the head of its report.
std::vector<std::string> ComponentRegistry::Check() {
    std::vector<std::string> faults;
    for (auto& [name, t] : Types())
        if (!t->baseName().empty() && !t->base())
            faults.push_back("component type '" + name + "': its base '" + t->baseName() + "' is not registered");
    return faults;
}

TypeInfo* ComponentRegistry::Add(std::string typeName, std::string baseName, TypeInfo::Factory factory) {
    auto& types = Types();
    // The first registration stays in force. The null result tells the caller that there is no
    // type to add fields to.
    if (types.count(typeName)) {
        LogError("component type '" + typeName + "' is registered twice");
        return nullptr;
    }
    // typeName is copied here because it is moved into the map key two steps below. The raw
    // pointer is taken before info gives up ownership, and stays good since the object itself does
    // not move.
    auto info = std::make_unique<TypeInfo>(typeName, std::move(baseName), std::move(factory));
    TypeInfo* raw = info.get();
    types.emplace(std::move(typeName), std::move(info));
    return raw;
}

// ===================================================================================== field access

namespace {

const FieldInfo* FindFieldOf(const Component& c, const std::string& field) {
    // Goes by the component's own type name and not by the static type Component, so fields of
    // derived types are found.
    const TypeInfo* t = ComponentRegistry::Find(c.TypeName());
    return t ? t->FindField(field) : nullptr;
}

// A live object by path from a root ("App/MgrData", inactive ones too) or by name (active ones).
GameObject* FindLive(const std::string& path) {
    // One leading slash is dropped, so "/App/MgrData" and "App/MgrData" are the same path. But
    // "/App" has no slash left and goes to the search by name.
    std::string p = !path.empty() && path[0] == '/' ? path.substr(1) : path;
    size_t slash = p.find('/');
    if (slash == std::string::npos) return Find(p);
    std::string first = p.substr(0, slash), rest = p.substr(slash + 1);
    // Several roots may share a name, so the search goes on to the next one when the rest of the
    // path is not below this one.
    for (GameObject* root : AllRootObjects())
        if (root->name() == first)
            if (GameObject* o = root->FindChild(rest)) return o;
    return nullptr;
}

// Setting a field of a live component: references by path, bound at once.
class LiveReader : public ReadContext {
 public:
    explicit LiveReader(std::string where) : m_where(std::move(where)) {}
    void Fail(const std::string& what) override {
        // The first fault is kept and later ones are dropped, because SetField has a single error
        // string to return.
        if (m_error.empty()) m_error = m_where + Detail() + ": " + what;
    }
    bool Reference(const json& in, Bind bind) override {
        const json* target = nullptr;
        std::string type;
        if (!ParseReference(in, *this, target, type)) return false;
        // Ids are handed out per file at load and save and mean nothing for live objects, which
        // are named by path here.
        if (!target->is_string()) {
            Fail("a reference by id works only inside a file; name the object by its path, got " + Describe(*target));
            return false;
        }
        GameObject* o = FindLive(target->get<std::string>());
        if (!o) {
            Fail("no object " + Describe(*target));
            return false;
        }
        // The target exists already, so the bind runs at once, unlike in FileReader, which has to
        // wait for the rest of the file.
        std::string error = bind(*o, type);
        if (!error.empty()) Fail(error);
        return error.empty();
    }
    const std::string& error() const { return m_error; }

 private:
    std::string m_where, m_error;
};

}  // namespace

std::optional<std::string> FieldText(const Component& component, const std::string& field) {
    const FieldInfo* f = FindFieldOf(component, field);
    // nullopt means there is no such field, which differs from a field whose text is empty.
    if (!f) return std::nullopt;
    return f->text(component);
}

GameObject* FieldObject(const Component& component, const std::string& field) {
    const FieldInfo* f = FindFieldOf(component, field);
    // object is set just for some fields, so it is tested before the call. Null can mean no such
    // field, a field that is no reference, or a reference that is empty.
    return f && f->object ? f->object(component) : nullptr;
}

// error may be null for callers that want the yes or no alone. It is written on failure and left
// untouched on success.
bool SetField(Component& component, const std::string& field, const json& value, std::string* error) {
    std::string where = "object '" + component.gameObject().Path() + "', component '" + component.TypeName() +
                        "', field '" + field + "'";
    const FieldInfo* f = FindFieldOf(component, field);
    if (!f) {
        if (error) *error = where + ": no such field";
        return false;
    }
    LiveReader reader(where);
    bool ok = false;
    try {
        // Both tests count: a read may return true and still have recorded a fault, and that has
        // to come back as a failure.
        ok = f->read(component, value, reader) && reader.error().empty();
    } catch (const std::exception& e) {
        // ok is still false here, so an exception from a codec or its callbacks becomes an
        // ordinary refusal. If a fault came before it, Fail keeps that one.
        reader.Fail(std::string("internal error: ") + e.what());
    }
    // A read can also return false without saying why; "refused" makes sure the caller gets some
    // text.
    if (!ok && error) *error = reader.error().empty() ? where + ": refused" : reader.error();
    return ok;
}

// ======================================================================================= the loader

namespace {

// Where in a file a fault is.
struct Location {
    // Levels not reached yet stay empty, and FailAt leaves them out of the message.
    std::string object, component, field;
};

// Collects faults and carries on, so one load can report many. Whoever walks the file sets loc
// before reading a value, and Fail takes the place from there. References go into a queue and are
// bound by ResolveReferences once the objects exist.
class FileReader : public ReadContext {
 public:
    explicit FileReader(std::string file) : m_file(std::move(file)) {}

    bool readsInPlace() const override { return true; }
    void Fail(const std::string& what) override { FailAt(loc, Detail(), what); }

    void FailAt(const Location& at, const std::string& detail, const std::string& what) {
        // The list holds at most 101 entries: 100 faults and the closing note. The note brings the
        // size past the limit, so later calls return at once and it appears a single time.
        if (faults.size() > kMaxFaults) return;
        if (faults.size() == kMaxFaults) {
            faults.push_back(m_file + ": more faults follow; fix these first");
            return;
        }
        std::string s = m_file + ": ";
        // A full message looks like "data/scenes/Main.json: object 'App/Door', component 'Hinge',
        // field 'axis': expected a number, got null". Without an object it shrinks to the file
        // name and the fault.
        if (!at.object.empty()) s += "object " + Quote(at.object);
        if (!at.component.empty()) s += ", component " + Quote(at.component);
        if (!at.field.empty()) s += ", field " + Quote(at.field);
        s += detail;
        if (!at.object.empty() || !detail.empty()) s += ": ";
        faults.push_back(s + what);
    }

    bool Reference(const json& in, Bind bind) override {
        const json* target = nullptr;
        std::string type;
        if (!ParseReference(in, *this, target, type)) return false;
        if (!target->is_number_integer()) {
            Fail("a reference names an object of this file by its id, got " + Describe(*target));
            return false;
        }
        // bound to the field's storage later: each field is read once per file (see ApplySettings)
        m_pending.push_back({target->get<int64_t>(), std::move(type), std::move(bind), loc, Detail()});
        // True means the reference is well formed, no more. Whether its id exists shows in
        // ResolveReferences, because the target may stand further down in the file.
        return true;
    }

    bool AddId(const json& id, GameObject& o, const std::string& path) {
        if (!id.is_number_integer()) {
            Fail("an id is a whole number, got " + Describe(id));
            return false;
        }
        // emplace leaves an existing entry alone, so the first object keeps the id and the message
        // can name it by the path stored with it.
        auto [it, added] = m_ids.emplace(id.get<int64_t>(), std::make_pair(&o, path));
        if (!added) Fail("id " + Describe(id) + " is already used by object " + Quote(it->second.second));
        return added;
    }

    // Every object exists now: bind the references.
    void ResolveReferences() {
        for (auto& p : m_pending) {
            auto it = m_ids.find(p.id);
            if (it == m_ids.end()) {
                // FailAt gets the place saved with the reference, since loc has long moved on from
                // the field that holds it.
                FailAt(p.at, p.detail, "dangling reference: no object with id " + std::to_string(p.id) + " in this file");
                continue;
            }
            // The callback checks the target as well, for instance that the object reference has
            // no component type, and its text becomes a fault at the same saved place.
            std::string error = p.bind(*it->second.first, p.type);
            if (!error.empty()) FailAt(p.at, p.detail, "dangling reference: " + error);
        }
        m_pending.clear();
    }

    // TreeBuilder writes this on the way down the tree. A stale level would put a fault in the
    // wrong place, so it is set again whenever the walk moves to another object, component or
    // field.
    Location loc;
    // The load functions take an empty list as success; nothing else marks a failed file.
    std::vector<std::string> faults;

 private:
    // Keeps the place and the detail text by value, because both will have changed by the time the
    // reference is bound.
    struct Pending {
        int64_t id;
        std::string type;
        Bind bind;
        Location at;
        std::string detail;
    };
    std::string m_file;
    std::vector<Pending> m_pending;
    // The path is there for the message about an id used twice. The object pointers stay good
    // while the tree is put together, as handing a unique_ptr to a parent does not move the
    // object.
    std::map<int64_t, std::pair<GameObject*, std::string>> m_ids;
};

const std::set<std::string> kObjectKeys{"name",     "id",    "tag",        "layer",   "active", "position",
                                        "rotation", "scale", "components", "children"};
// An instance has "set" where an object has "components" and "children": it can change fields of
// what the template brings, but its entry cannot add parts of its own.
const std::set<std::string> kInstanceKeys{"template", "name",     "id",    "tag", "layer",
                                          "active",   "position", "rotation", "scale", "set"};

// Builds one object per JSON entry and goes down into its children, reporting to the shared
// FileReader. It does not stop at faults; the load functions throw the finished tree away if there
// were any.
class TreeBuilder {
 public:
    explicit TreeBuilder(FileReader& r) : m_r(r) {}

    // Always returns an object (possibly a stand-in) so that one fault does not hide the next.
    std::unique_ptr<GameObject> Build(const json& j, const std::string& parentPath, const std::string& slot,
                                      int depth) {
        // Until the name is known, the object goes by its place in the list, such as "App/#2".
        m_r.loc = {JoinPath(parentPath, slot), "", ""};
        if (!j.is_object()) {
            m_r.Fail("expected an object, got " + ReadContext::Describe(j));
            return std::make_unique<GameObject>();
        }
        // For an instance the name stays empty when none is given, so that BuildInstance can tell
        // this and keep the name of the template's root.
        std::string name = j.contains("template") ? std::string() : "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string()) name = it->get<std::string>();
            else m_r.Fail("a name is a string, got " + ReadContext::Describe(*it));
        }
        // This has to come before the key check below, since "template" and "set" are not among
        // the keys of a plain object.
        if (j.contains("template")) return BuildInstance(j, parentPath, name, slot);

        std::string path = JoinPath(parentPath, name);
        m_r.loc = {path, "", ""};
        CheckKeys(j, kObjectKeys, "an object");
        auto o = std::make_unique<GameObject>(name);
        ReadCommon(j, *o, path);
        if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *o, path);
        if (auto it = j.find("children"); it != j.end()) {
            m_r.loc = {path, "", ""};
            if (!it->is_array()) {
                m_r.Fail("\"children\" is a list of objects, got " + ReadContext::Describe(*it));
            } else if (depth + 1 >= kMaxDepth) {
                // Roots are at depth 0, so 63 is the deepest level and makes 64 in all. An object
                // there may not have "children", and the recursion ends.
                m_r.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
            } else {
                // A child is first named by its index, and its own Build swaps that for the real
                // name. The children keep the order of the list.
                for (size_t i = 0; i < it->size(); ++i)
                    o->AddChild(Build((*it)[i], path, "#" + std::to_string(i), depth + 1));
            }
        }
        return o;
    }

 private:
    // An unknown key is a fault and not ignored, because a misspelt "positon" would otherwise
    // leave the object at its default without a word.
    void CheckKeys(const json& j, const std::set<std::string>& allowed, const char* what) {
        for (auto& [key, value] : j.items())
            if (!allowed.count(key)) m_r.Fail("unknown key " + Quote(key) + " in " + what);
    }

    // name is read already; id, tag, layer, active and the local pose.
    void ReadCommon(const json& j, GameObject& o, const std::string& path) {
        // For an instance this gives the id to the copied root. Objects deeper in the template get
        // no id in this file, so references here cannot name them.
        if (auto it = j.find("id"); it != j.end()) m_r.AddId(*it, o, path);
        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string()) o.SetTag(it->get<std::string>());
            else m_r.Fail("a tag is a string, got " + ReadContext::Describe(*it));
        }
        if (auto it = j.find("layer"); it != j.end()) {
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
                o.SetLayer(static_cast<int>(it->get<int64_t>()));
            else m_r.Fail("a layer is a whole number 0..31, got " + ReadContext::Describe(*it));
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean()) o.SetActive(it->get<bool>());
            else m_r.Fail("\"active\" is true or false, got " + ReadContext::Describe(*it));
        }
        Transform& t = o.transform();
        if (auto it = j.find("position"); it != j.end()) {
            // Naming the field lets the codec's own message say where it went wrong. A pose key
            // that is missing or faulty leaves the transform as it was, which for an instance is
            // the template's value.
            m_r.loc.field = "position";
            Vec3 p = t.localPosition();
            if (Codec<Vec3>::Read(*it, p, m_r)) t.SetLocalPosition(p);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            m_r.loc.field = "rotation";
            float e[3] = {0, 0, 0};
            if (it->is_number()) {  // one angle: a turn in the screen plane
                // 90 becomes (0, 0, 90). The value is read into the z slot, and the rotation is
                // set only if that worked.
                if (ReadFloat(*it, e[2], m_r)) t.SetLocalEulerAngles({0, 0, e[2]});
            } else if (ReadFloats(*it, 3, 3, e, "[x, y, z] in degrees or one angle", m_r)) {
                t.SetLocalEulerAngles({e[0], e[1], e[2]});
            }
        }
        if (auto it = j.find("scale"); it != j.end()) {
            m_r.loc.field = "scale";
            // Starts at 1, so a scale of [2, 2] keeps z at 1 and does not flatten the object.
            float s[3] = {1, 1, 1};
            if (ReadFloats(*it, 2, 3, s, "[x, y, z]", m_r)) t.SetLocalScale({s[0], s[1], s[2]});
        }
        // Without this, faults that come later for the same object would still name its last pose
        // field.
        m_r.loc.field.clear();
    }

    void ReadComponents(const json& list, GameObject& o, const std::string& path) {
        m_r.loc = {path, "", ""};
        if (!list.is_array()) {
            m_r.Fail("\"components\" is a list, got " + ReadContext::Describe(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& cj = list[i];
            // The index stands in for the type until that has been checked, as the entry may have
            // no usable "type" to show.
            m_r.loc = {path, "#" + std::to_string(i), ""};
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                m_r.Fail("a component is an object with a \"type\", got " + ReadContext::Describe(cj));
                continue;
            }
            std::string type = cj["type"].get<std::string>();
            m_r.loc.component = type;
            const TypeInfo* info = ComponentRegistry::Find(type);
            if (!info) {
                m_r.Fail("unknown component type");
                continue;
            }
            // The component joins the object before its fields are read, so they are read in their
            // final place and queued references stay bound to storage that does not move.
            Component* c = o.AddComponent(info->Create());
            // nlohmann::json keeps object keys sorted, so fields are read in the order of their
            // names and not as the file lists them. A field's reader cannot count on another field
            // being there already.
            for (auto& [key, value] : cj.items()) {
                if (key == "type") continue;
                m_r.loc.field = key;
                if (key == "enabled") {
                    bool on = true;
                    if (Codec<bool>::Read(value, on, m_r)) c->SetEnabled(on);
                    continue;
                }
                ReadField(*info, *c, key, value);
            }
        }
        m_r.loc = {path, "", ""};
    }

    void ReadField(const TypeInfo& info, Component& c, const std::string& name, const json& value) {
        const FieldInfo* f = info.FindField(name);
        if (!f) {
            m_r.Fail("unknown field");
            return;
        }
        // The result can be ignored, since a read that fails reports to m_r and a recorded fault
        // is enough to refuse the file.
        f->read(c, value, m_r);
    }

    std::unique_ptr<GameObject> BuildInstance(const json& j, const std::string& parentPath, std::string name,
                                              const std::string& slot) {
        const json& tj = j["template"];
        std::string shownName = name.empty() ? slot : name;
        m_r.loc = {JoinPath(parentPath, shownName), "", ""};
        CheckKeys(j, kInstanceKeys, "a template instance");
        if (!tj.is_string()) {
            m_r.Fail("\"template\" is a resource path, got " + ReadContext::Describe(tj));
            return std::make_unique<GameObject>(shownName);
        }
        std::string tpath = tj.get<std::string>();
        std::string error;
        // The cast gives null for an asset of another kind while error stays empty, and the next
        // line uses that to tell this case from a load that failed.
        auto tmpl = std::dynamic_pointer_cast<Template>(Resources::TryLoad(tpath, typeid(Template), error));
        if (!tmpl && error.empty()) error = "not a template";
        if (tmpl && tmpl->empty()) error = "the template has been emptied";
        std::unique_ptr<GameObject> o;
        if (error.empty()) {
            // Each instance gets its own copy of the tree, so the keys and settings applied below
            // do not reach the template or its other instances. The copies have had their OnCopied
            // call by then.
            o = CopyTree(tmpl->root());
            if (!name.empty()) o->SetName(name);
        } else {
            m_r.Fail("template " + Quote(tpath) + ": " + error);
            o = std::make_unique<GameObject>(shownName);
        }
        // The path is worked out again, because the name may have come from the template's root.
        std::string path = JoinPath(parentPath, o->name());
        m_r.loc = {path, "", ""};
        ReadCommon(j, *o, path);
        if (auto it = j.find("set"); it != j.end() && error.empty()) ApplySettings(*it, *o, path, tpath);
        return o;
    }

    // "Body/Wheel:SpriteRenderer.color": value — a field of a component below (or on) the instance.
    void ApplySettings(const json& set, GameObject& instance, const std::string& path, const std::string& tpath) {
        if (!set.is_object()) {
            m_r.Fail("\"set\" is an object of \"Path:Type.field\": value, got " + ReadContext::Describe(set));
            return;
        }
        // Keyed by the component found and not by the text of the key, so that different spellings
        // of one target are recognised.
        std::set<std::tuple<const Component*, std::string>> done;
        for (auto& [key, value] : set.items()) {
            m_r.loc = {path, "", ""};
            // "Body/Wheel:SpriteRenderer.color" splits into "Body/Wheel", "SpriteRenderer" and
            // "color". The last colon counts, so object names may hold colons; without one the
            // setting is for the instance's root.
            size_t colon = key.rfind(':');
            std::string below = colon == std::string::npos ? std::string() : key.substr(0, colon);
            std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
            size_t dot = rest.find('.');
            // Refuses "color" (no dot), ".color" (no type) and "SpriteRenderer." (no field), so
            // type and field are both non-empty below.
            if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
                m_r.Fail("a setting is \"Path/Below:Type.field\" or \"Type.field\", got " + Quote(key));
                continue;
            }
            std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
            GameObject* target = below.empty() ? &instance : instance.FindChild(below);
            if (!target) {
                m_r.Fail("setting " + Quote(key) + ": template " + Quote(tpath) + " has no object " + Quote(below));
                continue;
            }
            // From here faults are reported at the object below the instance, no longer at its
            // root.
            m_r.loc = {below.empty() ? path : JoinPath(path, below), type, ""};
            Component* c = target->GetComponentByTypeName(type);
            const TypeInfo* info = ComponentRegistry::Find(type);
            if (!c || !info) {
                m_r.Fail("setting " + Quote(key) + ": no such component there");
                continue;
            }
            m_r.loc.field = field;
            // "Type.f" and ":Type.f" name the same field: reading it twice would leave references
            // bound to storage the second read replaced
            if (!done.emplace(c, field).second) {
                m_r.Fail("setting " + Quote(key) + ": this field is already set by another setting");
                continue;
            }
            // References in a setting are resolved with the others of this file, so their ids are
            // those of the file that holds the instance and not of the template's file.
            ReadField(*info, *c, field, value);
        }
    }

    FileReader& m_r;
};

// Parses the document and builds its root objects. False when the text is not even JSON.
bool BuildFile(std::string_view text, FileReader& r, std::vector<std::unique_ptr<GameObject>>& roots) {
    json doc;
    try {
        // Comments are allowed in data files. Only syntax errors are caught here; other exceptions
        // of the parser go up to the load functions, which report them as an internal error.
        doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // The library starts its messages with a tag such as "[json.exception.parse_error.101] ",
        // which is cut off so that the text begins with the fault itself.
        if (size_t at = what.find("] "); what.rfind("[json.exception", 0) == 0 && at != std::string::npos)
            what = what.substr(at + 2);
        r.FailAt({}, "", "bad JSON: " + what);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        r.FailAt({}, "", "expected {\"objects\": [...]} at the top, got " + ReadContext::Describe(doc));
        return false;
    }
    // An unknown key is reported but does not stop the build, so faults in the objects show up in
    // the same run.
    for (auto& [key, value] : doc.items())
        if (key != "objects") r.FailAt({}, "", "unknown top-level key " + Quote(key));
    TreeBuilder builder(r);
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) roots.push_back(builder.Build(objects[i], "", "#" + std::to_string(i), 0));
    // Clears the place of the last object, so that nothing reported from here on is pinned to it
    // by mistake.
    r.loc = {};
    // Runs after the last root is built, so references may point forward and across roots. It also
    // has to happen while roots still owns the objects, as the queued callbacks write into their
    // components.
    r.ResolveReferences();
    // True says that the file had the right outline. Its objects may still have faults, so callers
    // look at r.faults as well.
    return true;
}

std::string InternalFault(const std::string& file, const char* what) {
    return file + ": internal error while loading: " + what;
}

}  // namespace

SceneLoadResult LoadSceneFromString(std::string_view text, const std::string& fileName, const std::string& sceneName) {
    SceneLoadResult result;
    try {
        FileReader r(fileName);
        std::vector<std::unique_ptr<GameObject>> roots;
        // The result is not needed: where it is false a fault has been recorded, and the test
        // below sees that.
        BuildFile(text, r, roots);
        if (r.faults.empty()) {
            result.scene = std::make_unique<Scene>(sceneName);
            for (auto& o : roots) result.scene->AddRoot(std::move(o));
        }
        result.faults = std::move(r.faults);
    } catch (const std::exception& e) {
        // Drops a scene that may be half filled. Faults gathered before the exception are gone
        // with r, so the internal error may be the only entry.
        result.scene.reset();
        result.faults.push_back(InternalFault(fileName, e.what()));
    }
    return result;
}

TemplateLoadResult LoadTemplateFromString(std::string_view text, const std::string& fileName,
                                          const std::string& resourcePath) {
    TemplateLoadResult result;
    try {
        FileReader r(fileName);
        std::vector<std::unique_ptr<GameObject>> roots;
        // The count is looked at only if the outline was right; a file that is not JSON would
        // otherwise also be told it has 0 roots.
        if (BuildFile(text, r, roots) && roots.size() != 1)
            r.FailAt({}, "", "a template holds exactly one root object, found " + std::to_string(roots.size()));
        if (r.faults.empty()) {
            // No faults implies exactly one root, thanks to the check above, so front() is valid
            // here.
            result.tmpl = std::make_shared<Template>(std::move(roots.front()));
            result.tmpl->SetPath(resourcePath);
        }
        result.faults = std::move(r.faults);
    } catch (const std::exception& e) {
        result.tmpl.reset();
        result.faults.push_back(InternalFault(fileName, e.what()));
    }
    return result;
}

// ========================================================================================== copying

namespace {
// First pass of CopyTree: makes the objects and their components with name, tag, pose and flags,
// but no field values yet. It fills the maps in ctx and lists the pairs in made, a parent's before
// those of its children.
std::unique_ptr<GameObject> CopyNode(const GameObject& from, CopyContext& ctx,
                                     std::vector<std::pair<const Component*, Component*>>& made) {
    auto o = std::make_unique<GameObject>(from.name());
    ctx.objects[&from] = o.get();
    o->SetTag(from.tag());
    o->SetLayer(from.layer());
    o->SetActive(from.activeSelf());
    const Transform& ft = from.transform();
    o->transform().SetLocalPosition(ft.localPosition());
    o->transform().SetLocalRotation(ft.localRotation());
    o->transform().SetLocalScale(ft.localScale());
    for (auto& c : from.components()) {
        // A component that is no longer alive is not carried over into the copy.
        if (!c->alive()) continue;
        const TypeInfo* info = ComponentRegistry::Find(c->TypeName());
        if (!info) {
            LogError("copying '" + from.Path() + "': component type '" + c->TypeName() +
                     "' is not registered and is left out");
            continue;
        }
        Component* copy = o->AddComponent(info->Create());
        copy->SetEnabled(c->enabled());
        // CopyContext::Map uses this entry in the second pass to send references to the new
        // component.
        ctx.components[c.get()] = copy;
        made.emplace_back(c.get(), copy);
    }
    for (int i = 0; i < from.childCount(); ++i) o->AddChild(CopyNode(*from.GetChild(i), ctx, made));
    return o;
}
}  // namespace

// Works in three passes: make the objects, copy the fields, then tell the components. It serves
// template instances, among others; the result has no parent and belongs to the caller.
std::unique_ptr<GameObject> CopyTree(const GameObject& original) {
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> made;
    auto root = CopyNode(original, ctx, made);
    // every copy exists before any field is copied, so references inside the tree can be remapped
    for (auto& [from, to] : made)
        if (const TypeInfo* info = ComponentRegistry::Find(from->TypeName()))
            for (const FieldInfo* f : info->AllFields()) f->copy(*from, *to, ctx);
    // A pass of its own, so that a component may look at others in the tree from OnCopied and find
    // their fields copied already.
    for (auto& [from, to] : made) to->OnCopied(*from);
    return root;
}

// ========================================================================================== writing

namespace {
// Numbers an object before its children, going on from what is in the map: a root A with children
// B and D, where B has a child C, gives A 1, B 2, C 3, D 4. A second root starts at 5, so ids are
// unique in the file.
void AssignIds(const GameObject& o, WriteContext& ctx) {
    int next = static_cast<int>(ctx.ids.size()) + 1;
    ctx.ids[&o] = next;
    for (int i = 0; i < o.childCount(); ++i) AssignIds(*o.GetChild(i), ctx);
}

// Euler angles to a thousandth of a degree: a rotation read back from its quaternion comes out as
// 89.99999, which would make every save differ from the last.
json Angles(Vec3 e) {
    auto round = [](float v) {
        double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
        // 359.9996 rounds to 360, which is the same turn as 0. Mapping it to 0 lets SaveObject see
        // a rotation not worth writing.
        if (r >= 360.0) r -= 360.0;
        // Comparing with 0 is also true for -0, so a tiny negative angle such as -0.0001 is
        // written as plain 0.
        return static_cast<float>(r == 0 ? 0.0 : r);
    };
    return json::array({JsonNumber(round(e.x)), JsonNumber(round(e.y)), JsonNumber(round(e.z))});
}

// Writes one object and, through recursion, what is below it. Values equal to the loader's
// defaults are left out to keep files short. A template instance is written out as plain objects,
// as there is no "template" key here.
json SaveObject(const GameObject& o, WriteContext& ctx) {
    json j = json::object();
    j["name"] = o.name();
    // AssignIds has been through the whole tree by now, so this is not 0, and neither is the id of
    // an object further down that a field refers to.
    j["id"] = ctx.IdOf(&o);
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    if (o.layer() != 0) j["layer"] = o.layer();
    if (!o.activeSelf()) j["active"] = false;
    const Transform& t = o.transform();
    // A pose holds no references, so an empty context will do for writing it.
    WriteContext none;
    if (!(t.localPosition() == Vec3{})) j["position"] = Written(t.localPosition(), none);
    json angles = Angles(t.localEulerAngles());
    // The comparison is made after rounding, so a rotation off by less than half a thousandth of a
    // degree counts as none.
    if (angles != json::array({0, 0, 0})) j["rotation"] = angles;
    if (!(t.localScale() == Vec3{1, 1, 1})) j["scale"] = Written(t.localScale(), none);
    json components = json::array();
    for (auto& c : o.components()) {
        if (!c->alive()) continue;
        const TypeInfo* info = ComponentRegistry::Find(c->TypeName());
        if (!info) {
            LogWarning("saving '" + o.Path() + "': component type '" + c->TypeName() + "' is not registered and is left out");
            continue;
        }
        json cj{{"type", info->name()}};
        if (!c->enabled()) cj["enabled"] = false;
        // Fields are written even at their default values. cj[f->name] makes the slot that the
        // codec fills, and it cannot overwrite "type" or "enabled", because AddField refuses these
        // names.
        for (const FieldInfo* f : info->AllFields()) f->write(*c, ctx, cj[f->name]);
        components.push_back(std::move(cj));
    }
    if (!components.empty()) j["components"] = std::move(components);
    json children = json::array();
    for (int i = 0; i < o.childCount(); ++i) children.push_back(SaveObject(*o.GetChild(i), ctx));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
}  // namespace

json SaveToJson(const std::vector<GameObject*>& roots) {
    // One context for all roots, so a reference from one root's tree into another's finds its id.
    WriteContext ctx;
    for (GameObject* r : roots)
        if (r && r->alive()) AssignIds(*r, ctx);
    // The second loop must skip the same roots as the first, null and dead ones, or objects
    // without an id would be written.
    json objects = json::array();
    for (GameObject* r : roots)
        if (r && r->alive()) objects.push_back(SaveObject(*r, ctx));
    return json{{"objects", std::move(objects)}};
}

// The cast merely fits the list's element type; the saving code takes the objects as const.
json SaveToJson(const GameObject& root) { return SaveToJson(std::vector<GameObject*>{const_cast<GameObject*>(&root)}); }

// ================================================================================ scene files, checks

namespace {

// The text is held weakly: registering a scene does not keep its bundle in memory, and an expired
// text means that the source is gone.
struct SceneSource {
    std::string fileName;
    std::weak_ptr<const std::string> text;
};
std::map<std::string, SceneSource>& SceneSources() {
    static std::map<std::string, SceneSource> sources;
    return sources;
}

// A scene name is one plain file name: nothing that climbs out of data/scenes.
bool ValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    // The length is given because the list holds a zero byte: built from the bare literal, the
    // string would end after the backslash and miss the colon.
    return name.find_first_of(std::string("/\\\0:", 4)) == std::string::npos;
}

// Puts the name into a path as it stands, so callers check it with ValidSceneName first.
std::string SceneFile(const std::string& name) { return Resources::DataDir() + "/scenes/" + name + ".json"; }

// Loads a template file with the load-in-progress guard a cached load would have.
TemplateLoadResult LoadTemplateAt(const std::string& path, const std::string& text, const std::string& fileName) {
    std::string error;
    // On a refusal EndLoading must not run, because this call did not begin the load. The early
    // return sees to that.
    if (!Resources::BeginLoading(path, error)) return {nullptr, {fileName + ": " + error}};
    auto result = LoadTemplateFromString(text, fileName, path);
    // Has to match the BeginLoading above. Standard exceptions do not skip it, since
    // LoadTemplateFromString turns them into faults.
    Resources::EndLoading(path);
    return result;
}

}  // namespace

// A later call for the same name replaces the earlier source. While the text lives it takes
// precedence over a file of that name in the data folder.
void RegisterSceneSource(const std::string& sceneName, const std::string& fileName,
                         std::weak_ptr<const std::string> text) {
    SceneSources()[sceneName] = {fileName, std::move(text)};
}

SceneLoadResult LoadSceneFile(const std::string& sceneName) {
    if (!ValidSceneName(sceneName)) return {nullptr, {"'" + sceneName + "' is not a valid scene name"}};
    auto& sources = SceneSources();
    if (auto it = sources.find(sceneName); it != sources.end()) {
        // lock() gives a shared owner, so the text cannot go away while it is being parsed.
        if (auto text = it->second.text.lock()) return LoadSceneFromString(*text, it->second.fileName, sceneName);
        sources.erase(it);  // its bundle was unloaded
    }
    std::string fileName = "data/scenes/" + sceneName + ".json";
    std::string text, error;
    // The real path is used for reading, and the short one, starting at data/, for messages, so
    // that these do not depend on where the data folder is.
    if (!Resources::ReadFile(SceneFile(sceneName), text, error)) return {nullptr, {fileName + ": " + error}};
    return LoadSceneFromString(text, fileName, sceneName);
}

bool SceneFileExists(const std::string& sceneName) {
    if (!ValidSceneName(sceneName)) return false;
    auto& sources = SceneSources();
    // An expired source does not count, but it is left in the map for LoadSceneFile to remove. The
    // answer then depends on the file on disk, the same order that a load follows.
    if (auto it = sources.find(sceneName); it != sources.end() && !it->second.text.expired()) return true;
    std::error_code ec;
    // With an error code the call does not throw, and a path that cannot be examined counts as not
    // there.
    return fs::is_regular_file(SceneFile(sceneName), ec);
}

namespace {
std::vector<std::string> ValidateFolders() {
    std::vector<std::string> faults = ComponentRegistry::Check();
    auto add = [&faults](std::vector<std::string> more) {
        faults.insert(faults.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    fs::path data = Resources::DataDir();
    std::error_code ec;
    // Without the folder there is nothing to walk, so this one fault replaces the list.
    if (!fs::is_directory(data, ec)) return {"no data folder at " + data.string()};

    std::vector<fs::path> scenes;
    // If the folder cannot be opened, ec takes the error and the loop has no turns, so data
    // without scenes is no fault.
    for (auto& e : fs::directory_iterator(data / "scenes", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") scenes.push_back(e.path());
    // A directory is listed in no fixed order; sorting keeps the report the same from run to run
    // and between machines.
    std::sort(scenes.begin(), scenes.end());
    for (auto& file : scenes) {
        std::string fileName = "data/scenes/" + file.filename().string(), text, error;
        if (!Resources::ReadFile(file.string(), text, error)) {
            faults.push_back(fileName + ": " + error);
            continue;
        }
        // The file goes through the real loader, so the check cannot drift from what a load
        // accepts. The scene built on the way is dropped at once.
        add(LoadSceneFromString(text, fileName, file.stem().string()).faults);
    }

    std::vector<fs::path> resources;
    for (auto& e : fs::recursive_directory_iterator(data / "resources", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") resources.push_back(e.path());
    std::sort(resources.begin(), resources.end());
    for (auto& file : resources) {
        // Gives the path as resources are named: "data/resources/UI/Button.json" becomes
        // "UI/Button". generic_string uses forward slashes on every platform, which the prefix
        // tests below need.
        std::string rel = fs::relative(file, data / "resources").replace_extension().generic_string();
        std::string fileName = "data/resources/" + rel + ".json", text, error;
        if (!Resources::ReadFile(file.string(), text, error)) {
            faults.push_back(fileName + ": " + error);
            continue;
        }
        // rfind with position 0 looks at the start alone, so this is a test for a prefix.
        if (rel.rfind("Animations/", 0) == 0 || rel.rfind("Skeletons/", 0) == 0) {  // clips, controllers, skeletons
            add(ValidateAnimationFile(rel, text, fileName));
            continue;
        }
        if (rel.rfind("Jsons/", 0) == 0) {  // text assets: only their JSON is checked
            if (!json::accept(text, /*ignore_comments=*/true)) faults.push_back(fileName + ": bad JSON");
            continue;
        }
        // What is left is taken to be a template. It is parsed from the text just read, under the
        // guard that a load by path would have.
        add(LoadTemplateAt(rel, text, fileName).faults);
    }
    return faults;
}
}  // namespace

std::vector<std::string> ValidateAll() {
    try {
        // The error codes inside cover opening the folders; stepping through them can still throw,
        // and this turns that into a fault in the report.
        return ValidateFolders();
    } catch (const std::exception& e) {  // an unreadable folder, say
        return {"validating " + Resources::DataDir() + ": " + e.what()};
    }
}

// Call this once at start-up, before a scene is asked for by name: the two callbacks are how
// SceneManager gets to the loader and the existence test here.
void InstallDataLoaders() {
    Texture::RegisterLoaders();
    SceneManager::SetBuilder(
        [](const std::string& name, std::string& error) -> std::unique_ptr<Scene> {
            SceneLoadResult r = LoadSceneFile(name);
            if (!r.scene) {
                // Faults are joined with line breaks, since the callback has one string for them.
                for (auto& f : r.faults) error += (error.empty() ? "" : "\n") + f;
                // A null scene always comes with some text, so the caller has something to show.
                if (error.empty()) error = "no such scene";
            }
            return std::move(r.scene);
        },
        [](const std::string& name) { return SceneFileExists(name); });
}

}  // namespace tt
