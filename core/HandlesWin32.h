// Owners for raw Win32 handles: one owner per handle, closed on every way out.
#pragma once

#include <windows.h>

#include <string>

namespace tessary {

template <typename T, typename Traits> class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(T h) : FHandle(h) {}
    ~TUniqueHandle() { Close(); }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    TUniqueHandle(TUniqueHandle&& other) noexcept : FHandle(other.Detach()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
        if (this != &other) {
            Close();
            FHandle = other.Detach();
        }
        return *this;
    }

    T Get() const { return FHandle; }
    T* Receive() {
        Close();
        return &FHandle;
    }
    bool Valid() const { return FHandle != Traits::Invalid(); }
    explicit operator bool() const { return Valid(); }
    T Detach() {
        T h = FHandle;
        FHandle = Traits::Invalid();
        return h;
    }
    void Close() {
        if (Valid()) {
            Traits::Close(FHandle);
        }
        FHandle = Traits::Invalid();
    }

private:
    T FHandle = Traits::Invalid();
};

struct TFileHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct TFindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
struct TRegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};

// Handles whose failure value is null: processes, threads, events.
struct TKernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

struct TModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};
// Memory the system allocated for the caller with LocalAlloc (FormatMessage, CommandLineToArgvW).
struct TLocalTraits {
    static HLOCAL Invalid() { return nullptr; }
    static void Close(HLOCAL h) { ::LocalFree(h); }
};

using TFileHandle = TUniqueHandle<HANDLE, TFileHandleTraits>;
using TKernelHandle = TUniqueHandle<HANDLE, TKernelHandleTraits>;
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;
using TRegKey = TUniqueHandle<HKEY, TRegKeyTraits>;
using TModule = TUniqueHandle<HMODULE, TModuleTraits>;
using TLocalMemory = TUniqueHandle<HLOCAL, TLocalTraits>;

// The system's text for an error code, without the trailing line break and full stop.
std::string SysErrorMessage(DWORD code);

} // namespace tessary
