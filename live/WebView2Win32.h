// WebView2 without the SDK's loader, as the live host uses it and the maker's preview can: completion and event
// handlers as COM objects that call a function, the environment options we pass, and the runtime's DLL found,
// loaded and asked for an environment.
#pragma once

#include "core/ComObjectWin32.h"
#include "core/HandlesWin32.h"
#include "live/WebView2Abi.h"

#include <functional>
#include <string>
#include <utility>

namespace tessary::live {

// One of WebView2's handlers (Invoke with two arguments) as a COM object that calls a function.
template <typename I, typename A, typename B> class THandler final : public TComObject<I> {
public:
    THandler(const IID& iid, std::function<HRESULT(A, B)> call) : FIid(iid), FCall(std::move(call)) {}
    HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return FCall ? FCall(a, b) : S_OK; }

private:
    bool Supports(REFIID riid) const override { return IsEqualIID(riid, FIid); }

    const IID& FIid;
    std::function<HRESULT(A, B)> FCall;
};

template <typename I, typename A, typename B>
TComPtr<I> MakeHandler(const IID& iid, std::function<HRESULT(A, B)> call) {
    TComPtr<I> handler;
    *handler.Receive() = new THandler<I, A, B>(iid, std::move(call));
    return handler;
}

// Sound starts without a click: a wallpaper has no one to click it, and Ruffle's audio context would stay suspended.
inline constexpr wchar_t AutoplayArguments[] = L"--autoplay-policy=no-user-gesture-required";
// The oldest runtime with every interface we call (ICoreWebView2_3 came with it); the runtime refuses to start when
// it is older. Newer runtimes are compatible with it.
inline constexpr wchar_t TargetBrowserVersion[] = L"86.0.616.0";

// The options object the runtime reads at environment creation.
TComPtr<wv2::ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions(const std::wstring& additionalArguments);

// The installed runtime's DLL, loaded for this process.
class TWebView2Runtime {
public:
    // False when no usable runtime is installed (its DLL missing or without the entry point).
    bool Load();
    // Asks for an environment; handler hears the outcome. A failure returned here means no answer comes.
    HRESULT CreateEnvironment(const std::wstring& userDataFolder, wv2::ICoreWebView2EnvironmentOptions* options,
                              wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
    // The runtime's threads may still be winding down at the end: it stays loaded until the process ends, as the
    // SDK's loader leaves it.
    ~TWebView2Runtime() { FModule.Detach(); }

private:
    TModule FModule;
    wv2::CreateEnvironmentInternalFn FCreate = nullptr;
};

} // namespace tessary::live
