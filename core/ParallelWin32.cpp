/*
 * Tells the processor count and runs indexed jobs on threads made with CreateThread, the calling
 * thread taking its share from the same counter.
 */
#include "core/HandlesWin32.h"
#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tessary {

namespace {
// CreateThread passes its thread function a single pointer, so everything the workers share is
// gathered here. Job points at the caller's function and does not own it.
struct TWork {
    std::atomic<std::size_t> Next{0};
    std::size_t Count = 0;
    const std::function<void(std::size_t)>* Job = nullptr;
    void Run() {
        for (std::size_t i; (i = Next++) < Count;)
            (*Job)(i);
    }
};

DWORD WINAPI RunWork(LPVOID work) {
    static_cast<TWork*>(work)->Run();
    return 0;
}
} // namespace

int ProcessorCount() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    TWork work;
    work.Count = count;
    work.Job = &job;
    std::vector<TKernelHandle> helpers;
    const std::size_t wanted = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    for (std::size_t t = 1; t < wanted; ++t) {
        TKernelHandle thread;
        *thread.Receive() = ::CreateThread(nullptr, 0, RunWork, &work, 0, nullptr);
        // A thread that cannot be started ends the recruiting; the work is still finished by those
        // running.
        if (!thread)
            break;
        helpers.push_back(std::move(thread));
    }
    work.Run();
    // work lives on this stack frame, so no helper may outlast the call. The handles are waited
    // for one by one, which sets no limit on their number.
    for (auto& h : helpers)
        ::WaitForSingleObject(h.Get(), INFINITE);
}

} // namespace tessary
