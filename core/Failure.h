// Failures of the installer's work travel as values: the stub is built without C++ exceptions. A failure carries
// its kind (which the maker's tools turn back into their exception class, see Raise in core/Exceptions.h) and the
// message the user sees.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tessary {

enum class TFailureKind : std::uint8_t {
    None,                // no failure
    Read,                // a stream could not deliver the bytes asked for, or a package is damaged
    Write,               // a stream took fewer bytes than given
    Open,                // a file could not be opened
    Create,              // a file could not be created or written
    Decompression,       // a damaged zlib stream
    ListIndex,           // an index below a list's range
    Convert,             // a text that is no number
    System,              // the operating system refused (registry, profile files, removing a file)
    WallpaperNotApplied, // the files are in place, but the page could not be made the wallpaper
    Cancelled,           // the user said no
    General,             // anything else, with its own text
};

struct TFailure {
    TFailureKind Kind = TFailureKind::None;
    std::string Message;
};

// The texts are the ones the system has always shown for these failures.
inline TFailure ReadFailure() {
    return {TFailureKind::Read, "Stream read error"};
}
inline TFailure WriteFailure() {
    return {TFailureKind::Write, "Stream write error"};
}
inline TFailure OpenFailure(const std::string& path, const std::string& reason) {
    return {TFailureKind::Open, "Cannot open file \"" + path + "\". " + reason};
}
inline TFailure CreateFailure(const std::string& path, const std::string& reason) {
    return {TFailureKind::Create, "Cannot create file \"" + path + "\". " + reason};
}
// zlib's stream interface reports a damaged stream with this one word.
inline TFailure DecompressionFailure() {
    return {TFailureKind::Decompression, "Error"};
}
// The index is a list's, 32-bit like the message's number.
inline TFailure ListIndexFailure(std::int32_t index) {
    return {TFailureKind::ListIndex, "List index out of bounds (" + std::to_string(index) + ")"};
}
inline TFailure ConvertFailure(const std::string& text) {
    return {TFailureKind::Convert, "'" + text + "' is not a valid integer value"};
}
inline TFailure SystemFailure(std::string message) {
    return {TFailureKind::System, std::move(message)};
}
inline TFailure GeneralFailure(std::string message) {
    return {TFailureKind::General, std::move(message)};
}

// For a failure that cannot be handed back (the system refusing a GUID): the programs built with exceptions throw it
// (core/FailureRaise.cpp); the installer stub ends, as it does when memory runs out (installer/SmallRuntimeWin32.cpp).
[[noreturn]] void RaiseUnrecoverable(const TFailure& failure);

// Done, or the failure that stopped the work.
class [[nodiscard]] TStatus {
public:
    TStatus() = default;
    TStatus(TFailure failure) : FFailure(std::move(failure)) {}
    explicit operator bool() const { return FFailure.Kind == TFailureKind::None; }
    const TFailure& Failure() const { return FFailure; }
    TFailureKind Kind() const { return FFailure.Kind; }
    const std::string& Message() const { return FFailure.Message; }

private:
    TFailure FFailure;
};

// A value, or the failure that kept it from being made.
template <class T> class [[nodiscard]] TResult {
public:
    TResult(T value) : FValue(std::move(value)) {}
    TResult(TFailure failure) : FStatus(std::move(failure)) {}
    TResult(TStatus status) : FStatus(std::move(status)) {}
    explicit operator bool() const { return static_cast<bool>(FStatus); }
    T& Value() & { return FValue; }
    const T& Value() const& { return FValue; }
    T&& Value() && { return std::move(FValue); }
    T* operator->() { return &FValue; }
    T& operator*() & { return FValue; }
    const TFailure& Failure() const { return FStatus.Failure(); }
    TFailureKind Kind() const { return FStatus.Kind(); }
    const std::string& Message() const { return FStatus.Message(); }
    const TStatus& Status() const { return FStatus; }

private:
    T FValue{};
    TStatus FStatus;
};

} // namespace tessary

// Hands a failed status or result on to the caller, which returns a TStatus or a TResult.
#define TESSARY_TRY(expression)                                                                                        \
    do {                                                                                                               \
        if (auto&& tessaryTried_ = (expression); !tessaryTried_) {                                                     \
            return tessaryTried_.Failure();                                                                            \
        }                                                                                                              \
    } while (false)
