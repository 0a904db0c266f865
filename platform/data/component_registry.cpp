// The component registry: type names, factories and field tables, and field access at run time.
#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

#include <algorithm>
#include <map>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;

// ========================================================================================= registry

namespace {
// The map is built on the first call, so it exists however early a registration runs. It owns each
// TypeInfo through a pointer, so a TypeInfo keeps its address while others are added, and it
// iterates in name order, which TypeNames() and Check() pass on.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> types;
    return types;
}

// The type and its bases, the type first (a base loop stops at the first repeat).
std::vector<const TypeInfo*> Chain(const TypeInfo* t) {
    std::vector<const TypeInfo*> chain;
    // The next link is looked up by name in the registry, so an unregistered base simply ends the
    // chain. The cap of 32 bounds the walk as well; ancestors past it are ignored.
    for (; t && chain.size() < 32; t = t->base()) {
        if (std::find(chain.begin(), chain.end(), t) != chain.end()) break;
        chain.push_back(t);
    }
    return chain;
}
}  // namespace

// Looked up anew on each call, so a type may be registered before its base. Null means either no
// base or a base that is not registered; Check() tells the two apart.
const TypeInfo* TypeInfo::base() const { return m_baseName.empty() ? nullptr : ComponentRegistry::Find(m_baseName); }

// Searches from the type towards its bases, so a derived type's field hides a base field of the
// same name. The result points into m_fields, so do not keep it across an AddField() on the type
// that holds it.
const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const TypeInfo* t : Chain(this))
        for (auto& f : t->m_fields)
            if (f.name == field) return &f;
    return nullptr;
}

// Lists base fields first, each type's in order of registration. With a base holding a and b and a
// derived type holding b and c, the base's b is skipped, because FindField("b") finds the derived
// one, and the result is a, derived b, c.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    auto chain = Chain(this);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->m_fields)
            if (FindField(f.name) == &f) out.push_back(&f);  // skip a base field a derived type redefines
    return out;
}

// Checks have no names to hide one another by, so those of the bases are kept too, and they come
// before the type's own.
std::vector<const DataCheck*> TypeInfo::AllChecks() const {
    auto chain = Chain(this);
    std::vector<const DataCheck*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& c : (*it)->m_checks) out.push_back(&c);
    return out;
}

// True for the type's own name too. A base that is named but not registered is not in the chain,
// so asking for it gives false.
bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t : Chain(this))
        if (t->m_name == typeName) return true;
    return false;
}

// Only this type's own list is searched for duplicates. Repeating a base's field name is allowed
// and redefines that field for the derived type.
bool TypeInfo::AddField(FieldInfo field) {
    // "type" and "enabled" are the component's own keys in the data
    if (field.name.empty() || field.name == "type" || field.name == "enabled") {
        LogError("component type '" + m_name + "': a field cannot be called '" + field.name + "'");
        return false;
    }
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

// An unknown type gives null rather than a logged error, so the caller has to test the result.
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    const TypeInfo* t = Find(typeName);
    return t ? t->Create() : nullptr;
}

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

// Meaningful only once all types are registered, since a base may be added after the types that
// name it.
std::vector<std::string> ComponentRegistry::Check() {
    std::vector<std::string> faults;
    for (auto& [name, t] : Types())
        if (!t->baseName().empty() && !t->base())
            faults.push_back("component type '" + name + "': its base '" + t->baseName() + "' is not registered");
    return faults;
}

// On a duplicate name the first registration stays and the caller gets null, so test the result
// before adding fields to it.
TypeInfo* ComponentRegistry::Add(std::string typeName, std::string baseName, TypeInfo::Factory factory) {
    auto& types = Types();
    if (types.count(typeName)) {
        LogError("component type '" + typeName + "' is registered twice");
        return nullptr;
    }
    auto info = std::make_unique<TypeInfo>(typeName, std::move(baseName), std::move(factory));
    // Taken before info is moved into the map. The map keeps the ownership; the caller only
    // borrows the pointer to fill in the type.
    TypeInfo* raw = info.get();
    types.emplace(std::move(typeName), std::move(info));
    return raw;
}

// ===================================================================================== field access

namespace {

const FieldInfo* FindFieldOf(const Component& c, const std::string& field) {
    const TypeInfo* t = ComponentRegistry::Find(c.TypeName());
    return t ? t->FindField(field) : nullptr;
}

// A live object by path from a root ("App/MgrData", inactive ones too) or by name (active ones).
GameObject* FindLive(const std::string& path) {
    // One leading slash is optional: "/App/MgrData" and "App/MgrData" both split into the root
    // name "App" and the rest "MgrData".
    std::string p = !path.empty() && path[0] == '/' ? path.substr(1) : path;
    size_t slash = p.find('/');
    if (slash == std::string::npos) return Find(p);
    std::string first = p.substr(0, slash), rest = p.substr(slash + 1);
    // Several roots may share a name, so a root without the wanted child does not end the search.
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
        // The first fault is kept, as it is nearest the cause; later ones are dropped.
        if (m_error.empty()) m_error = m_where + Detail() + ": " + what;
    }
    bool Reference(const json& in, Bind bind) override {
        const json* target = nullptr;
        std::string type;
        if (!ParseReference(in, *this, target, type)) return false;
        if (!target->is_string()) {
            Fail("a reference by id works only inside a file; name the object by its path, got " + Describe(*target));
            return false;
        }
        GameObject* o = FindLive(target->get<std::string>());
        if (!o) {
            Fail("no object " + Describe(*target));
            return false;
        }
        // The bind callback reports a refusal as text, and an empty text means that the reference
        // is bound.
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
    if (!f) return std::nullopt;
    return f->text(component);
}

// Null can mean an unknown field, a field that does not hold an object, or one whose object is
// null.
GameObject* FieldObject(const Component& component, const std::string& field) {
    const FieldInfo* f = FindFieldOf(component, field);
    return f && f->object ? f->object(component) : nullptr;
}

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
        // A reader can report a fault and still return true, so success needs both the result and
        // an empty error.
        ok = f->read(component, value, reader) && reader.error().empty();
    } catch (const std::exception& e) {
        reader.Fail(std::string("internal error: ") + e.what());
    }
    // A field may refuse a value without giving a reason; the caller then still gets a text that
    // says where.
    if (!ok && error) *error = reader.error().empty() ? where + ": refused" : reader.error();
    return ok;
}

}  // namespace tt
