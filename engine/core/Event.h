#pragma once
// Multicast notifications. Subscribers are added and removed by identity: an object with a
// member function, or the id returned for a free callable.
//
//   engine::Event<int> pageClosed;
//   pageClosed.Add(this, &GpsList::PageClosed);       // in Awake
//   pageClosed.Remove(this, &GpsList::PageClosed);    // in OnDestroy
//   auto id = pageClosed.Add([](int page) { ... });
//   pageClosed.Raise(3);
//
// Rules during a dispatch: a subscriber added while Raise runs is first called by the next
// Raise; a subscriber removed while Raise runs is not called after its removal. Raising an
// event with no subscribers does nothing. Adding the same member subscriber twice adds it
// twice (it is then called twice), and Remove takes out one of them, the last added.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    template <class C>
    void Add(C* object, void (C::*method)(Args...)) {
        auto e = std::make_unique<Entry>();
        e->object = object;
        StoreMethod(*e, method);
        e->call = [object, method](Args... a) { (object->*method)(std::forward<Args>(a)...); };
        entries_.push_back(std::move(e));
    }

    template <class C>
    bool Remove(C* object, void (C::*method)(Args...)) {
        Entry key;
        key.object = object;
        StoreMethod(key, method);
        for (auto i = entries_.size(); i-- > 0;) {
            Entry& e = *entries_[i];
            if (!e.removed && e.object == key.object &&
                std::memcmp(e.method, key.method, sizeof(e.method)) == 0) {
                Drop(i);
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
        return lastId_;
    }

    bool Remove(ListenerId id) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i]->removed && entries_[i]->id == id) {
                Drop(i);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (std::size_t i = entries_.size(); i-- > 0;) Drop(i);
    }

    // Number of live subscribers.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e->removed ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    template <class... A>
    void Raise(A&&... args) {
        const std::size_t n = entries_.size();
        ++depth_;
        for (std::size_t i = 0; i < n; ++i) {
            // Removed entries stay in place (marked) until the outermost dispatch ends, so a
            // subscriber removing itself never destroys the function it is running in.
            if (entries_[i]->removed) continue;
            entries_[i]->call(args...);
        }
        if (--depth_ == 0 && dirty_) {
            std::erase_if(entries_, [](const auto& e) { return e->removed; });
            dirty_ = false;
        }
    }

private:
    struct Entry {
        const void* object = nullptr;
        alignas(8) unsigned char method[16] = {};
        ListenerId id = 0;
        std::function<void(Args...)> call;
        bool removed = false;
    };

    template <class M>
    static void StoreMethod(Entry& e, M method) {
        static_assert(sizeof(M) <= sizeof(e.method), "member function pointer too large");
        std::memcpy(e.method, &method, sizeof(M));
    }

    void Drop(std::size_t i) {
        if (depth_ > 0) {
            entries_[i]->removed = true;
            dirty_ = true;
        } else {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Entries are held by pointer so that adding during a dispatch never moves a running one.
    std::vector<std::unique_ptr<Entry>> entries_;
    ListenerId lastId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
