/*
 * Finds the installed WebView2 runtime, loads its DLL and asks it directly for a browser
 * environment. Load must succeed before CreateEnvironment, which calls the entry point that Load
 * left in FCreate and fails without it. The object from MakeEnvironmentOptions travels with that
 * call, and the runtime reads its texts through getters that hand out a fresh copy each time.
 */
#include "live/WebView2Win32.h"

#include "live/LiveSystemWin32.h"
#include "live/RuntimeLocator.h"

#include <objbase.h>

namespace tessary::live {

using namespace tessary::wv2;

namespace {

// A copy the runtime frees with CoTaskMemFree, as the interface's getters hand out.
HRESULT HandOut(const std::wstring& text, LPWSTR* value) {
    if (!value) {
        return E_POINTER;
    }
    // The terminator is counted and copied too: with 2-byte characters, a text of 3 takes (3 + 1)
    // * 2 = 8 bytes. An empty text still gives an allocation that holds the terminator, not null.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*value) {
        return E_OUTOFMEMORY;
    }
    ::CopyMemory(*value, text.c_str(), bytes);
    return S_OK;
}

class TEnvironmentOptions final : public TComObject<ICoreWebView2EnvironmentOptions> {
public:
    explicit TEnvironmentOptions(std::wstring arguments) : FArguments(std::move(arguments)) {}
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return HandOut(FArguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        // A null becomes an empty text, because assigning a null pointer to a std::wstring is
        // undefined.
        FArguments = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return HandOut(FLanguage, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        FLanguage = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return HandOut(FVersion, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        FVersion = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) {
            return E_POINTER;
        }
        *allow = FSingleSignOn;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
        FSingleSignOn = allow;
        return S_OK;
    }

private:
    bool Supports(REFIID riid) const override { return IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions); }

    std::wstring FArguments;
    std::wstring FLanguage;
    // Filled from the start, so the runtime is told a minimum version without a call to the
    // setter.
    std::wstring FVersion = TargetBrowserVersion;
    BOOL FSingleSignOn = FALSE;
};

} // namespace

TComPtr<ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions(const std::wstring& additionalArguments) {
    TComPtr<ICoreWebView2EnvironmentOptions> options;
    *options.Receive() = new TEnvironmentOptions(additionalArguments);
    return options;
}

bool TWebView2Runtime::Load() {
    // A call after a success returns at once. After a failure FCreate is still null, so the next
    // call searches again.
    if (FCreate) {
        return true;
    }
    TRuntimeSystemWin32 system;
    const std::optional<TRuntimeDll> dll = FindRuntimeDll(system, RuntimeArch());
    if (!dll) {
        return false;
    }
    // Its own folder first for the DLLs it loads in turn.
    FModule = TModule(::LoadLibraryExW(dll->Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    // FCreate ends up null both when the DLL did not load and when it lacks the entry point, so
    // this one pointer tells whether the runtime is usable.
    FCreate = FModule ? reinterpret_cast<CreateEnvironmentInternalFn>(
                            reinterpret_cast<void (*)()>(::GetProcAddress(FModule.Get(), RuntimeEntryPoint)))
                      : nullptr;
    return FCreate != nullptr;
}

HRESULT TWebView2Runtime::CreateEnvironment(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (!FCreate) {
        return E_FAIL;
    }
    // An empty folder is passed as null, meaning that no folder was chosen, and not as an empty
    // path.
    return FCreate(TRUE, RuntimeTypeInstalled, userDataFolder.empty() ? nullptr : userDataFolder.c_str(), options,
                   handler);
}

} // namespace tessary::live
