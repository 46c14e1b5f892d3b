// The message of the exception that an action raises (the core's or the standard library's), or "(no error)".
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tessary::test {

inline std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace tessary::test
