#include "core/Parallel.h"
#include "core/WorkerThread.h"

#include <algorithm>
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

int ProcessorCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace tessary
