#pragma once
// The component registry and the data format of scenes and templates (see data/README.md).
//
// This header names JSON only by its forward declaration, so the many headers that include it stay
// light; the builder behind the registration macros is in registry.h, which a component's .cpp includes
// to register its fields. Neither needs the full JSON library.
//
// A component type registers its data fields by name once, at static-initialisation time:
//
//   TT_REGISTER_COMPONENT(App) {
//       t.Field("_ExportType", &App::_ExportType);   // an enum registered with TT_ENUM: by name
//       t.Field("_GestureRoot", &App::_GestureRoot); // an asset (TemplateRef): by resource path
//   }
//   TT_REGISTER_COMPONENT_BASE(MS_EXP, MgrScene) { ... }   // also has MgrScene's fields
//
// Scene and template files set those fields, Instantiate copies them, tests and play scripts read them
// back as text. How a field type reads, writes, prints and copies itself is its Codec<T>; a facility
// with its own value type specialises Codec for it (see "Codecs" below) without touching this file.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"

namespace tt {

// ============================================================================================ enums

// The names and values of a registered enum, in declaration order.
struct EnumTable {
    std::string typeName;
    std::vector<std::pair<std::string, int64_t>> entries;
    const std::string* NameOf(int64_t value) const;
    std::optional<int64_t> ValueOf(std::string_view name) const;
    std::string NameList() const;  // "A, B, C" for messages
};
EnumTable MakeEnumTable(const char* typeName, const char* commaSeparatedNames, const int64_t* values,
                        size_t count);

template <class E>
struct EnumTraits {
    static constexpr bool kRegistered = false;
};

// TT_ENUM(ExportType, GoogleFree, GooglePaid) at namespace tt scope, after the enum. The values come from
// the enum itself, so explicit values work as well as consecutive ones.
#define TT_ENUM(Type, ...)                                                                          \
    template <>                                                                                     \
    struct EnumTraits<Type> {                                                                       \
        static constexpr bool kRegistered = true;                                                   \
        static const ::tt::EnumTable& Table() {                                                     \
            static const ::tt::EnumTable tt_enum_table_ = [] {                                      \
                using enum Type;                                                                    \
                const Type tt_enum_values_[] = {__VA_ARGS__};                                       \
                constexpr size_t tt_enum_count_ = sizeof(tt_enum_values_) / sizeof(tt_enum_values_[0]); \
                int64_t tt_enum_raw_[tt_enum_count_];                                               \
                for (size_t i_ = 0; i_ < tt_enum_count_; ++i_)                                      \
                    tt_enum_raw_[i_] = static_cast<int64_t>(tt_enum_values_[i_]);                   \
                return ::tt::MakeEnumTable(#Type, #__VA_ARGS__, tt_enum_raw_, tt_enum_count_);      \
            }();                                                                                    \
            return tt_enum_table_;                                                                  \
        }                                                                                           \
    };

// ========================================================================================= contexts

// Where a value is being read from: a file being loaded (references by id, resolved once every object of
// the file exists) or a live component being set at run time (references by object path, at once).
class ReadContext {
 public:
    virtual ~ReadContext() = default;
    // Records a fault at the current file/object/component/field: "expected a string, got 3".
    virtual void Fail(const std::string& what) = 0;
    // Binds a reference {"ref": ...} to its object. `bind` gets the object and the asked component type
    // name (may be empty) and returns a fault text, empty when bound. False on an immediate fault.
    using Bind = std::function<std::string(GameObject& target, const std::string& componentType)>;
    virtual bool Reference(const nlohmann::json& in, Bind bind) = 0;
    // Loads the asset of an asset field; reports a missing or faulty one and returns null.
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& path, std::type_index type);
    // A file load reads straight into the field (the file is refused whole on a fault); a run-time set
    // reads into a copy so a refused value changes nothing.
    virtual bool readsInPlace() const { return false; }

