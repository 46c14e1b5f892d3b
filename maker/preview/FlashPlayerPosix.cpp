#include "maker/preview/FlashPlayer.h"

namespace tessary {

// There is no Flash control outside Windows; the built-in preview serves.
std::unique_ptr<IFlashPlayer> CreateShockwaveFlash(void*, int, int) {
    return nullptr;
}

} // namespace tessary
