// Every owner of a Win32 resource, for every part of the program: kernel handles, registry keys, modules, windows,
// GDI objects and device contexts, menus, icons, hooks, COM pointers and the COM apartment. One owner per resource,
// closed on every way out. Here in core, the lowest folder, so that the toolkit, the installer and the live host can
// all use them.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <unknwn.h>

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

// A window goes with its owner, unless it is already gone with its parent. Its procedure must not reach its object
// while it is destroyed: a procedure that finds its object through the user data finds none.
struct TWindowTraits {
    static HWND Invalid() { return nullptr; }
    static void Close(HWND window) {
        if (::IsWindow(window)) {
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            ::DestroyWindow(window);
        }
    }
};
template <typename T> struct TGdiTraits {
    static T Invalid() { return nullptr; }
    static void Close(T object) { ::DeleteObject(object); }
};
struct TIconTraits {
    static HICON Invalid() { return nullptr; }
    static void Close(HICON icon) { ::DestroyIcon(icon); }
};
struct TMenuTraits {
    static HMENU Invalid() { return nullptr; }
    static void Close(HMENU menu) { ::DestroyMenu(menu); }
};
// A memory device context (CreateCompatibleDC); a window's own is a TWindowDc.
struct TDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { ::DeleteDC(dc); }
};
struct THookTraits {
    static HHOOK Invalid() { return nullptr; }
    static void Close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};

using TFileHandle = TUniqueHandle<HANDLE, TFileHandleTraits>;
using TKernelHandle = TUniqueHandle<HANDLE, TKernelHandleTraits>;
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;
using TRegKey = TUniqueHandle<HKEY, TRegKeyTraits>;
using TModule = TUniqueHandle<HMODULE, TModuleTraits>;
using TLocalMemory = TUniqueHandle<HLOCAL, TLocalTraits>;
using TWindow = TUniqueHandle<HWND, TWindowTraits>;
using TFontHandle = TUniqueHandle<HFONT, TGdiTraits<HFONT>>;
using TBrushHandle = TUniqueHandle<HBRUSH, TGdiTraits<HBRUSH>>;
using TBitmapHandle = TUniqueHandle<HBITMAP, TGdiTraits<HBITMAP>>;
using TIconHandle = TUniqueHandle<HICON, TIconTraits>;
using TMenuHandle = TUniqueHandle<HMENU, TMenuTraits>;
using TDcHandle = TUniqueHandle<HDC, TDcTraits>;
using THookHandle = TUniqueHandle<HHOOK, THookTraits>;

// A window's device context, given back to the window.
class TWindowDc {
public:
    explicit TWindowDc(HWND window) : FWindow(window), FDc(::GetDC(window)) {}
    ~TWindowDc() {
        if (FDc) {
            ::ReleaseDC(FWindow, FDc);
        }
    }
    TWindowDc(const TWindowDc&) = delete;
    TWindowDc& operator=(const TWindowDc&) = delete;
    HDC Get() const { return FDc; }

private:
    HWND FWindow;
    HDC FDc;
};

// A GDI object selected into a device context until the end of the scope.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : FDc(dc), FOld(::SelectObject(dc, object)) {}
    ~TSelection() { ::SelectObject(FDc, FOld); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC FDc;
    HGDIOBJ FOld;
};

// Owner of one COM interface pointer: released once, on every way out.
template <typename T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() { Close(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    TComPtr(TComPtr&& other) noexcept : FPtr(other.Detach()) {}
    TComPtr& operator=(TComPtr&& other) noexcept {
        if (this != &other) {
            Close();
            FPtr = other.Detach();
        }
        return *this;
    }

    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    // For functions that hand out a new reference through a T** or void** argument.
    T** Receive() {
        Close();
        return &FPtr;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    T* Detach() {
        T* p = FPtr;
        FPtr = nullptr;
        return p;
    }
    void Close() {
        if (FPtr) {
            FPtr->Release();
        }
        FPtr = nullptr;
    }

private:
    T* FPtr = nullptr;
};

// COM on this thread as a single-threaded apartment, for the life of the object.
class TComApartment {
public:
    TComApartment() : FInitialized(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~TComApartment() {
        if (FInitialized) {
            ::CoUninitialize();
        }
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    bool Initialized() const { return FInitialized; }

private:
    bool FInitialized;
};

// The system's text for an error code, without the trailing line break and full stop.
std::string SysErrorMessage(DWORD code);

} // namespace tessary
