// The event dispatch of the installer stub, which is built without exceptions: its handlers show their own failures.
#include "ui/Forms.h"

namespace tessary {

void TApplication::HandleEvent(const std::function<void()>& handler) noexcept {
    handler();
}

} // namespace tessary
