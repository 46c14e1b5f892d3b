#include "core/Interrupt.h"

#include <csignal>
#include <unistd.h>

namespace tessary {

void RemoveFileNow(const char* path) {
    ::unlink(path);
}

namespace {
extern "C" void OnInterrupt(int signal) {
    RemoveInterruptedFiles();
    ::_exit(128 + signal);
}
} // namespace

void RemoveFilesOnInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One ignored from the start (nohup, a background job) stays ignored, as the caller asked.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

bool InterruptRequested() {
    return false;
}

void InterruptedRunEnded() {}

} // namespace tessary
