#include "core/Interrupt.h"

#include <windows.h>

#include <atomic>

namespace tessary {

void RemoveFileNow(const char* path) {
    ::DeleteFileA(path);
}

namespace {
std::atomic<bool> Requested{false};
std::atomic<bool> Ended{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    Requested = true;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE; // the run stops at its next step and ends as a failure
    }
    // Closed, logged off or shut down: the process ends when this returns, so the run's clean-up is waited for (the
    // system allows a handler about five seconds).
    for (int i = 0; i < 400 && !Ended; ++i) {
        ::Sleep(10);
    }
    return TRUE;
}
} // namespace

void RemoveFilesOnInterrupt() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool InterruptRequested() {
    return Requested;
}

void InterruptedRunEnded() {
    Ended = true;
}

} // namespace tessary
