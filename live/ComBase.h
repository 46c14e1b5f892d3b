// The few COM types the WebView2 declarations need. On Windows they are the system's; elsewhere a stand-in with the
// same layout, so that the interface tables can be checked by the native tests.
#pragma once

#ifdef _WIN32
#include <unknwn.h>
#include <windows.h>
#else
#include <cstdint>

#define STDMETHODCALLTYPE
typedef std::int32_t HRESULT;
typedef std::uint32_t ULONG;
typedef std::int32_t BOOL;
typedef std::uint32_t UINT32;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef struct HWND__* HWND;
struct RECT {
    std::int32_t left, top, right, bottom;
};
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2, Data3;
    std::uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
#endif
