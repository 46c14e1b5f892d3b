// The maker and its tools report failures as exceptions carrying the message that the user sees in the standard error
// box. The code the installer stub shares with them returns failures as values (core/Failure.h) instead: Check turns
// such a value back into the exception of its kind, with the same text.
#pragma once

#include "core/Failure.h"

#include <exception>
#include <string>
#include <utility>

namespace tessary {

// The message is held in a plain std::string: std::runtime_error keeps its own copy-on-write string kind, which
// would put a second string implementation into every program.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    std::string Message() const { return FMessage; }

private:
    std::string FMessage;
};

// A stream could not deliver the bytes asked for, or a package is damaged.
class EReadError : public Exception {
public:
    EReadError() : Exception(ReadFailure().Message) {}
};

class EWriteError : public Exception {
public:
    EWriteError() : Exception(WriteFailure().Message) {}
};

// "Cannot open file "%s". %s"
class EFOpenError : public Exception {
public:
    EFOpenError(const std::string& path, const std::string& reason) : Exception(OpenFailure(path, reason).Message) {}
    explicit EFOpenError(const TFailure& failure) : Exception(failure.Message) {}
};

// "Cannot create file "%s". %s"
class EFCreateError : public Exception {
public:
    EFCreateError(const std::string& path, const std::string& reason)
        : Exception(CreateFailure(path, reason).Message) {}
    explicit EFCreateError(const TFailure& failure) : Exception(failure.Message) {}
};

// A damaged zlib stream; zlib's stream interface reports it with this one word.
class EDecompressionError : public Exception {
public:
    EDecompressionError() : Exception(DecompressionFailure().Message) {}
};

class ECompressionError : public Exception {
public:
    ECompressionError() : Exception("Error") {}
};

// "List index out of bounds (%d)"
class EListError : public Exception {
public:
    explicit EListError(std::int32_t index) : Exception(ListIndexFailure(index).Message) {}
    explicit EListError(const TFailure& failure) : Exception(failure.Message) {}
};

// "'%s' is not a valid integer value"
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& text) : Exception(ConvertFailure(text).Message) {}
    explicit EConvertError(const TFailure& failure) : Exception(failure.Message) {}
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

// The exception a failure value stands for, with its text.
[[noreturn]] inline void Raise(const TFailure& failure) {
    switch (failure.Kind) {
    case TFailureKind::Read:
        throw EReadError();
    case TFailureKind::Write:
        throw EWriteError();
    case TFailureKind::Open:
        throw EFOpenError(failure);
    case TFailureKind::Create:
        throw EFCreateError(failure);
    case TFailureKind::Decompression:
        throw EDecompressionError();
    case TFailureKind::ListIndex:
        throw EListError(failure);
    case TFailureKind::Convert:
        throw EConvertError(failure);
    case TFailureKind::System:
    case TFailureKind::WallpaperNotApplied:
        throw EOSError(failure.Message);
    case TFailureKind::None:
    case TFailureKind::Cancelled:
    case TFailureKind::General:
        break;
    }
    throw Exception(failure.Message);
}

inline void Check(const TStatus& status) {
    if (!status) {
        Raise(status.Failure());
    }
}

template <class T> T Check(TResult<T>&& result) {
    if (!result) {
        Raise(result.Failure());
    }
    return std::move(result).Value();
}

} // namespace tessary
