// Timing for tests that hold one way of doing some work against another, as a ratio measured in the same run.
#pragma once

#include <algorithm>
#include <chrono>

namespace tessary::test {

// The fastest of a few runs of the work, in seconds: the run that the rest of the machine disturbed least.
template <typename F> double BestSeconds(int runs, F&& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace tessary::test
