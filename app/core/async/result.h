#pragma once

#include <QString>

#include <optional>
#include <utility>

// A value or the text of what went wrong. Calls that can fail hand one of these back, so the
// failure travels to the caller, which logs it and tells the user in one place.
struct Unit {};

template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(QString error) { return Result(std::move(error), FailureTag{}); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return *value_; }
    T &value() & { return *value_; }
    T &&value() && { return std::move(*value_); }
    const T *operator->() const { return &*value_; }
    const QString &error() const { return error_; }

private:
    struct FailureTag {};
    Result(QString error, FailureTag) : error_(std::move(error)) {}

    std::optional<T> value_;
    QString error_;
};

// Shorthand for the failure branch: `return fail("…");` converts to any Result<T>.
struct Failure {
    QString error;
    template <typename T> operator Result<T>() const { return Result<T>::failure(error); }
};
inline Failure fail(QString error) { return Failure{std::move(error)}; }
