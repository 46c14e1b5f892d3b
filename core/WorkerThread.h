// A piece of work on a thread of its own, and a lock for what it shares with the thread that started it.
// The Windows programs are built with mingw's win32 thread model, which has neither std::thread nor std::mutex;
// each platform file supplies them.
#pragma once

#include <functional>
#include <memory>

namespace tessary {

class TWorkerThread {
public:
    // Starts the work at once. An exception that escapes the work is dropped: the work reports its own failures.
    explicit TWorkerThread(std::function<void()> work);
    // Waits for the work to end.
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Waits for the work to end; later calls return at once.
    void Join();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Named in the standard's lower case, so that std::lock_guard takes it.
class TMutex {
public:
    TMutex();
    ~TMutex();
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;
    void lock();
    void unlock();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A count of things ready: Acquire waits until the count is above zero and takes one, Release adds some.
class TSemaphore {
public:
    explicit TSemaphore(int initial = 0);
    ~TSemaphore();
    TSemaphore(const TSemaphore&) = delete;
    TSemaphore& operator=(const TSemaphore&) = delete;
    void Acquire();
    void Release(int count = 1);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace tessary
