#pragma once

#include "core/async/result.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

// The one asynchronous style of the code base: an operation hands back a Future<T>, which is
// completed once with a Result<T>. Continuations always name a context object; when that object
// is gone before the result arrives, the continuation is dropped. Continuations run in the
// context object's thread, and never synchronously inside then().
template <typename T> class Future {
    struct Continuation {
        QPointer<QObject> context;
        std::function<void(const Result<T> &)> callback;
    };
    struct State {
        std::optional<Result<T>> result;
        std::vector<Continuation> continuations;
    };

public:
    Future() : state_(std::make_shared<State>()) {}

    static Future ready(Result<T> result) {
        Future future;
        future.state_->result = std::move(result);
        return future;
    }

    bool isFinished() const { return state_->result.has_value(); }
    // Only valid once isFinished() is true.
    const Result<T> &result() const { return *state_->result; }

    void then(QObject *context, std::function<void(const Result<T> &)> callback) const {
        Continuation continuation{context, std::move(callback)};
        if (state_->result) {
            deliver(continuation, *state_->result);
            return;
        }
        state_->continuations.push_back(std::move(continuation));
    }

    // Chains a follow-up that turns the value into another future; a failure passes through.
    template <typename U>
    Future<U> andThen(QObject *context, std::function<Future<U>(const T &)> next) const {
        Future<U> chained;
        then(context, [chained, next, context](const Result<T> &result) {
            if (!result.ok()) {
                chained.complete(Result<U>::failure(result.error()));
                return;
            }
            next(result.value()).then(context, [chained](const Result<U> &r) { chained.complete(r); });
        });
        return chained;
    }

    // Completing twice is a programming error; the second result is ignored.
    void complete(Result<T> result) const {
        if (state_->result)
            return;
        state_->result = std::move(result);
        auto continuations = std::move(state_->continuations);
        state_->continuations.clear();
        for (auto &continuation : continuations)
            deliver(continuation, *state_->result);
    }

private:
    static void deliver(const Continuation &continuation, const Result<T> &result) {
        QObject *context = continuation.context.data();
        if (!context)
            return;
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context,
            [guard, callback = continuation.callback, result]() {
                if (guard)
                    callback(result);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_;
};