    // "item 2" in messages while reading an element of a list.
    class Item {
     public:
        Item(ReadContext& ctx, size_t index) : m_ctx(ctx) { ctx.m_detail.push_back("item " + std::to_string(index)); }
        ~Item() { m_ctx.m_detail.pop_back(); }
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

     private:
        ReadContext& m_ctx;
    };
    // A short description of a JSON value for messages: 3, "text", true, a list, an object.
    static std::string Describe(const nlohmann::json& v);

 protected:
    std::string Detail() const;  // ", item 2" or ""
    std::vector<std::string> m_detail;
};

// Saving: the ids given to the objects of the tree being written.
class WriteContext {
 public:
    int IdOf(const GameObject* object) const;  // 0 for an object outside the tree
    std::unordered_map<const GameObject*, int> ids;
};

// Copying a tree: references into the copied tree go to the copies, others stay.
class CopyContext {
 public:
    GameObject* Map(GameObject* original) const;
    Component* Map(Component* original) const;
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// ============================================================================================ codecs
//
// template <> struct Codec<MyType> {
//     static bool Read(const nlohmann::json& in, MyType& out, ReadContext& ctx);  // ctx.Fail on a fault
//     static nlohmann::json Write(const MyType& value, WriteContext& ctx);
//     static std::string Text(const MyType& value);
//     // optional: static void Copy(const MyType& from, MyType& to, const CopyContext& ctx);
//     // optional: static GameObject* ObjectOf(const MyType& value);   // for reference-like values
// };
template <class T>
struct Codec;

template <class T>
concept HasCodec = requires(const nlohmann::json& j, nlohmann::json& out, T& v, const T& cv, ReadContext& r,
                            WriteContext& w) {
    { Codec<T>::Read(j, v, r) } -> std::same_as<bool>;
    { Codec<T>::Write(cv, w, out) } -> std::same_as<void>;
    { Codec<T>::Text(cv) } -> std::convertible_to<std::string>;
};

template <class T>
void CopyValue(const T& from, T& to, const CopyContext& ctx) {
    if constexpr (requires { Codec<T>::Copy(from, to, ctx); }) Codec<T>::Copy(from, to, ctx);
    else to = from;
}

// A value written to a fresh JSON value (for code that has the full JSON library).
template <class T, class Json = nlohmann::json>
Json Written(const T& value, WriteContext& ctx) {
    Json j;
    Codec<T>::Write(value, ctx, j);
    return j;
}

// The JSON-touching halves of the generic codecs below, out of line, so that registering a field of any
// type needs only the forward declaration of the JSON library.
namespace codec_detail {
bool IsNull(const nlohmann::json& in);
void SetNull(nlohmann::json& out);
bool ReadEnum(const nlohmann::json& in, const EnumTable& table, int64_t& out, ReadContext& ctx);
void WriteEnum(const EnumTable& table, int64_t value, nlohmann::json& out);
// {"ref": id}, with "component": type when the field's component is not the first of its kind.
void WriteReference(int id, const std::string& componentType, nlohmann::json& out);
// A resource path or null; `isKind` tells whether the loaded asset is of the field's kind.
bool ReadAsset(const nlohmann::json& in, std::type_index type, const std::function<bool(const Asset&)>& isKind,
               std::shared_ptr<Asset>& out, ReadContext& ctx);
void WriteAsset(const std::string& path, nlohmann::json& out);
// A JSON list: `resize` once with its length, then `item` per element (messages say "item N").
bool ReadList(const nlohmann::json& in, ReadContext& ctx, const std::function<void(size_t)>& resize,
              const std::function<bool(const nlohmann::json&, size_t)>& item);
void WriteList(nlohmann::json& out, size_t count, const std::function<void(size_t, nlohmann::json&)>& item);
}  // namespace codec_detail

// Numbers in their shortest form that reads back exactly: 0.5, 3, -114.5.
std::string FormatNumber(float v);
std::string FormatNumber(double v);
// A float for a JSON file: written as its shortest form (2.9, not 2.9000000953674316).
nlohmann::json JsonNumber(float v);

#define TT_DECLARE_CODEC(Type)                                                       \
    template <>                                                                      \
    struct Codec<Type> {                                                             \
        static bool Read(const nlohmann::json& in, Type& out, ReadContext& ctx);     \
        static void Write(const Type& value, WriteContext& ctx, nlohmann::json& out); \
        static std::string Text(const Type& value);                                  \
    };
TT_DECLARE_CODEC(bool)
TT_DECLARE_CODEC(int32_t)
TT_DECLARE_CODEC(float)
TT_DECLARE_CODEC(double)
TT_DECLARE_CODEC(std::string)
TT_DECLARE_CODEC(Vec2)
TT_DECLARE_CODEC(Vec3)
TT_DECLARE_CODEC(Color)
#undef TT_DECLARE_CODEC

// Registered enums: by name, or by one of their values as an integer.
template <class E>
    requires(std::is_enum_v<E> && EnumTraits<E>::kRegistered)
struct Codec<E> {
    static const EnumTable& table() { return EnumTraits<E>::Table(); }
    static bool Read(const nlohmann::json& in, E& out, ReadContext& ctx) {
        int64_t v = 0;
        if (!codec_detail::ReadEnum(in, table(), v, ctx)) return false;
        out = static_cast<E>(v);
        return true;
    }
    static void Write(const E& value, WriteContext&, nlohmann::json& out) {
        codec_detail::WriteEnum(table(), static_cast<int64_t>(value), out);
    }
    static std::string Text(const E& value) {
        const std::string* name = table().NameOf(static_cast<int64_t>(value));
        return name ? *name : std::to_string(static_cast<int64_t>(value));
    }
};

// References to an object of the same file: {"ref": ID}.
template <>
struct Codec<Ref<GameObject>> {
    static bool Read(const nlohmann::json& in, Ref<GameObject>& out, ReadContext& ctx);
    static void Write(const Ref<GameObject>& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const Ref<GameObject>& value) { return value ? value->name() : std::string(); }
    static void Copy(const Ref<GameObject>& from, Ref<GameObject>& to, const CopyContext& ctx) {
        if (from) to.Reset(ctx.Map(from.get()));
        else to = from;
    }
    static GameObject* ObjectOf(const Ref<GameObject>& value) { return value.get(); }
};

// References to a component: {"ref": ID} is the first T on that object, {"ref": ID, "component": "Name"}
// the first component of that type name (which must be a T).
template <class T>
    requires(std::is_base_of_v<Component, T>)
struct Codec<Ref<T>> {
    static bool Read(const nlohmann::json& in, Ref<T>& out, ReadContext& ctx) {
        if (codec_detail::IsNull(in)) {
            out.Reset();
            return true;
        }
        return ctx.Reference(in, [&out](GameObject& o, const std::string& type) -> std::string {
            T* found = nullptr;
            if (type.empty()) {
                found = o.GetComponent<T>();
                if (!found) return "no " + Label() + " on object '" + o.Path() + "'";
            } else {
                Component* c = o.GetComponentByTypeName(type);
                if (!c) return "no component '" + type + "' on object '" + o.Path() + "'";
                found = dynamic_cast<T*>(c);
                if (!found) return "component '" + type + "' on object '" + o.Path() + "' is not a " + Label();
            }
            out.Reset(found);
            return {};
        });
    }
    static void Write(const Ref<T>& value, WriteContext& ctx, nlohmann::json& out) {
        T* c = value.get();
        int id = c ? ctx.IdOf(&c->gameObject()) : 0;
        if (!id) return codec_detail::SetNull(out);
        bool first = c->gameObject().template GetComponent<T>() == c;
        codec_detail::WriteReference(id, first ? std::string() : c->TypeName(), out);
    }
    static std::string Text(const Ref<T>& value) { return value ? value->name() : std::string(); }
    static void Copy(const Ref<T>& from, Ref<T>& to, const CopyContext& ctx) {
        if (from) to.Reset(static_cast<T*>(ctx.Map(static_cast<Component*>(from.get()))));
        else to = from;
    }
    static GameObject* ObjectOf(const Ref<T>& value) { return value ? &value->gameObject() : nullptr; }
    static std::string Label() {
        if constexpr (requires { T::kTypeName; }) return T::kTypeName;
        else return "component";
    }
};

// Assets by resource path: "Prefabs/car", "Textures/logo". Shared, never copied.
template <class T>
    requires(std::is_base_of_v<Asset, T>)
struct Codec<std::shared_ptr<T>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<T>& out, ReadContext& ctx) {
        std::shared_ptr<Asset> asset;
        auto isKind = [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; };
        if (!codec_detail::ReadAsset(in, typeid(T), isKind, asset, ctx)) return false;
        out = std::static_pointer_cast<T>(std::move(asset));
        return true;
    }
    static void Write(const std::shared_ptr<T>& value, WriteContext&, nlohmann::json& out) {
        codec_detail::WriteAsset(value ? value->path() : std::string(), out);
    }
    static std::string Text(const std::shared_ptr<T>& value) { return value ? value->path() : std::string(); }
};

