#pragma once
// Component descriptions: each component type lists its configured fields and its bindable
// methods once, next to its declaration. Scene and template files, Instantiate and messages
// by name all work from these descriptions.
//
//   class Lamp : public engine::Component {
//   public:
//       bool lit = false;
//       float intensity = 1.f;
//       engine::Ref<engine::GameObject> glow;
//       std::shared_ptr<engine::Texture> icon;
//       std::vector<engine::Color> palette;
//       void Toggle();
//       void SetIntensity(float v);
//       static void Describe(engine::TypeBuilder<Lamp>& t) {
//           t.Field("lit", &Lamp::lit).Field("intensity", &Lamp::intensity).Field("glow",
//           &Lamp::glow)
//            .Field("icon", &Lamp::icon).Field("palette", &Lamp::palette)
//            .Method("Toggle", &Lamp::Toggle).Method("SetIntensity", &Lamp::SetIntensity);
//       }
//   };
//   engine::RegisterComponent<Lamp>("Lamp");   // once, in the library's registration function
//
// Field types: bool, int, float, std::string, enums (stored by number), Color, glm::vec2,
// glm::vec3, glm::quat, Ref<GameObject>, Ref<SomeComponent>, std::shared_ptr<SomeAsset>,
// BoundEvent, and std::vector / std::array of any of these.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/BoundEvent.h"
#include "engine/core/Ref.h"
#include "engine/core/Status.h"
#include "engine/core/Value.h"

namespace engine {

class Component;
class GameObject;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Color,
    Vec2,
    Vec3,
    Quat,
    ObjectRef,
    ComponentRef,
    AssetRef,
    Event,
    List
};

struct ElementType {
    ElementType(FieldKind k = FieldKind::Int) : kind(k) {}
    FieldKind kind;
    // ComponentRef: whether a component is of the referenced type, checked by C++ type so
    // that it never depends on what is registered yet (null: any component), and the type's
    // name for messages (its registered name, or its C++ name while unregistered).
    bool (*fits)(const Component&) = nullptr;
    std::string (*typeName)() = nullptr;
    AssetType assetType = AssetType::Bytes;  // AssetRef
    std::shared_ptr<ElementType> element;    // List: the element type
    int fixedSize = -1;                      // List from std::array: its size
};

struct FieldInfo {
    std::string name;
    ElementType type;
    std::function<Value(const Component&)> get;
    // Fails (saying why) when the value does not fit the field, which then keeps its value.
    std::function<Status(Component&, const Value&)> set;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(const std::string& name);
    // The most derived registered description of a live component (null when none).
    static const TypeInfo* Of(const Component& c);
    static void Add(std::unique_ptr<TypeInfo> info);
    template <class T>
    static const TypeInfo*& For() {
        static const TypeInfo* info = nullptr;
        return info;
    }
};

// ---- field conversions --------------------------------------------------------------

template <class T>
struct FieldTraits;

template <class T, FieldKind K>
struct PlainTraits {
    static ElementType Type() { return {K}; }
    static Value Get(const T& v) { return Value(v); }
    static Status Set(T& dst, const Value& v) {
        const T* p = v.As<T>();
        if (!p) return Status::Error("wrong type");
        dst = *p;
        return {};
    }
};
template <>
struct FieldTraits<bool> : PlainTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<int> : PlainTraits<int, FieldKind::Int> {};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Color> : PlainTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<glm::vec2> : PlainTraits<glm::vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<glm::vec3> : PlainTraits<glm::vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<glm::quat> : PlainTraits<glm::quat, FieldKind::Quat> {};
template <>
struct FieldTraits<float> : PlainTraits<float, FieldKind::Float> {
    static Status Set(float& dst, const Value& v) {
        if (const float* f = v.As<float>()) {
            dst = *f;
        } else if (const int* i = v.As<int>()) {
            dst = static_cast<float>(*i);
        } else {
            return Status::Error("expected a number");
        }
        return {};
    }
};

template <class E>
struct EnumTraits {
    static ElementType Type() { return {FieldKind::Enum}; }
    static Value Get(const E& v) { return Value(static_cast<int>(v)); }
    static Status Set(E& dst, const Value& v) {
        const int* i = v.As<int>();
        if (!i) return Status::Error("expected an enumeration number");
        dst = static_cast<E>(*i);
        return {};
    }
};

// A readable name for a C++ type (demangled).
std::string CppTypeName(const std::type_info& type);

