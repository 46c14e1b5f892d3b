// How many threads the work may spread over (the worker threads of WorkerThread.h).
#pragma once

namespace tessary {

// The number of processors the program may run on; at least 1.
int ProcessorCount();

} // namespace tessary