// Lists of any of the above: a JSON array.
template <class T>
struct Codec<std::vector<T>> {
    static bool Read(const nlohmann::json& in, std::vector<T>& out, ReadContext& ctx) {
        // sized once: a reference read into an element is bound later to that element's address
        std::vector<T> items;
        bool sized = false;
        bool ok = codec_detail::ReadList(
            in, ctx, [&items, &sized](size_t n) { items.resize(n), sized = true; },
            [&items, &ctx](const nlohmann::json& item, size_t i) {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = false;
                    if (!Codec<bool>::Read(item, b, ctx)) return false;
                    items[i] = b;
                    return true;
                } else {
                    return Codec<T>::Read(item, items[i], ctx);
                }
            });
        if (!sized) return false;  // not a list: the field is left as it was
        out = std::move(items);  // moves the buffer: element addresses stay valid
        return ok;
    }
    static void Write(const std::vector<T>& value, WriteContext& ctx, nlohmann::json& out) {
        codec_detail::WriteList(out, value.size(), [&](size_t i, nlohmann::json& slot) {
            if constexpr (std::is_same_v<T, bool>) Codec<bool>::Write(bool(value[i]), ctx, slot);
            else Codec<T>::Write(value[i], ctx, slot);
        });
    }
    static std::string Text(const std::vector<T>& value) {
        std::string s = "[";
        for (size_t i = 0; i < value.size(); ++i) s += (i ? ", " : "") + Codec<T>::Text(value[i]);
        return s + "]";
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to, const CopyContext& ctx) {
        if constexpr (std::is_same_v<T, bool>) {
            to = from;
        } else {
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i) CopyValue(from[i], to[i], ctx);
        }
    }
};