template <class T>
struct FieldTraits<Ref<T>> {
    static ElementType Type() {
        if constexpr (std::is_same_v<T, GameObject>) {
            return {FieldKind::ObjectRef};
        } else {
            ElementType t{FieldKind::ComponentRef};
            if constexpr (!std::is_same_v<T, Component>) {
                t.fits = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
                t.typeName = [] {
                    const TypeInfo* info = TypeRegistry::For<T>();
                    return info ? info->name : CppTypeName(typeid(T));
                };
            }
            return t;
        }
    }
    static Value Get(const Ref<T>& r) { return Value(ObjectRefValue{r.Handle()}); }
    static Status Set(Ref<T>& dst, const Value& v) {
        const ObjectRefValue* ref = v.As<ObjectRefValue>();
        if (!ref && !v.Empty()) return Status::Error("expected a reference");
        Object* o = ref ? ObjectRegistry::Resolve(ref->handle) : nullptr;
        T* t = dynamic_cast<T*>(o);
        if (o && !t) return Status::Error("the reference names an object of another type");
        dst = t;
        return {};
    }
};

template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static_assert(std::is_base_of_v<Asset, T>, "shared_ptr fields hold assets");
    static ElementType Type() {
        ElementType t{FieldKind::AssetRef};
        t.assetType = T::kType;
        return t;
    }
    static Value Get(const std::shared_ptr<T>& a) { return Value(std::shared_ptr<Asset>(a)); }
    static Status Set(std::shared_ptr<T>& dst, const Value& v) {
        if (v.Empty()) {
            dst = nullptr;
            return {};
        }
        const auto* a = v.As<std::shared_ptr<Asset>>();
        if (!a) return Status::Error("expected an asset");
        auto typed = std::dynamic_pointer_cast<T>(*a);
        if (*a && !typed) return Status::Error("the asset has another type");
        dst = std::move(typed);
        return {};
    }
};

// Whole-number pairs (sizes in pixels) are kept as the list [x, y].
template <>
struct FieldTraits<glm::ivec2> {
    static ElementType Type() {
        ElementType t{FieldKind::List};
        t.element = std::make_shared<ElementType>(FieldKind::Int);
        t.fixedSize = 2;
        return t;
    }
    static Value Get(const glm::ivec2& v) { return Value(ValueList{Value(v.x), Value(v.y)}); }
    static Status Set(glm::ivec2& dst, const Value& v) {
        const ValueList* list = v.As<ValueList>();
        if (!list || list->size() != 2 || !(*list)[0].As<int>() || !(*list)[1].As<int>())
            return Status::Error("expected two whole numbers");
        dst = {*(*list)[0].As<int>(), *(*list)[1].As<int>()};
        return {};
    }
};

// Four-number vectors (a viewport rectangle, a shader vector) are kept as [x, y, z, w].
template <>
struct FieldTraits<glm::vec4> {
    static ElementType Type() {
        ElementType t{FieldKind::List};
        t.element = std::make_shared<ElementType>(FieldKind::Float);
        t.fixedSize = 4;
        return t;
    }
    static Value Get(const glm::vec4& v) {
        return Value(ValueList{Value(v.x), Value(v.y), Value(v.z), Value(v.w)});
    }
    static Status Set(glm::vec4& dst, const Value& v) {
        const ValueList* list = v.As<ValueList>();
        if (!list || list->size() != 4) return Status::Error("expected four numbers");
        glm::vec4 out;
        for (int i = 0; i < 4; ++i) {
            if (Status s = FieldTraits<float>::Set(out[i], (*list)[static_cast<std::size_t>(i)]);
                !s)
                return Status::Error("expected four numbers");
        }
        dst = out;
        return {};
    }
};

// Bit masks (a camera's culling mask) are kept as whole numbers; -1 sets every bit.
template <>
struct FieldTraits<std::uint32_t> {
    static ElementType Type() { return {FieldKind::Int}; }
    static Value Get(const std::uint32_t& v) { return Value(static_cast<int>(v)); }
    static Status Set(std::uint32_t& dst, const Value& v) {
        const int* i = v.As<int>();
        if (!i) return Status::Error("expected a whole number");
        dst = static_cast<std::uint32_t>(*i);
        return {};
    }
};

