#pragma once
// A weak reference to a scene object or component: reads as null once its target is
// destroyed, so holders never see a dangling pointer.
//
//   Ref<Button> start = button;      // from a pointer
//   if (start) start->SetInteractable(true);
//   world.Destroy(button); ...       // after the frame ends, `start` reads as null
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->Handle();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        Object* o = ObjectRegistry::Resolve(handle_);
        // The handle was taken from a T, and a slot's object never changes while its
        // generation matches, so the downcast is exact.
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Identity: two references are equal when they were taken from the same object.
    bool operator==(const Ref& other) const { return handle_ == other.handle_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    void Reset() { handle_ = {}; }
    ObjectHandle Handle() const { return handle_; }

private:
    ObjectHandle handle_;
};

}  // namespace engine
