// The field codecs of scene data: enums, numbers, text, vectors, colours, references, and the JSON
// halves of the generic codecs.
#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/log.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;

// Text of nothing but white space gives an empty string. The casts are needed because std::isspace
// is undefined for negative char values, which UTF-8 bytes can be.
std::string data_internal::Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// ============================================================================================ enums

EnumTable MakeEnumTable(const char* typeName, const char* names, const int64_t* values, size_t count) {
    // Pairs the comma-separated names with the values by position: "Red, Green" with {0, 5} gives
    // Red = 0 and Green = 5.
    EnumTable t;
    t.typeName = typeName;
    std::string_view all(names);
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t comma = all.find(',', start);
        std::string_view part = all.substr(start, comma == std::string_view::npos ? all.npos : comma - start);
        t.entries.emplace_back(Trim(part), values[i]);
        // After the last name `start` stays at the end of the text, so if `count` exceeds the
        // number of names the remaining values get empty names instead of reading past the end.
        start = comma == std::string_view::npos ? all.size() : comma + 1;
    }
    return t;
}

// When two names share a value the earlier one is returned, so that is the name written to files.
// The pointer leads into the table and is valid as long as its entries are.
const std::string* EnumTable::NameOf(int64_t value) const {
    for (auto& [name, v] : entries)
        if (v == value) return &name;
    return nullptr;
}

// The match is exact, including upper and lower case.
std::optional<int64_t> EnumTable::ValueOf(std::string_view name) const {
    for (auto& [n, v] : entries)
        if (n == name) return v;
    return std::nullopt;
}

std::string EnumTable::NameList() const {
    std::string s;
    for (auto& [n, v] : entries) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// ========================================================================================== numbers

namespace {
template <class F>
std::string Shortest(F v) {
    if (v == 0) return "0";  // and never "-0"
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[64];
    // Gives the shortest text that reads back as the same value of type F, which is why this is a
    // template: the float 0.1 gives "0.1", while widened to double it would give
    // 0.10000000149011612. The longest double needs 24 characters, so the buffer cannot run out.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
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
    std::string s = Shortest(v);
    // Goes through the short text instead of widening the float directly, so that 0.1f is stored
    // as 0.1 and not with the digits of its rounding error.
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    // Below 1e15 a whole double converts to int64_t exactly. Larger values stay floating-point,
    // which also keeps the cast within range.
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
            bool cut = s.size() > 40;
            // The cut at 40 bytes may fall inside a UTF-8 character. The replace handler
            // substitutes the broken part where dump would otherwise throw while a fault is being
            // reported.
            std::string shown = json(cut ? s.substr(0, 40) : s).dump(-1, ' ', false, json::error_handler_t::replace);
            // dump has put quotes round the text, so the dots go in before the last character, the
            // closing quote.
            if (cut) shown.insert(shown.size() - 1, "...");
            return shown;
        }
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "a value";
    }
}

// Each entry brings its own leading comma, the first included, so the result is meant to follow
// other text; with no entries it is empty.
std::string ReadContext::Detail() const {
    std::string s;
    for (auto& d : m_detail) s += ", " + d;
    return s;
}

// Reports the failure itself and returns null, so a caller such as ReadAsset passes the failure on
// without a second message.
std::shared_ptr<Asset> ReadContext::LoadAsset(const std::string& path, std::type_index type) {
    std::string error;
    auto asset = Resources::TryLoad(path, type, error);
    if (!asset) Fail("asset " + Quote(path) + ": " + error);
    return asset;
}

// 0 stands for "not among the objects being written", so it must not be given out as a real id.
// The Ref<GameObject> codec writes null for it.
int WriteContext::IdOf(const GameObject* object) const {
    auto it = ids.find(object);
    return it == ids.end() ? 0 : it->second;
}

// A reference to something inside the copied set leads to its copy; one to something outside is
// returned unchanged, so the copy goes on pointing at the same outside object.
GameObject* CopyContext::Map(GameObject* original) const {
    auto it = objects.find(original);
    return it == objects.end() ? original : it->second;
}

Component* CopyContext::Map(Component* original) const {
    auto it = components.find(original);
    return it == components.end() ? original : it->second;
}

