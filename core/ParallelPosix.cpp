/*
 * Tells the processor count and runs indexed jobs on standard threads, with the caller working
 * beside them until a shared counter passes count.
 */
#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace tessary {

int ProcessorCount() {
    // The standard library may answer 0 when the number is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < count;)
            job(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer helpers only cost time, as unclaimed indices stay in the counter for whoever
            // is running.
            break;
        }
    }
    work();
    // The helpers use next and job by reference, so they must end before this function returns.
    for (auto& h : helpers)
        h.join();
}

} // namespace tessary
