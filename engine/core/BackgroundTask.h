#pragma once
// Work done on a thread of its own, its result published through a flag that the main
// thread polls (once per frame, say). The result is written before Done() turns true
// (release/acquire), so a caller that saw Done() reads the finished result.
//
//   engine::BackgroundTask<std::string> digest([path] { return Md5Of(path); });
//   ... each frame: if (digest.Done()) Use(digest.Result());
#include <atomic>
#include <thread>
#include <utility>

namespace engine {

template <class T>
class BackgroundTask {
public:
    template <class F>
    explicit BackgroundTask(F work)
        : thread_([this, w = std::move(work)]() mutable {
              result_ = w();
              done_.store(true, std::memory_order_release);
          }) {}
    ~BackgroundTask() {
        if (thread_.joinable()) thread_.join();  // the work runs to its end
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Valid once Done() is true.
    const T& Result() const { return result_; }

private:
    T result_{};
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace engine