// ========================================================================================= registry

// A fault in a component's values that no single field's reading can see (a count that must be at
// least 5, a reference the component cannot work without): the field it is about, and what is wrong.
struct DataFault {
    std::string field;
    std::string what;
};
using DataCheck = std::function<void(const Component&, std::vector<DataFault>&)>;

// One registered field, type-erased.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, ReadContext&)> read;
    std::function<void(const Component&, WriteContext&, nlohmann::json& out)> write;
    std::function<std::string(const Component&)> text;
    std::function<void(const Component& from, Component& to, const CopyContext&)> copy;
    std::function<GameObject*(const Component&)> object;  // reference fields only
};

class TypeInfo {
 public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    TypeInfo(std::string name, std::string baseName, Factory factory)
        : m_name(std::move(name)), m_baseName(std::move(baseName)), m_factory(std::move(factory)) {}

    const std::string& name() const { return m_name; }
    const std::string& baseName() const { return m_baseName; }
    // The registered base type; null without one (or when the base was never registered).
    const TypeInfo* base() const;
    std::unique_ptr<Component> Create() const { return m_factory(); }
    // A field by name: this type's own first, then its bases'.
    const FieldInfo* FindField(const std::string& field) const;
    // Every field, the bases' first.
    std::vector<const FieldInfo*> AllFields() const;
    // This type or one of its bases is `typeName`.
    bool IsA(const std::string& typeName) const;

