// The shell's Active Desktop object through COM. The interface is declared here as far as the calls we make.
#include "installer/ActiveDesktop.h"

#include "core/ClassIds.h"
#include "core/GuidWin32.h"
#include "core/HandlesWin32.h"
#include "core/SysUtils.h"

#include <objbase.h>
#include <windows.h>

namespace tessary {

// The shell's IActiveDesktop, its methods in their vtable order up to SetWallpaper; the rest are never called.
// Declared outside the anonymous namespace: the objects come from the shell, and a type local to this file with no
// implementation here would let the compiler decide that no call on it can ever happen.
struct IActiveDesktop : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaper(PWSTR wallpaper, UINT length, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWallpaper(PCWSTR wallpaper, DWORD reserved) = 0;
};

namespace {

class TShellActiveDesktop : public IActiveDesktopObject {
public:
    explicit TShellActiveDesktop(TComPtr<IUnknown> object) : FObject(std::move(object)) {
        FQueryResult = FObject->QueryInterface(ToWindowsGuid(IID_IActiveDesktop), FDesktop.ReceiveVoid());
    }
    bool Offered() const { return SUCCEEDED(FQueryResult) && FDesktop; }

    THResult SetWallpaper(const std::u16string& path, std::uint32_t reserved) override {
        return FDesktop->SetWallpaper(reinterpret_cast<PCWSTR>(path.c_str()), reserved);
    }
    THResult ApplyChanges(std::uint32_t flags) override { return FDesktop->ApplyChanges(flags); }
    THResult GetWallpaper(std::u16string& path) override {
        // Room for the longest path the system takes; flags 0 asks for the wallpaper as it is set.
        std::wstring buffer(32768, L'\0');
        const HRESULT hr = FDesktop->GetWallpaper(buffer.data(), static_cast<UINT>(buffer.size()), 0);
        path.clear();
        if (SUCCEEDED(hr)) {
            path.assign(reinterpret_cast<const char16_t*>(buffer.c_str()), buffer.find(L'\0'));
        }
        return hr;
    }

private:
    // Released in reverse order: the interface first, then the object.
    TComPtr<IUnknown> FObject;
    TComPtr<IActiveDesktop> FDesktop;
    HRESULT FQueryResult = E_NOINTERFACE;
};

class TShellActiveDesktopFactory : public IActiveDesktopFactory {
public:
    TActiveDesktopCreation Create() override {
        TActiveDesktopCreation creation;
        TComPtr<IUnknown> object;
        creation.CreateResult =
            ::CoCreateInstance(ToWindowsGuid(CLSID_ActiveDesktop), nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                               __uuidof(IUnknown), object.ReceiveVoid());
        if (FAILED(creation.CreateResult) || !object) {
            return creation;
        }
        auto desktop = std::make_unique<TShellActiveDesktop>(std::move(object));
        if (desktop->Offered()) {
            creation.Object = std::move(desktop);
        }
        return creation;
    }

    std::string ErrorText(THResult hr) override {
        std::string text = SysErrorMessage(static_cast<DWORD>(hr));
        // Some systems (Wine among them) have no text for the COM results met here; these are Windows' own words.
        if (text.empty() && static_cast<DWORD>(hr) == 0x80040154u) {
            text = "Class not registered";
        }
        if (text.empty() && static_cast<DWORD>(hr) == 0x80004001u) {
            text = "Not implemented";
        }
        if (text.empty()) {
            text = "Error " + IntToHex(static_cast<DWORD>(hr), 8);
        }
        return text;
    }
};

} // namespace

std::unique_ptr<IActiveDesktopFactory> NewActiveDesktopFactory() {
    return std::make_unique<TShellActiveDesktopFactory>();
}

} // namespace tessary
