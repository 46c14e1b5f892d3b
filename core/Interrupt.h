// Files that a run makes and that must not outlive it when it is cut short from outside: a signal (Ctrl+C, kill),
// the end of the Windows session. Each is named here while it exists; an interruption removes the named ones before
// the process ends, since no destructor runs then.
#pragma once

#include <string>

namespace tessary {

// Names path for removal on an interruption for as long as it lives. A few at a time (the generation's two).
class TRemoveOnInterrupt {
public:
    explicit TRemoveOnInterrupt(const std::string& path);
    ~TRemoveOnInterrupt();
    TRemoveOnInterrupt(const TRemoveOnInterrupt&) = delete;
    TRemoveOnInterrupt& operator=(const TRemoveOnInterrupt&) = delete;

private:
    int FSlot = -1;
};

// Removes every file named now. Safe in a signal handler: it allocates nothing and takes no lock.
void RemoveInterruptedFiles();

// For a console program. POSIX: SIGINT, SIGTERM and SIGHUP remove the named files and end the process at once with
// 128 + the signal; a file that grows past the size limit (SIGXFSZ) ends nothing, its write fails as a write error.
// Windows: Ctrl+C, Ctrl+Break and the console's close, log-off or shut-down set InterruptRequested; the work stops at
// its next step and its own clean-up removes what it made (a file being written cannot be deleted from outside).
void RemoveFilesOnInterrupt();
// True once an interruption has asked the run to stop (Windows only; POSIX ends the process instead).
bool InterruptRequested();
// Said by the run when it has stopped and cleaned up, so that a console being closed may end the process.
void InterruptedRunEnded();

} // namespace tessary