// A bound call is kept as the list [target, method, argument].
template <>
struct FieldTraits<BoundEvent> {
    static ElementType Type() { return {FieldKind::Event}; }
    static Value Get(const BoundEvent& e) {
        ValueList calls;
        for (const BoundCall& c : e.calls) {
            calls.push_back(Value(
                ValueList{Value(ObjectRefValue{c.target.Handle()}), Value(c.method), c.argument}));
        }
        return Value(std::move(calls));
    }
    static Status Set(BoundEvent& dst, const Value& v);
};

template <class T>
struct TraitsOf : std::conditional_t<std::is_enum_v<T>, EnumTraits<T>, FieldTraits<T>> {};

template <class C>
struct ListTraits {
    using E = typename C::value_type;
    static ElementType Type() {
        ElementType t{FieldKind::List};
        t.element = std::make_shared<ElementType>(TraitsOf<E>::Type());
        if constexpr (!std::is_same_v<C, std::vector<E>>)
            t.fixedSize = static_cast<int>(std::tuple_size_v<C>);
        return t;
    }
    static Value Get(const C& c) {
        ValueList list;
        for (const E& e : c) list.push_back(TraitsOf<E>::Get(e));
        return Value(std::move(list));
    }
    static Status Set(C& dst, const Value& v) {
        const ValueList* list = v.As<ValueList>();
        if (!list) return Status::Error("expected a list");
        C out{};
        if constexpr (std::is_same_v<C, std::vector<E>>) {
            out.resize(list->size());
        } else if (list->size() != out.size()) {
            return Status::Error("expected " + std::to_string(out.size()) + " elements");
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (Status s = TraitsOf<E>::Set(out[i], (*list)[i]); !s)
                return Status::Error("element " + std::to_string(i) + ": " + s.error());
        }
        dst = std::move(out);
        return {};
    }
};
template <class E>
struct FieldTraits<std::vector<E>> : ListTraits<std::vector<E>> {};
template <class E, std::size_t N>
struct FieldTraits<std::array<E, N>> : ListTraits<std::array<E, N>> {};

// ---- methods ----------------------------------------------------------------------------

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    if constexpr (std::is_same_v<D, GameObject*>) return ArgKind::Object;
    return ArgKind::None;
}

// The live scene object a reference value names (null when none or not an object).
GameObject* ResolveObject(const Value& v);

// Converts a bound constant or a dynamic value to a method's argument (defaults on mismatch).
template <class A>
std::decay_t<A> ArgFrom(const Value& v) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, GameObject*>) {
        return ResolveObject(v);
    } else if constexpr (std::is_same_v<D, float>) {
        if (const int* i = v.As<int>()) return static_cast<float>(*i);
        const float* f = v.As<float>();
        return f ? *f : 0.f;
    } else {
        const D* p = v.As<D>();
        return p ? *p : D{};
    }
}

// ---- the builder ------------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = TraitsOf<F>::Type();
        f.get = [member](const Component& c) {
            return TraitsOf<F>::Get(static_cast<const T&>(c).*member);
        };
        f.set = [member](Component& c, const Value& v) {
            return TraitsOf<F>::Set(static_cast<T&>(c).*member, v);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Method(std::string name, void (T::*method)()) {
        info_.methods.push_back(
            {std::move(name), ArgKind::None,
             [method](Component& c, const Value&) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*method)(A)) {
        static_assert(ArgKindOf<A>() != ArgKind::None,
                      "bindable methods take bool, int, float, string or GameObject*");
        info_.methods.push_back(
            {std::move(name), ArgKindOf<A>(), [method](Component& c, const Value& v) {
                 (static_cast<T&>(c).*method)(ArgFrom<A>(v));
             }});
        return *this;
    }

    // Includes the fields and methods of a base type, from the base's own Describe (so the
    // base need not be registered, before or at all). A base without a Describe of its own
    // does not compile.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        static_assert(std::is_base_of_v<Component, B>, "bases are described components");
        TypeBuilder<B> base(info_);
        B::Describe(base);
        return *this;
    }

private:
    TypeInfo& info_;
};

// Registers T (which has a static Describe(TypeBuilder<T>&)) under a name; registering the
// same name again replaces nothing and returns the first description.
template <class T>
const TypeInfo* RegisterComponent(const std::string& name) {
    if (const TypeInfo* existing = TypeRegistry::Find(name)) return existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    TypeRegistry::For<T>() = info.get();
    TypeBuilder<T> builder(*info);
    T::Describe(builder);
    const TypeInfo* result = info.get();
    TypeRegistry::Add(std::move(info));
    return result;
}

}  // namespace engine
