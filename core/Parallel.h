// Work spread over the processor's cores, on the worker threads of WorkerThread.h.
#pragma once

#include <cstddef>
#include <functional>

namespace tessary {

// The number of processors the program may run on; at least 1.
int ProcessorCount();

// Calls job(0) to job(count - 1), each once, on up to threads threads (the caller's among them), and returns when
// all are done. job must not throw. A thread that cannot be started leaves its share to the others.
void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job);

} // namespace tessary
