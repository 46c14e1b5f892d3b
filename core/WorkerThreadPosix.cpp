/*
 * Builds the worker thread, lock and semaphore on the C++ standard library, keeping its types
 * behind FImpl. A worker's lambda owns the work until its thread ends, and destruction joins that
 * thread. The semaphore is a count under a mutex, with a condition variable to wake waiters.
 */
#include "core/Parallel.h"
#include "core/WorkerThread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessary {

struct TWorkerThread::TImpl {
    std::thread Thread;
};

TWorkerThread::TWorkerThread(std::function<void()> work) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Thread = std::thread([work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    });
}

TWorkerThread::~TWorkerThread() {
    Join();
}

void TWorkerThread::Join() {
    if (FImpl->Thread.joinable()) {
        FImpl->Thread.join();
    }
}

struct TMutex::TImpl {
    std::mutex Mutex;
};

TMutex::TMutex() : FImpl(std::make_unique<TImpl>()) {}
TMutex::~TMutex() = default;
void TMutex::lock() {
    FImpl->Mutex.lock();
}
void TMutex::unlock() {
    FImpl->Mutex.unlock();
}

struct TSemaphore::TImpl {
    std::mutex Mutex;
    std::condition_variable Changed;
    int Count = 0;
};

TSemaphore::TSemaphore(int initial) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Count = initial;
}
TSemaphore::~TSemaphore() = default;
void TSemaphore::Acquire() {
    std::unique_lock<std::mutex> lock(FImpl->Mutex);
    // The count is tested again under the lock after each wake, so a waiter that finds it already
    // taken sleeps on.
    FImpl->Changed.wait(lock, [&] { return FImpl->Count > 0; });
    --FImpl->Count;
}
void TSemaphore::Release(int count) {
    {
        std::lock_guard<std::mutex> lock(FImpl->Mutex);
        FImpl->Count += count;
    }
    // Release(3) can satisfy three waiters, so one wake would not do.
    FImpl->Changed.notify_all();
}

int ProcessorCount() {
    // hardware_concurrency gives 0 when the number is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace tessary