    // Registration (TypeBuilder): false and an error logged for a duplicate or reserved name.
    bool AddField(FieldInfo field);
    void AddCheck(DataCheck check) { m_checks.push_back(std::move(check)); }
    // This type's checks after its bases'.
    std::vector<const DataCheck*> AllChecks() const;

 private:
    std::string m_name, m_baseName;
    Factory m_factory;
    std::vector<FieldInfo> m_fields;
    std::vector<DataCheck> m_checks;
};

class ComponentRegistry {
 public:
    static const TypeInfo* Find(const std::string& typeName);
    static std::unique_ptr<Component> Create(const std::string& typeName);
    // Field names of a type with its bases' (bases first); empty for an unknown type.
    static std::vector<std::string> FieldNames(const std::string& typeName);
    static std::vector<std::string> TypeNames();
    // Faults of the registrations themselves (a base that was never registered).
    static std::vector<std::string> Check();
    // Registrars: null (and an error logged) when the name is taken.
    static TypeInfo* Add(std::string typeName, std::string baseName, TypeInfo::Factory factory);
};

// ======================================================================================= field access

// A field's value as text (see Codec::Text); nullopt when the component's type has no such field.
std::optional<std::string> FieldText(const Component& component, const std::string& field);
// The object a reference field points at; null when unset, dead, or not a reference field.
GameObject* FieldObject(const Component& component, const std::string& field);
// Sets a field from JSON at run time (references as {"ref": "Root/Child"}). A refused value changes
// nothing; false with `error` filled.
bool SetField(Component& component, const std::string& field, const nlohmann::json& value,
              std::string* error = nullptr);

// ====================================================================================== data checks

// The faults the registered checks of the component's type find (empty: none, or no checks).
std::vector<DataFault> CheckComponent(const Component& component);
// Every check fault of every component below `root`, as "FILE: object 'PATH', component 'T', field 'F': what"
// (`--validate` runs them over every scene and template).
std::vector<std::string> CheckTree(const GameObject& root, const std::string& fileName);

// ================================================================================ scenes and templates

struct SceneLoadResult {
    std::unique_ptr<Scene> scene;      // built, not yet active: SceneManager activates it
    std::vector<std::string> faults;   // every fault found; the scene is null when there is any
};
struct TemplateLoadResult {
    TemplateRef tmpl;
    std::vector<std::string> faults;
};

// Parse a scene or template from text; `fileName` names it in messages ("data/scenes/title.json").
SceneLoadResult LoadSceneFromString(std::string_view text, const std::string& fileName,
                                    const std::string& sceneName);
TemplateLoadResult LoadTemplateFromString(std::string_view text, const std::string& fileName,
                                          const std::string& resourcePath = "");
// A scene by name: a registered scene source (a scene bundle) or data/scenes/NAME.json.
SceneLoadResult LoadSceneFile(const std::string& sceneName);
bool SceneFileExists(const std::string& sceneName);

// A scene whose text lives elsewhere (a scene bundle): preferred over data/scenes while `text` lives.
void RegisterSceneSource(const std::string& sceneName, const std::string& fileName,
                         std::weak_ptr<const std::string> text);

// Writes an object tree (or a scene's roots) in the same format: load → save → load gives the same
// objects and fields. Template instances are written out in full.
nlohmann::json SaveToJson(const GameObject& root);
nlohmann::json SaveToJson(const std::vector<GameObject*>& roots);

// A copy of a tree that is not live: every registered field copied, references into the tree remapped,
// OnCopied called on each new component. Instantiate makes it live.
std::unique_ptr<GameObject> CopyTree(const GameObject& original);

// Loads every scene and template under data/ and returns every fault (empty: all good).
std::vector<std::string> ValidateAll();

// Installs the scene builder (bundles, then data/scenes) and the asset loaders. Call once at start.
void InstallDataLoaders();

}  // namespace tt
