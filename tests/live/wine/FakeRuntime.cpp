// A stand-in for the WebView2 runtime's DLL, for the live host's tests under Wine: it exports the entry point the
// host calls and answers with an environment, controllers and web views that only write down what they are asked,
// one line per call, to the file named by TESSARY_FAKE_RUNTIME_LOG. Answers come at once, inside the call.
// What can go wrong, on request, through the environment:
//   TESSARY_FAKE_ENVIRONMENT_FAILURES=N  the first N environment creations fail
//   TESSARY_FAKE_SUSPEND_REFUSALS=N      the first N suspends are refused
//   TESSARY_FAKE_CRASHES=N               the renderer of views 1..N fails half a second after they navigate
#include "core/ComObjectWin32.h"
#include "live/WebView2Abi.h"

#include <windows.h>

#include <string>

using namespace tessary::wv2;

namespace {

std::string Utf8(const wchar_t* text) {
    if (!text) {
        return "(null)";
    }
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    return out;
}

void Log(const std::string& line) {
    wchar_t path[MAX_PATH];
    if (!::GetEnvironmentVariableW(L"TESSARY_FAKE_RUNTIME_LOG", path, MAX_PATH)) {
        return;
    }
    HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

int Setting(const wchar_t* name) {
    wchar_t value[16];
    return ::GetEnvironmentVariableW(name, value, 16) ? _wtoi(value) : 0;
}

std::string ClassOf(HWND window) {
    wchar_t name[256];
    int length = window ? ::GetClassNameW(window, name, 256) : 0;
    name[length > 0 ? length : 0] = 0;
    return length > 0 ? Utf8(name) : "(none)";
}

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Where the host put its window: the parent's class, and the parent's children from the top of the z-order down.
std::string Placement(HWND view) {
    HWND parent = ::GetParent(view);
    wchar_t title[64] = L"";
    ::GetWindowTextW(parent, title, 64);
    const LONG exStyle = ::GetWindowLongW(view, GWL_EXSTYLE);
    std::string text = std::string(exStyle & WS_EX_LAYERED ? "layered " : "") +
                       (exStyle & WS_EX_TRANSPARENT ? "transparent " : "") +
                       (::IsWindowEnabled(view) ? "" : "disabled ") + "parent=" + ClassOf(parent) + "(" +
                       Utf8(title) + ") siblings=";
    for (HWND child = ::GetWindow(view, GW_HWNDFIRST); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        text += ClassOf(child) + (child == ::GetWindow(view, GW_HWNDLAST) ? "" : ">");
    }
    RECT bounds;
    ::GetWindowRect(view, &bounds);
    return text + " screen=" + Rect(bounds);
}

#define UNUSED(name)                                                                                                   \
    HRESULT STDMETHODCALLTYPE name(TUnusedSlot) override {                                                             \
        Log("unexpected " #name);                                                                                      \
        return E_NOTIMPL;                                                                                              \
    }

class TWebView;
TWebView* gCrashing = nullptr;

class TProcessFailedArgs : public tessary::TComObject<ICoreWebView2ProcessFailedEventArgs> {
public:
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override {
        *kind = RenderProcessExited;
        return S_OK;
    }

protected:
    bool Supports(REFIID riid) const override { return IsEqualIID(riid, IID_ICoreWebView2ProcessFailedEventArgs); }
};

class TWebView : public tessary::TComObject<ICoreWebView2_3> {
public:
    explicit TWebView(int id) : FId(id) {}
    ~TWebView() override {
        if (FFailed) {
            FFailed->Release();
        }
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        Log(Tag() + "navigate " + Utf8(uri));
        if (FId <= Setting(L"TESSARY_FAKE_CRASHES") && !gCrashing) {
            gCrashing = this;
            AddRef();
            ::SetTimer(nullptr, 0, 500, Crash);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventRegistrationToken* token) override {
        Log(Tag() + "process-failed handler");
        if (FFailed) {
            FFailed->Release();
        }
        FFailed = handler;
        FFailed->AddRef();
        token->value = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
        if (FFailed) {
            FFailed->Release();
            FFailed = nullptr;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        std::string text = Utf8(script);
        Log(Tag() + "add-script " + std::to_string(text.size()) + " bytes, ruffle.js " +
            (text.find("/ruffle/ruffle.js") != std::string::npos || text.find("ruffle.js") != std::string::npos
                 ? "named"
                 : "not named"));
        if (handler) {
            handler->Invoke(S_OK, L"script-1");
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reload() override {
        Log(Tag() + "reload");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) override {
        static int refused = 0;
        const bool refuse = refused < Setting(L"TESSARY_FAKE_SUSPEND_REFUSALS");
        refused += refuse ? 1 : 0;
        Log(Tag() + "try-suspend" + (refuse ? " refused" : ""));
        if (handler) {
            handler->Invoke(S_OK, refuse ? FALSE : TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Resume() override {
        Log(Tag() + "resume");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* suspended) override {
        *suspended = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR host, LPCWSTR folder,
                                                                HostResourceAccessKind access) override {
        Log(Tag() + "map " + Utf8(host) + " " + Utf8(folder) + " access=" + std::to_string(access));
        return S_OK;
    }
    UNUSED(get_Settings)
    UNUSED(get_Source)
    UNUSED(NavigateToString)
    UNUSED(add_NavigationStarting)
    UNUSED(remove_NavigationStarting)
    UNUSED(add_ContentLoading)
    UNUSED(remove_ContentLoading)
    UNUSED(add_SourceChanged)
    UNUSED(remove_SourceChanged)
    UNUSED(add_HistoryChanged)
    UNUSED(remove_HistoryChanged)
    UNUSED(add_NavigationCompleted)
    UNUSED(remove_NavigationCompleted)
    UNUSED(add_FrameNavigationStarting)
    UNUSED(remove_FrameNavigationStarting)
    UNUSED(add_FrameNavigationCompleted)
    UNUSED(remove_FrameNavigationCompleted)
    UNUSED(add_ScriptDialogOpening)
    UNUSED(remove_ScriptDialogOpening)
    UNUSED(add_PermissionRequested)
    UNUSED(remove_PermissionRequested)
    UNUSED(RemoveScriptToExecuteOnDocumentCreated)
    UNUSED(ExecuteScript)
    UNUSED(CapturePreview)
    UNUSED(PostWebMessageAsJson)
    UNUSED(PostWebMessageAsString)
    UNUSED(add_WebMessageReceived)
    UNUSED(remove_WebMessageReceived)
    UNUSED(CallDevToolsProtocolMethod)
    UNUSED(get_BrowserProcessId)
    UNUSED(get_CanGoBack)
    UNUSED(get_CanGoForward)
    UNUSED(GoBack)
    UNUSED(GoForward)
    UNUSED(GetDevToolsProtocolEventReceiver)
    UNUSED(Stop)
    UNUSED(add_NewWindowRequested)
    UNUSED(remove_NewWindowRequested)
    UNUSED(add_DocumentTitleChanged)
    UNUSED(remove_DocumentTitleChanged)
    UNUSED(get_DocumentTitle)
    UNUSED(AddHostObjectToScript)
    UNUSED(RemoveHostObjectFromScript)
    UNUSED(OpenDevToolsWindow)
    UNUSED(add_ContainsFullScreenElementChanged)
    UNUSED(remove_ContainsFullScreenElementChanged)
    UNUSED(get_ContainsFullScreenElement)
    UNUSED(add_WebResourceRequested)
    UNUSED(remove_WebResourceRequested)
    UNUSED(AddWebResourceRequestedFilter)
    UNUSED(RemoveWebResourceRequestedFilter)
    UNUSED(add_WindowCloseRequested)
    UNUSED(remove_WindowCloseRequested)
    UNUSED(add_WebResourceResponseReceived)
    UNUSED(remove_WebResourceResponseReceived)
    UNUSED(NavigateWithWebResourceRequest)
    UNUSED(add_DOMContentLoaded)
    UNUSED(remove_DOMContentLoaded)
    UNUSED(get_CookieManager)
    UNUSED(get_Environment)

protected:
    bool Supports(REFIID riid) const override {
        return IsEqualIID(riid, IID_ICoreWebView2) || IsEqualIID(riid, IID_ICoreWebView2_2) ||
               IsEqualIID(riid, IID_ICoreWebView2_3);
    }

private:
    static void CALLBACK Crash(HWND, UINT, UINT_PTR timer, DWORD) {
        ::KillTimer(nullptr, timer);
        TWebView* view = gCrashing;
        gCrashing = nullptr;
        Log(view->Tag() + "crash");
        if (view->FFailed) {
            auto* args = new TProcessFailedArgs();
            view->FFailed->Invoke(view, args);
            args->Release();
        }
        view->Release();
    }
    std::string Tag() const { return "view" + std::to_string(FId) + " "; }
    int FId;
    ICoreWebView2ProcessFailedEventHandler* FFailed = nullptr;
};

class TController : public tessary::TComObject<ICoreWebView2Controller2> {
public:
    explicit TController(int id) : FId(id), FWebView(new TWebView(id)) {}
    ~TController() override { FWebView->Release(); }
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        *visible = FVisible;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        FVisible = visible;
        Log(Tag() + "visible " + std::to_string(visible));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        *bounds = FBounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        FBounds = bounds;
        Log(Tag() + "bounds " + Rect(bounds));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        Log(Tag() + "close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) override {
        FWebView->AddRef();
        *webView = FWebView;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color colour) override {
        Log(Tag() + "background " + std::to_string(colour.A) + "," + std::to_string(colour.R) + "," +
            std::to_string(colour.G) + "," + std::to_string(colour.B));
        return S_OK;
    }
    UNUSED(get_DefaultBackgroundColor)
    UNUSED(get_ZoomFactor)
    UNUSED(put_ZoomFactor)
    UNUSED(add_ZoomFactorChanged)
    UNUSED(remove_ZoomFactorChanged)
    UNUSED(SetBoundsAndZoomFactor)
    UNUSED(MoveFocus)
    UNUSED(add_MoveFocusRequested)
    UNUSED(remove_MoveFocusRequested)
    UNUSED(add_GotFocus)
    UNUSED(remove_GotFocus)
    UNUSED(add_LostFocus)
    UNUSED(remove_LostFocus)
    UNUSED(add_AcceleratorKeyPressed)
    UNUSED(remove_AcceleratorKeyPressed)
    UNUSED(get_ParentWindow)
    UNUSED(put_ParentWindow)

protected:
    bool Supports(REFIID riid) const override {
        return IsEqualIID(riid, IID_ICoreWebView2Controller) || IsEqualIID(riid, IID_ICoreWebView2Controller2);
    }

private:
    std::string Tag() const { return "view" + std::to_string(FId) + " "; }
    int FId;
    TWebView* FWebView;
    BOOL FVisible = TRUE;
    RECT FBounds{};
};

int gViews = 0;

class TEnvironment : public tessary::TComObject<ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        int id = ++gViews;
        Log("view" + std::to_string(id) + " controller " + Placement(parent));
        auto* controller = new TController(id);
        handler->Invoke(S_OK, controller);
        controller->Release();
        return S_OK;
    }

protected:
    bool Supports(REFIID riid) const override { return IsEqualIID(riid, IID_ICoreWebView2Environment); }
};

} // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL checkRunningInstance, int runtimeType, LPCWSTR userDataFolder,
                                                IUnknown* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    std::string given = "none";
    ICoreWebView2EnvironmentOptions* read = nullptr;
    if (options && SUCCEEDED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions,
                                                     reinterpret_cast<void**>(&read)))) {
        LPWSTR arguments = nullptr, version = nullptr;
        read->get_AdditionalBrowserArguments(&arguments);
        read->get_TargetCompatibleBrowserVersion(&version);
        given = "arguments=" + Utf8(arguments) + " version=" + Utf8(version);
        ::CoTaskMemFree(arguments);
        ::CoTaskMemFree(version);
        read->Release();
    }
    Log("environment check=" + std::to_string(checkRunningInstance) + " type=" + std::to_string(runtimeType) +
        " data=" + Utf8(userDataFolder) + " options=" + given);
    static int failures = 0;
    if (failures < Setting(L"TESSARY_FAKE_ENVIRONMENT_FAILURES")) {
        ++failures;
        Log("environment failed");
        handler->Invoke(E_FAIL, nullptr);
        return S_OK;
    }
    auto* environment = new TEnvironment();
    handler->Invoke(S_OK, environment);
    environment->Release();
    return S_OK;
}
