// The event guard of the programs built with exceptions: a handler's exception becomes the standard error box.
#include "ui/Forms.h"

#include "core/Exceptions.h"

namespace tessary {

void TApplication::HandleEvent(const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            ShowException(Exception("Unknown error"));
        }
    } catch (...) {
        // Nothing more can be told when the error box itself fails; the program goes on.
    }
}

} // namespace tessary
