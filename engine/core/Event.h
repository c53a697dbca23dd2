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
#include <unordered_map>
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
        byObject_[e->object].push_back(e.get());
        entries_.push_back(std::move(e));
        ++live_;
    }

    template <class C>
    bool Remove(C* object, void (C::*method)(Args...)) {
        Entry key;
        StoreMethod(key, method);
        // Found through the object's own subscriptions, so removing many subscribers one by
        // one costs no scan of the others.
        auto found = byObject_.find(static_cast<const void*>(object));
        if (found == byObject_.end()) return false;
        std::vector<Entry*>& mine = found->second;
        for (auto i = mine.size(); i-- > 0;) {
            Entry* e = mine[i];
            if (std::memcmp(e->method, key.method, sizeof(e->method)) == 0) {
                mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
                if (mine.empty()) byObject_.erase(found);
                Drop(*e);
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

    // Number of live subscribers.
    std::size_t Count() const { return live_; }
    bool Empty() const { return live_ == 0; }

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
        if (--depth_ == 0 && removed_ > 0) Compact();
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

    // Marks an entry removed. Marked entries stay in place until the outermost dispatch ends,
    // and outside dispatches they are swept once they outnumber the live ones, so removing
    // every subscriber one by one costs linear time in all.
    void Drop(Entry& e) {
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
    // The live member subscribers of each object, in the order they were added.
    std::unordered_map<const void*, std::vector<Entry*>> byObject_;
    ListenerId lastId_ = 0;
    std::size_t live_ = 0;
    std::size_t removed_ = 0;
    int depth_ = 0;
};

}  // namespace engine
