#pragma once
// Routines: work that spans frames, written as C++20 coroutines returned by member functions
// of a component and started by it.
//
//   Routine Splash::FadeOut() {
//       co_await WaitSecondsRealtime(0.25f);              // real time
//       while (alpha > 0) { alpha -= 0.1f; co_await NextFrame(); }
//       co_await WaitSeconds(2.0f);                        // scaled time
//       co_await WaitUntil([this] { return ready; });
//       co_await ShowPanel();                              // another routine, run inline
//       co_await WaitEndOfFrame();
//   }
//   RoutineHandle h = StartRoutine(FadeOut());             // first step runs at once
//   StopRoutine(h);
//
// Waits are first checked on the frame after the one that began them (end-of-frame waits:
// at the end of the current frame). A `Routine` is move-only and owns its coroutine until the
// scheduler takes it; an unstarted one is destroyed with it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : std::uint8_t {
    None,
    NextFrame,
    Seconds,          // scaled time
    SecondsRealtime,  // real time
    Until,            // a condition
    EndOfFrame,
    Child,    // another routine, run inline
    Started,  // a routine started elsewhere, by handle
};

// Names a started routine; stays valid (and reads as not running) after it ends.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        bool armed = false;  // a new wait the scheduler has not yet seen
        double amount = 0.0;
        bool (*condition)(void*) = nullptr;
        void* conditionState = nullptr;
        RoutineHandle waitFor;
        Handle child;
        Handle parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle self) noexcept {
                Handle parent = self.promise().parent;
                if (!parent) return std::noop_coroutine();
                parent.promise().child = {};
                parent.promise().wait = WaitKind::None;
                return parent;
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        void Arm(WaitKind kind, double value = 0.0) {
            wait = kind;
            amount = value;
            armed = true;
        }
    };

    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (h_) h_.destroy();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Hands the coroutine over (to the scheduler, or to a parent routine).
    Handle Release() { return std::exchange(h_, {}); }

    // `co_await child()` runs another routine inline: its first step at once, and the
    // awaiting routine continues when it ends. An exception in the child propagates.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.h_; }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept {
        parent.promise().child = child.h_;
        parent.promise().wait = WaitKind::Child;
        parent.promise().armed = false;
        child.h_.promise().parent = parent;
        return child.h_;
    }
    void await_resume() {
        if (child.h_ && child.h_.promise().error) std::rethrow_exception(child.h_.promise().error);
    }
};

inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

struct SimpleWait {
    WaitKind kind;
    double amount = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().Arm(kind, amount); }
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
inline SimpleWait NextFrame() {
    return {WaitKind::NextFrame};
}
// Resumes once this many seconds of scaled time have passed.
inline SimpleWait WaitSeconds(float seconds) {
    return {WaitKind::Seconds, seconds};
}
// Resumes once this many seconds of real time have passed.
inline SimpleWait WaitSecondsRealtime(float seconds) {
    return {WaitKind::SecondsRealtime, seconds};
}
// Resumes at the end of the current frame, after late update.
inline SimpleWait WaitEndOfFrame() {
    return {WaitKind::EndOfFrame};
}

template <class F>
struct UntilWait {
    F condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.Arm(WaitKind::Until);
        p.condition = [](void* state) { return static_cast<bool>((*static_cast<F*>(state))()); };
        p.conditionState = &condition;
    }
    void await_resume() const noexcept {}
};
// Resumes on the first frame (after this one) at which the condition holds.
template <class F>
UntilWait<F> WaitUntil(F condition) {
    return {std::move(condition)};
}

struct StartedWait {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().Arm(WaitKind::Started);
        h.promise().waitFor = handle;
    }
    void await_resume() const noexcept {}
};
// Resumes once a routine started elsewhere has ended (or been stopped).
inline StartedWait WaitFor(RoutineHandle handle) {
    return {handle};
}

}  // namespace engine
