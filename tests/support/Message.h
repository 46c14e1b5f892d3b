// The message of the exception that an action raises, or "(no error)".
#pragma once

#include "core/Exceptions.h"

#include <functional>
#include <string>

namespace tessary::test {

inline std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace tessary::test
