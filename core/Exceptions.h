// Failures of the system travel as exceptions carrying the message that the user sees in the standard error box.
#pragma once

#include <stdexcept>
#include <string>

namespace tessary {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A stream could not deliver the bytes asked for, or a package is damaged.
class EReadError : public Exception {
public:
    EReadError() : Exception("Stream read error") {}
};

class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// "Cannot open file "%s". %s"
class EFOpenError : public Exception {
public:
    EFOpenError(const std::string& path, const std::string& reason)
        : Exception("Cannot open file \"" + path + "\". " + reason) {}
};

// "Cannot create file "%s". %s"
class EFCreateError : public Exception {
public:
    EFCreateError(const std::string& path, const std::string& reason)
        : Exception("Cannot create file \"" + path + "\". " + reason) {}
};

// A damaged zlib stream; zlib's stream interface reports it with this one word.
class EDecompressionError : public Exception {
public:
    EDecompressionError() : Exception("Error") {}
};

class ECompressionError : public Exception {
public:
    ECompressionError() : Exception("Error") {}
};

// "List index out of bounds (%d)"
class EListError : public Exception {
public:
    explicit EListError(long long index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}
};

// "'%s' is not a valid integer value"
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& text) : Exception("'" + text + "' is not a valid integer value") {}
};

// A package or entry would not fit the 32-bit sizes of the package format.
class EPackageLimit : public Exception {
public:
    explicit EPackageLimit(const std::string& message) : Exception(message) {}
};

// Failures reported by the operating system (registry, profile files, COM), with the system's text.
class EOSError : public Exception {
public:
    explicit EOSError(const std::string& message) : Exception(message) {}
};

// The user stopped a long operation; nothing it was writing is left behind.
class EAborted : public Exception {
public:
    EAborted() : Exception("Stopped by the user") {}
};

} // namespace tessary
