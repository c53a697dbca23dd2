#pragma once
// The outcome of a fallible function: success, or an error text that says what went wrong.
// Errors cross layer boundaries as these values, never as exceptions or out-parameters.
//
//   engine::Status SaveAll() {
//       if (!db) return engine::Status::Error("no database");
//       return {};                                    // success
//   }
//   engine::Result<Config> ReadConfig(const std::string& path) {
//       if (path.empty()) return engine::Status::Error("no file given");
//       return Config{...};                           // the value
//   }
//
//   if (engine::Status s = SaveAll(); !s) Log::Error("Could not save: {0}", s.error());
//   engine::Result<Config> config = ReadConfig(path);
//   if (!config) return config.status();              // passes the error on
//   Use(config.value());                              // or *config, config->field
//
// Both classes are [[nodiscard]]: a call whose outcome is dropped is a compile warning (and
// warnings are errors). A caller that has nothing to do with an error says so at the call:
// `SaveAll().IgnoreError();`. A success holds no text and allocates nothing.
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class [[nodiscard]] Status {
public:
    Status() = default;  // success
    // A failure with its reason (which should never be empty).
    static Status Error(std::string text) {
        Status s;
        s.ok_ = false;
        s.error_ = std::move(text);
        return s;
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // The reason of a failure; empty for a success.
    const std::string& error() const { return error_; }
    // Drops the outcome on purpose.
    void IgnoreError() const {}

private:
    bool ok_ = true;
    std::string error_;
};

// A value, or the error that kept a function from making one.
template <class T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, Status>, "a Result holds a value");

public:
    Result(T value) : value_(std::move(value)) {}
    // From a failed Status; a Result made from a success would have no value, so it
    // becomes a failure that says so.
    Result(Status failure) : status_(std::move(failure)) {
        if (status_.ok()) status_ = Status::Error("no value");
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return status_.error(); }
    // The outcome without the value: success, or the error to pass on.
    const Status& status() const { return status_; }
    void IgnoreError() const {}

    // The value. Reading the value of a failure is a programming error and aborts.
    T& value() & {
        Checked();
        return *value_;
    }
    const T& value() const& {
        Checked();
        return *value_;
    }
    T&& value() && {
        Checked();
        return std::move(*value_);
    }
    // The value, or `fallback` for a failure.
    T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
    T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    void Checked() const {
        if (!value_) std::abort();
    }

    std::optional<T> value_;
    Status status_;
};

}  // namespace engine
