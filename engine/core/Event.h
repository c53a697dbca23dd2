#pragma once
// Multicast notifications. Subscribers are added and removed by identity: a scene object or
// component with a member function, or the id returned for a free callable.
//
//   engine::Event<int> pageClosed;
//   pageClosed.Add(this, &GpsList::PageClosed);       // in Awake
//   pageClosed.Remove(this, &GpsList::PageClosed);    // when it no longer wants them
//   auto id = pageClosed.Add([](int page) { ... });
//   pageClosed.Raise(3);
//
// Member subscribers are held by handle (see Object.h), never by pointer: one destroyed
// without a Remove is never called again, and the next Raise sweeps it out. A free callable
// must not capture what may be gone when it runs; it is removed by its id.
//
// Rules during a dispatch: a subscriber added while Raise runs is first called by the next
// Raise; a subscriber removed (or destroyed) while Raise runs is not called after that.
// Raising an event with no subscribers does nothing. Adding the same member subscriber twice
// adds it twice (it is then called twice), and Remove takes out one of them, the last added.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    template <class C>
    void Add(C* object, void (C::*method)(Args...)) {
        static_assert(std::is_base_of_v<Object, C>,
                      "member subscribers are scene objects or components (engine::Object); "
                      "subscribe anything else with a callable and remove it by its id");
        auto e = std::make_unique<Entry>();
        e->object = static_cast<const Object*>(object)->Handle();
        StoreMethod(*e, method);
        e->callMember = [](Object& o, const unsigned char* stored, Args... a) {
            void (C::*m)(Args...);
            std::memcpy(&m, stored, sizeof(m));
            (static_cast<C&>(o).*m)(std::forward<Args>(a)...);
        };
        byObject_[Key(e->object)].push_back(e.get());
        entries_.push_back(std::move(e));
        ++live_;
    }

    template <class C>
    bool Remove(C* object, void (C::*method)(Args...)) {
        static_assert(std::is_base_of_v<Object, C>, "member subscribers are engine::Objects");
        Entry key;
        StoreMethod(key, method);
        // Found through the object's own subscriptions, so removing many subscribers one by
        // one costs no scan of the others.
        auto found = byObject_.find(Key(static_cast<const Object*>(object)->Handle()));
        if (found == byObject_.end()) return false;
        const std::vector<Entry*>& mine = found->second;
        for (auto i = mine.size(); i-- > 0;) {
            if (std::memcmp(mine[i]->method, key.method, sizeof(key.method)) == 0) {
                Drop(*mine[i]);
                return true;
            }
        }
        return false;
    }

    ListenerId Add(std::function<void(Args...)> callback) {
        auto e = std::make_unique<Entry>();
        e->id = ++lastId_;
        e->call = std::move(callback);
        entries_.push_back(std::move(e));
        ++live_;
        return lastId_;
    }

    bool Remove(ListenerId id) {
        for (auto& e : entries_) {
            if (!e->removed && e->id == id) {
                Drop(*e);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        byObject_.clear();
        for (auto& e : entries_) {
            if (!e->removed) {
                e->removed = true;
                ++removed_;
            }
        }
        live_ = 0;
        if (depth_ == 0) Compact();
    }

    // Number of subscribers not removed; destroyed member subscribers count until the next
    // Raise sweeps them.
    std::size_t Count() const { return live_; }
    bool Empty() const { return live_ == 0; }

    template <class... A>
    void Raise(A&&... args) {
        const std::size_t n = entries_.size();
        ++depth_;
        for (std::size_t i = 0; i < n; ++i) {
            // Removed entries stay in place (marked) until the outermost dispatch ends, so a
            // subscriber removing itself never destroys the function it is running in.
            Entry& e = *entries_[i];
            if (e.removed) continue;
            if (!e.callMember) {
                e.call(args...);
            } else if (Object* o = ObjectRegistry::Resolve(e.object)) {
                e.callMember(*o, e.method, args...);
            } else {
                Drop(e);  // its object is gone
            }
        }
        if (--depth_ == 0 && removed_ > 0) Compact();
    }

private:
    struct Entry {
        ObjectHandle object;  // member subscribers
        alignas(8) unsigned char method[16] = {};
        void (*callMember)(Object&, const unsigned char*, Args...) = nullptr;
        ListenerId id = 0;  // free callables
        std::function<void(Args...)> call;
        bool removed = false;
    };

    static std::uint64_t Key(ObjectHandle h) {
        return (std::uint64_t{h.generation} << 32) | h.index;
    }

    template <class M>
    static void StoreMethod(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.method), "member function pointer too large");
        std::memcpy(e.method, &method, sizeof(M));
    }

    // Marks an entry removed (and forgets it among its object's subscriptions). Marked
    // entries stay in place until the outermost dispatch ends, and outside dispatches they
    // are swept once they outnumber the live ones, so removing every subscriber one by one
    // costs linear time in all.
    void Drop(Entry& e) {
        if (e.callMember) {
            auto found = byObject_.find(Key(e.object));
            if (found != byObject_.end()) {
                std::erase(found->second, &e);
                if (found->second.empty()) byObject_.erase(found);
            }
        }
        e.removed = true;
        --live_;
        ++removed_;
        if (depth_ == 0 && removed_ > live_) Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const auto& e) { return e->removed; });
        removed_ = 0;
    }

    // Entries are held by pointer so that adding during a dispatch never moves a running one.
    std::vector<std::unique_ptr<Entry>> entries_;
    // The live member subscribers of each object (by handle), in the order they were added.
    std::unordered_map<std::uint64_t, std::vector<Entry*>> byObject_;
    ListenerId lastId_ = 0;
    std::size_t live_ = 0;
    std::size_t removed_ = 0;
    int depth_ = 0;
};

}  // namespace engine
