/*
 * Keeps the registered component descriptions and uses them to run calls configured as data.
 * Registration stores each TypeInfo under its name and its C++ type; lookups by name or by live
 * component then return pointers into that store. A BoundEvent is filled from a value list, and
 * when invoked it finds each target's description, looks the method up by name and calls it
 * through the stored function.
 */
#include "engine/core/Describe.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// byName owns the descriptions and byType only borrows them, so an entry must not leave byName
// while byType still points at it.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;
};

Registry& TheRegistry() {
    // Built on first use, so registering does not depend on the order in which static objects are
    // initialised.
    static Registry r;
    return r;
}

}  // namespace

std::string CppTypeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free once copied;
    // free accepts the null left by a failure.
    std::free(readable);
    return name;
}

GameObject* ResolveObject(const Value& v) {
    const ObjectRefValue* r = v.As<ObjectRefValue>();
    return r ? dynamic_cast<GameObject*>(ObjectRegistry::Resolve(r->handle)) : nullptr;
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const auto& f : fields) {
        if (f.name == n) return &f;
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    // Later entries come from bases; the type's own method wins.
    for (const auto& m : methods) {
        if (m.name == n) return &m;
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Of(const Component& c) {
    auto& r = TheRegistry();
    // typeid on a reference gives the object's dynamic type, so this finds only an exact match.
    if (auto it = r.byType.find(typeid(c)); it != r.byType.end()) return it->second;
    // An unregistered subclass: the registered base it derives from.
    for (const auto& [name, info] : r.byName) {
        if (info->isInstance(c)) return info.get();
    }
    return nullptr;
}

// The name must still be free, which RegisterComponent checks first: emplace would keep an
// existing entry.
void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto& r = TheRegistry();
    r.byType[info->cppType] = info.get();
    const std::string name = info->name;
    r.byName.emplace(name, std::move(info));
}

Status FieldTraits<BoundEvent>::Set(BoundEvent& dst, const Value& v) {
    const ValueList* list = v.As<ValueList>();
    if (!list) return Status::Error("expected a list of calls");
    // Calls are gathered aside so that a bad entry leaves dst unchanged; an empty list clears
    // them.
    std::vector<BoundCall> calls;
    for (const Value& entry : *list) {
        const ValueList* parts = entry.As<ValueList>();
        const ObjectRefValue* target =
            parts && parts->size() == 3 ? (*parts)[0].As<ObjectRefValue>() : nullptr;
        const std::string* method =
            parts && parts->size() == 3 ? (*parts)[1].As<std::string>() : nullptr;
        if (!target || !method)
            return Status::Error("a call needs a target component and a method");
        BoundCall call;
        call.target = dynamic_cast<Component*>(ObjectRegistry::Resolve(target->handle));
        call.method = *method;
        call.argument = (*parts)[2];
        calls.push_back(std::move(call));
    }
    dst.calls = std::move(calls);
    return {};
}

void BoundEvent::Invoke(const Value& value) {
    // Copy: a call may change this event's configuration.
    const std::vector<BoundCall> snapshot = calls;
    for (const BoundCall& call : snapshot) {
        Component* target = call.target.Get();
        if (!target) continue;
        const TypeInfo* type = TypeRegistry::Of(*target);
        const MethodInfo* method = type ? type->FindMethod(call.method) : nullptr;
        if (!method) {
            Log::Warning(target, "No method {0} to call", call.method);
            continue;
        }
        // With a configured argument of 3, Invoke(Value(true)) passes 3; with an empty one it
        // passes true.
        method->invoke(*target, call.argument.Empty() ? value : call.argument);
    }
    listeners_.Raise(value);
}

}  // namespace engine