namespace {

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

// The accepted forms meet in `v`, which stays empty when the value is out of range, so one message
// below serves them all. `out` is written only on success.
bool Codec<int32_t>::Read(const json& in, int32_t& out, ReadContext& ctx) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    std::optional<int64_t> v;
    // Must be tested before is_number_integer, which is true for unsigned numbers as well:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range check.
    if (in.is_number_unsigned()) {
        if (in.get<uint64_t>() <= static_cast<uint64_t>(hi)) v = static_cast<int64_t>(in.get<uint64_t>());
    } else if (in.is_number_integer()) {
        v = in.get<int64_t>();
    } else if (in.is_number_float()) {
        double d = in.get<double>();
        // 3.0 is accepted and 3.5 refused. NaN is refused here too, as it is unequal to itself.
        if (d != std::floor(d)) {
            ctx.Fail("expected a whole number, got " + ReadContext::Describe(in));
            return false;
        }
        // The range is tested before the cast because converting a double that does not fit is
        // undefined. 1e10 leaves `v` empty and is reported below.
        if (d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) v = static_cast<int64_t>(d);
    } else {
        ctx.Fail("expected a whole number, got " + ReadContext::Describe(in));
        return false;
    }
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
// Whatever is not "inf" counts as minus infinity, so call it only after IsInfinity has said yes.
double InfinityOf(const json& in) {
    return in == "inf" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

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
    out = in.get<double>();
    return true;
}
void Codec<double>::Write(const double& v, WriteContext&, json& out) {
    out = [&]() -> json {
    // The lambda's json return type lets a text and a number leave through the same function. NaN
    // becomes null, which Read refuses. A whole double keeps its floating-point form, 3.0, where
    // JsonNumber would write 3.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";  // as JsonNumber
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
    // Reading into a local array leaves `out` untouched when the second number turns out bad.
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
    float f[3] = {0, 0, 0};
    // Two numbers are enough: [1, 2] gives (1, 2, 0), the z coming from the initial value of `f`.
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
    // Alpha starts at 1, so "#rrggbb" and a list of three channels give an opaque colour.
    float f[4] = {1, 1, 1, 1};
    if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        // Both lengths leave an even number of digits after the "#", so s[i + 1] in the loop stays
        // inside the text.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            // For "#ff8000": i = 1 gives f[0] = 255 / 255 = 1, i = 3 gives f[1] = 128 / 255, about
            // 0.502, and i = 5 gives f[2] = 0.
            if (hi < 0 || lo < 0) ok = false;
            else f[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            ctx.Fail(std::string("expected ") + expected + ", got " + ReadContext::Describe(in));
            return false;
        }
    } else {
        if (!ReadFloats(in, 3, 4, f, expected, ctx)) return false;
        // Needed for lists alone, as two hex digits cannot leave 0..1. It also refuses "inf",
        // which ReadFloats lets through.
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
    // The callback receives the object found and the component type named, and answers with a
    // fault text or an empty string. It holds `out` by reference, so the field must stay at its
    // address until the callback has run.
    return ctx.Reference(in, [&out](GameObject& o, const std::string& type) -> std::string {
        if (!type.empty()) return "a reference to an object takes no \"component\"";
        out.Reset(&o);
        return {};
    });
}

void Codec<Ref<GameObject>>::Write(const Ref<GameObject>& value, WriteContext& ctx, json& out) {
    out = [&]() -> json {
    // An empty reference and one to an object that is not being written both give id 0 and are
    // saved as null.
    int id = ctx.IdOf(value.get());
    if (!id) return nullptr;
    return json{{"ref", id}};
}();
}

// ================================================================= the generic codecs' JSON halves

namespace codec_detail {

bool IsNull(const json& in) { return in.is_null(); }
void SetNull(json& out) { out = nullptr; }

// Names are the normal form; a number is accepted when the table has an entry with that value. On
// a fault `out` keeps its old value.
bool ReadEnum(const json& in, const EnumTable& table, int64_t& out, ReadContext& ctx) {
    std::optional<int64_t> v;
    if (in.is_string()) {
        v = table.ValueOf(in.get_ref<const std::string&>());
        if (!v) ctx.Fail("no " + table.typeName + " called " + ReadContext::Describe(in) + " (one of " +
                         table.NameList() + ")");
    } else if (in.is_number_integer()) {
        if (table.NameOf(in.get<int64_t>())) v = in.get<int64_t>();
        else ctx.Fail("no " + table.typeName + " has the value " + ReadContext::Describe(in));
    } else {
        ctx.Fail("expected a " + table.typeName + " name, got " + ReadContext::Describe(in));
    }
    if (v) out = *v;
    return v.has_value();
}

// A value without a name is written as its number, so it is not lost; ReadEnum takes it back only
// if the table then has an entry for it.
void WriteEnum(const EnumTable& table, int64_t value, json& out) {
    const std::string* name = table.NameOf(value);
    out = name ? json(*name) : json(value);
}

// Writes the form ParseReference reads. An empty type means the object itself is meant, and the
// "component" key is left out.
void WriteReference(int id, const std::string& componentType, json& out) {
    out = json{{"ref", id}};
    if (!componentType.empty()) out["component"] = componentType;
}

bool ReadAsset(const json& in, std::type_index type, const std::function<bool(const Asset&)>& isKind,
               std::shared_ptr<Asset>& out, ReadContext& ctx) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (!in.is_string()) {
        ctx.Fail("expected a resource path, got " + ReadContext::Describe(in));
        return false;
    }
    auto asset = ctx.LoadAsset(in.get_ref<const std::string&>(), type);
    // LoadAsset has already reported the fault.
    if (!asset) return false;
    // The asset loaded, but the field may want a narrower kind; a mismatch is a fault and `out`
    // keeps what it held.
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
    // The list gets its final size once, before the first item is read, so items are not moved by
    // later growth while something still refers to them.
    resize(in.size());
    bool ok = true;
    for (size_t i = 0; i < in.size(); ++i) {
        ReadContext::Item detail(ctx, i);
        // A bad item does not stop the loop, so one pass reports the faults of the whole list. The
        // target then holds a partly read list, and the caller has to heed the false result.
        if (!item(in[i], i)) ok = false;
    }
    return ok;
}

// A count of 0 gives an empty list, not null. Each item starts from a fresh null slot, so one
// whose writer sets nothing appears as null and the positions still match.
void WriteList(json& out, size_t count, const std::function<void(size_t, json&)>& item) {
    out = json::array();
    for (size_t i = 0; i < count; ++i) {
        json slot;
        item(i, slot);
        out.push_back(std::move(slot));
    }
}

}  // namespace codec_detail

// ======================================================== what the loader and the registry share too

// {"ref": X} or {"ref": X, "component": "Type"}: the X and the type, or a fault.
bool data_internal::ParseReference(const json& in, ReadContext& ctx, const json*& target, std::string& type) {
    // The test for "ref" also protects the lookup at the end: on a const object, operator[] with a
    // missing key is undefined.
    if (!in.is_object() || !in.contains("ref")) {
        ctx.Fail("expected a reference {\"ref\": id}, got " + ReadContext::Describe(in));
        return false;
    }
    for (auto& [key, value] : in.items()) {
        if (key == "ref") continue;
        // Unknown keys are refused, so a misspelt "component" is reported and not silently read as
        // a reference to the object.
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
    // Points into `in`, so it is valid only while that JSON lives. The value is not checked here.
    // `type` is left alone when there is no "component", so callers should pass it in empty.
    target = &in["ref"];
    return true;
}


bool data_internal::ReadFloat(const json& in, float& out, ReadContext& ctx) {
    if (IsInfinity(in)) {
        out = static_cast<float>(InfinityOf(in));
        return true;
    }
    if (!in.is_number()) {
        ctx.Fail("expected a number, got " + ReadContext::Describe(in));
        return false;
    }
    double d = in.get<double>();
    // Refuses 1e39, which a float cannot hold, where a plain cast would not give a usable number.
    // Infinity therefore comes in through the texts "inf" and "-inf" alone.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.Fail(ReadContext::Describe(in) + " is too large for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}


// [x, y] or [x, y, z]: between minCount and maxCount numbers into out[].
bool data_internal::ReadFloats(const json& in, size_t minCount, size_t maxCount, float* out, const char* expected,
                ReadContext& ctx) {
    // `out` needs room for maxCount floats. Those beyond the end of the list keep the caller's
    // values, which is how defaults such as z = 0 or alpha = 1 survive.
    if (!in.is_array() || in.size() < minCount || in.size() > maxCount) {
        // For a list the length is added: five numbers for a Vec3 give "expected [x, y, z], got a
        // list of 5".
        ctx.Fail(std::string("expected ") + expected + ", got " + ReadContext::Describe(in) +
                 (in.is_array() ? " of " + std::to_string(in.size()) : ""));
        return false;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        // Checked ahead of ReadFloat so that the message names the whole expected form; what
        // ReadFloat can still refuse is a number too large. Items before the bad one have already
        // been stored in `out`.
        if (!in[i].is_number() && !IsInfinity(in[i])) {
            ctx.Fail(std::string("expected ") + expected + ", got a list holding " + ReadContext::Describe(in[i]));
            return false;
        }
        if (!ReadFloat(in[i], out[i], ctx)) return false;
    }
    return true;
}

}  // namespace tt
