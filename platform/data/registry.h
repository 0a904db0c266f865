/*
 * Turns pointers to a component's data members into type-erased functions that the registry can
 * call on a plain Component. Each registration macro defines a static Registrar, whose constructor
 * adds the type to ComponentRegistry during static initialisation and then runs the block written
 * after the macro. That block receives a TypeBuilder and chains Field and Check calls, which
 * append to the type's TypeInfo.
 */
#pragma once
// Registering a component's fields: the builder behind TT_REGISTER_COMPONENT. Included by the .cpp files
// that register components; it needs only the JSON library's forward declaration.
#include "platform/data/serialize.h"

namespace tt {

template <class T>
class TypeBuilder {
 public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    // C is deduced from the member pointer and may be a base of T, so inherited members can be
    // registered too.
    template <class C, class M>
    TypeBuilder& Field(const std::string& name, M C::*member) {
        static_assert(!std::is_function_v<M>, "a field is a data member");
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        static_assert(HasCodec<M>, "no Codec for this field type: specialise tt::Codec<T> (serialize.h)");
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& in, ReadContext& ctx) {
            M& field = static_cast<T&>(c).*member;
            // Outside in-place mode the value is read into a temporary first, so a failed read
            // leaves the field as it was. In-place mode gives the codec the field itself, and
            // nothing here restores it after a failure.
            if (ctx.readsInPlace()) return Codec<M>::Read(in, field, ctx);
            M value{};
            if (!Codec<M>::Read(in, value, ctx)) return false;
            field = std::move(value);
            return true;
        };
        f.write = [member](const Component& c, WriteContext& ctx, nlohmann::json& out) {
            Codec<M>::Write(static_cast<const T&>(c).*member, ctx, out);
        };
        f.text = [member](const Component& c) { return std::string(Codec<M>::Text(static_cast<const T&>(c).*member)); };
        f.copy = [member](const Component& from, Component& to, const CopyContext& ctx) {
            CopyValue(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, ctx);
        };
        // Set only when the codec offers ObjectOf; for other field types `object` keeps its
        // default.
        if constexpr (requires(const M& v) { Codec<M>::ObjectOf(v); })
            f.object = [member](const Component& c) { return Codec<M>::ObjectOf(static_cast<const T&>(c).*member); };
        m_info.AddField(std::move(f));
        return *this;
    }

    // A check of the loaded values: `check(component, faults)` appends what is wrong, by field. It runs
    // in `--validate`; a component calls CheckComponent(*this) itself to refuse bad data at run time.
    TypeBuilder& Check(void (*check)(const T&, std::vector<DataFault>&)) {
        m_info.AddCheck([check](const Component& c, std::vector<DataFault>& out) { check(static_cast<const T&>(c), out); });
        return *this;
    }

 private:
    TypeInfo& m_info;
};

template <class T>
struct Registrar {
    Registrar(const char* baseName, void (*fill)(TypeBuilder<T>&)) {
        static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
        TypeInfo* info = ComponentRegistry::Add(T::kTypeName, baseName ? baseName : "",
                                                [] { return std::unique_ptr<Component>(new T()); });
        // Without a TypeInfo there is nothing to fill, so `fill` is not called and no fields are
        // added.
        if (!info) return;
        TypeBuilder<T> builder(*info);
        fill(builder);
    }
};

// Two steps, because ## pastes its operands unexpanded: the outer macro lets __COUNTER__ become a
// number first.
#define TT_CONCAT_INNER(a, b) a##b
#define TT_CONCAT(a, b) TT_CONCAT_INNER(a, b)
// Fn is declared first so the registrar can take its address; the braces after the macro become
// its body.
#define TT_REGISTER_COMPONENT_AS(Type, BaseName, Fn)                              \
    static void Fn(::tt::TypeBuilder<Type>& t);                                   \
    static const ::tt::Registrar<Type> TT_CONCAT(Fn, _registrar){BaseName, &Fn}; \
    static void Fn([[maybe_unused]] ::tt::TypeBuilder<Type>& t)
#define TT_REGISTER_COMPONENT(Type) TT_REGISTER_COMPONENT_AS(Type, nullptr, TT_CONCAT(ttRegister_, __COUNTER__))
#define TT_REGISTER_COMPONENT_BASE(Type, Base)                                                  \
    static_assert(std::is_base_of_v<Base, Type>, #Type " does not derive from " #Base);        \
    TT_REGISTER_COMPONENT_AS(Type, Base::kTypeName, TT_CONCAT(ttRegister_, __COUNTER__))

}  // namespace tt
