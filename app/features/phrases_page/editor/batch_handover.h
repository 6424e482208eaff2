#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Hands batches from one thread to another, in order: the producer puts batches and closes the
// handover when it has no more; the consumer takes them, waiting while none is ready.
template <typename Batch> class BatchHandover {
public:
    void put(Batch &&batch) {
        {
            const std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
        }
        ready_.notify_one();
    }

    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_one();
    }

    // The next batch, or none once the handover is closed and empty.
    std::optional<Batch> take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !batches_.empty() || closed_; });
        if (batches_.empty())
            return std::nullopt;
        Batch batch = std::move(batches_.front());
        batches_.pop_front();
        return batch;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Batch> batches_;
    bool closed_ = false;
};
