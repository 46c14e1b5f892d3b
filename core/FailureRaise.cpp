/*
 * Throws an unrecoverable failure as the exception of its kind.
 */
#include "core/Exceptions.h"

namespace tessary {

void RaiseUnrecoverable(const TFailure& failure) {
    Raise(failure);
}

} // namespace tessary
