/*
 * Spreads numbered jobs over helper threads and the calling thread, which claim indices from one
 * shared atomic counter, so each index is handed out once and a slow job holds up only its own
 * thread.
 */
#include "core/Parallel.h"

#include "core/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace tessary {

void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < count;) {
            job(i);
        }
    };
    std::vector<std::unique_ptr<TWorkerThread>> helpers;
    // The caller counts as one worker: 3 jobs and 8 threads start two helpers.
    const std::size_t wanted = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.push_back(std::make_unique<TWorkerThread>(work));
        } catch (const std::exception&) {
            break; // the threads already running, and this one, share the rest
        }
    }
    work();
    for (auto& helper : helpers) {
        helper->Join();
    }
}

} // namespace tessary
