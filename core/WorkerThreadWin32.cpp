/*
 * Builds the worker thread, lock and semaphore on Win32 kernel handles and a critical section. The
 * new thread gets a plain pointer to the TImpl, so the destructor has to join before FImpl is
 * freed. Failures to create a thread or semaphore are thrown as EOSError with the system's text.
 */
#include "core/Parallel.h"
#include "core/WorkerThread.h"

#include "core/Exceptions.h"
#include "core/HandlesWin32.h"

#include <algorithm>
#include <process.h>
#include <windows.h>

namespace tessary {

struct TWorkerThread::TImpl {
    std::function<void()> Work;
    TKernelHandle Thread;

    static unsigned __stdcall Run(void* self) {
        // An exception leaving a thread's start function would end the whole process.
        try {
            static_cast<TImpl*>(self)->Work();
        } catch (...) {
        }
        return 0;
    }
};

TWorkerThread::TWorkerThread(std::function<void()> work) : FImpl(std::make_unique<TImpl>()) {
    // Stored before the thread starts, since Run may read it at once.
    FImpl->Work = std::move(work);
    // The C runtime's own start, so that its per-thread data is set up for the work.
    const std::uintptr_t thread = ::_beginthreadex(nullptr, 0, &TImpl::Run, FImpl.get(), 0, nullptr);
    if (thread == 0) {
        throw EOSError(SysErrorMessage(::GetLastError()));
    }
    FImpl->Thread = TKernelHandle(reinterpret_cast<HANDLE>(thread));
}

TWorkerThread::~TWorkerThread() {
    Join();
}

void TWorkerThread::Join() {
    if (FImpl->Thread) {
        ::WaitForSingleObject(FImpl->Thread.Get(), INFINITE);
        // The test above counts on a closed handle reading as empty, so that the destructor's Join
        // after an explicit one does not wait again.
        FImpl->Thread.Close();
    }
}

struct TMutex::TImpl {
    // The thread that holds a critical section may enter it again; the POSIX build's std::mutex
    // forbids that, so shared code must not rely on it.
    CRITICAL_SECTION Section;
};

TMutex::TMutex() : FImpl(std::make_unique<TImpl>()) {
    ::InitializeCriticalSection(&FImpl->Section);
}
TMutex::~TMutex() {
    ::DeleteCriticalSection(&FImpl->Section);
}
void TMutex::lock() {
    ::EnterCriticalSection(&FImpl->Section);
}
void TMutex::unlock() {
    ::LeaveCriticalSection(&FImpl->Section);
}

// A kernel semaphore: the condition variables that would do it in user mode came after Windows XP.
struct TSemaphore::TImpl {
    TKernelHandle Semaphore;
};

TSemaphore::TSemaphore(int initial) : FImpl(std::make_unique<TImpl>()) {
    // The ceiling is the largest value a LONG holds.
    FImpl->Semaphore = TKernelHandle(::CreateSemaphoreA(nullptr, initial, 0x7FFFFFFF, nullptr));
    if (!FImpl->Semaphore) {
        throw EOSError(SysErrorMessage(::GetLastError()));
    }
}
TSemaphore::~TSemaphore() = default;
void TSemaphore::Acquire() {
    ::WaitForSingleObject(FImpl->Semaphore.Get(), INFINITE);
}
void TSemaphore::Release(int count) {
    ::ReleaseSemaphore(FImpl->Semaphore.Get(), count, nullptr);
}

int ProcessorCount() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

} // namespace tessary
