#pragma once
// An event configured in a scene file: a list of calls (target component, method name,
// optional constant argument) plus listeners added in code. The UI toolkit fires them.
//
//   "onClick": [{"target": "controller", "method": "OpenCategory", "argument": 3}]
//   button->onClick.AddListener([](const engine::Value&) { ... });
//   field->onValueChanged.AddListener(this, &SearchBox::ValueChanged);   // a component member
//   onClick.Invoke();                  // or Invoke(Value(true)) for a value-change event
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

class Component;

struct BoundCall {
    Ref<Component> target;
    std::string method;
    Value argument;  // empty: the method gets the event's own value (or nothing)
};

class BoundEvent {
public:
    std::vector<BoundCall> calls;

    ListenerId AddListener(std::function<void(const Value&)> listener) {
        return listeners_.Add(std::move(listener));
    }
    bool RemoveListener(ListenerId id) { return listeners_.Remove(id); }
    // A member function of an engine object (a component), held by the object's handle: a
    // listener destroyed without RemoveListener is skipped, never called.
    template <class C>
    void AddListener(C* object, void (C::*method)(const Value&)) {
        listeners_.Add(object, method);
    }
    template <class C>
    bool RemoveListener(C* object, void (C::*method)(const Value&)) {
        return listeners_.Remove(object, method);
    }
    // Calls every configured method (a missing target or method is skipped with a warning),
    // then every listener.
    void Invoke(const Value& value = {});

private:
    Event<const Value&> listeners_;
};

}  // namespace engine
