// How a failure of the file and process layer travels: what failed, at which step, and the
// system's reason, as data; the screens and messages turn it into words where they show it.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The system's words for an error number ("No space left on device").
std::string system_reason(int error_number);

// A sentence such as a step that says it all ("It is a named pipe (FIFO), not a file.") put
// in the middle of a line: "it is a named pipe (FIFO), not a file".
std::string in_line(const std::string& sentence);

struct os_failure {
    os_failure() = default;
    os_failure(std::string step_, int error_ = 0, std::string what_ = {})
        : step(std::move(step_)), error(error_), what(std::move(what_)) {}

    std::string step;  // "opening", "writing", "creating a temporary file beside it", ...
    int error = 0;     // the system's reason (errno); 0 when the step says it all
    std::string what;  // the file or command it failed on ("" where the caller names it)

    // The step and the system's reason, e.g. "writing: No space left on device".
    std::string reason() const { return error == 0 ? step : step + ": " + system_reason(error); }
};

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] os_result {
public:
    os_result(T value) : v_(std::move(value)) {}
    os_result(os_failure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() { return std::get<0>(v_); }
    const T& operator*() const { return std::get<0>(v_); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    const os_failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, os_failure> v_;
};

// Done, or the failure. No conversion to bool, so that code written for the empty
// optional of a failure (true meant failed) cannot be read the other way round.
template <>
class [[nodiscard]] os_result<void> {
public:
    os_result() = default;
    os_result(os_failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    const os_failure& failure() const { return *failure_; }

private:
    std::optional<os_failure> failure_;
};
