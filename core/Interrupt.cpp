#include "core/Interrupt.h"

#include <atomic>
#include <cstring>

namespace tessary {

// Removes one file by a path that is already a C string; the platform's call that a signal handler may make.
void RemoveFileNow(const char* path);

namespace {
enum : int { Free, Filling, Named };
struct TSlot {
    std::atomic<int> State{Free};
    char Path[4096] = {};
};
// Fixed storage: a handler that may interrupt anything reads it without allocating or locking.
TSlot Slots[8];
} // namespace

TRemoveOnInterrupt::TRemoveOnInterrupt(const std::string& path) {
    if (path.size() >= sizeof Slots[0].Path) {
        return;
    }
    for (int i = 0; i < static_cast<int>(std::size(Slots)); ++i) {
        int expected = Free;
        if (Slots[i].State.compare_exchange_strong(expected, Filling)) {
            std::memcpy(Slots[i].Path, path.c_str(), path.size() + 1);
            Slots[i].State.store(Named);
            FSlot = i;
            return;
        }
    }
}

TRemoveOnInterrupt::~TRemoveOnInterrupt() {
    if (FSlot >= 0) {
        Slots[FSlot].State.store(Free);
    }
}

void RemoveInterruptedFiles() {
    for (TSlot& slot : Slots) {
        if (slot.State.load() == Named) {
            RemoveFileNow(slot.Path);
        }
    }
}

} // namespace tessary
