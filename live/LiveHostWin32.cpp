// TessaryLive.exe: shows the installed wallpaper page in WebView2, in one window per monitor placed in the shell's
// desktop between the icons and the static wallpaper. See live/LiveHost.h for the command line.
#include "core/ComObjectWin32.h"
#include "core/HandlesWin32.h"
#include "live/LiveHost.h"
#include "live/LiveSystemWin32.h"
#include "live/WebView2Abi.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wtsapi32.h>

#include <functional>
#include <memory>
#include <utility>

using namespace tessary;
using namespace tessary::live;
using namespace tessary::wv2;

namespace {

constexpr UINT_PTR WatchTimer = 1;
constexpr UINT WatchMilliseconds = 1000;
constexpr wchar_t ListenerClass[] = L"TessaryLiveListener";
constexpr wchar_t ViewClass[] = L"TessaryLiveView";
constexpr DWORD DwmCloaked = 14; // DWMWA_CLOAKED: hidden by the shell although "visible" (suspended store apps)

// One of WebView2's completion handlers as a COM object that calls a function.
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

struct TSessionNotification {
    HWND Window = nullptr;
    explicit TSessionNotification(HWND window) {
        if (::WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION)) {
            Window = window;
        }
    }
    ~TSessionNotification() {
        if (Window) {
            ::WTSUnRegisterSessionNotification(Window);
        }
    }
    TSessionNotification(const TSessionNotification&) = delete;
    TSessionNotification& operator=(const TSessionNotification&) = delete;
};

struct TMonitor {
    HMONITOR Handle;
    RECT Bounds;
};

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<TMonitor>*>(list)->push_back({monitor, info.rcMonitor});
    }
    return TRUE;
}

std::vector<TMonitor> Monitors() {
    std::vector<TMonitor> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

TRect ToRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

std::wstring ExeFolder() {
    std::wstring path(32768, L'\0');
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The bootstrap script, stored as UTF-8.
std::wstring BootstrapScript() {
    HRSRC found = ::FindResourceW(nullptr, L"RUFFLEBOOTSTRAP", MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
    int size = found ? static_cast<int>(::SizeofResource(nullptr, found)) : 0;
    if (!bytes || size <= 0) {
        return std::wstring();
    }
    int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    std::wstring script(length, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes, size, script.data(), length);
    return script;
}

std::wstring UserDataFolder() {
    wchar_t local[MAX_PATH];
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local))) {
        return std::wstring();
    }
    std::wstring folder = LiveUserDataFolder(local);
    ::CreateDirectoryW(folder.substr(0, folder.find_last_of(L'\\')).c_str(), nullptr);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::optional<std::wstring> ReadPage() {
    return ReadRegistryString(HKEY_CURRENT_USER, LiveWide(LiveRegistryPath).c_str(), LiveWide(LivePageValue).c_str(),
                              0);
}

HWND FindControlWindow() {
    return ::FindWindowExW(HWND_MESSAGE, nullptr, ControlClass, nullptr);
}

// One monitor's view: our window in the shell's desktop, and the browser in it.
struct TView {
    TWindow Window;
    HMONITOR Monitor = nullptr;
    TComPtr<ICoreWebView2Controller> Controller;
    TComPtr<ICoreWebView2_3> WebView;
    bool Paused = false;

    TView() = default;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    ~TView() {
        if (Controller) {
            Controller->Close();
        }
    }
};

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// The other programs' windows that could hide our views.
struct TWindowScan {
    DwmGetWindowAttributeFn Cloaked = nullptr;
    std::vector<HMONITOR> Monitors; // one per view
    std::vector<TOtherWindow> Windows;
};

BOOL CALLBACK ScanWindow(HWND window, LPARAM param) {
    auto& scan = *reinterpret_cast<TWindowScan*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId() || !::IsWindowVisible(window) || ::IsIconic(window) ||
        (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
        return TRUE;
    }
    DWORD cloaked = 0;
    if (scan.Cloaked && SUCCEEDED(scan.Cloaked(window, DwmCloaked, &cloaked, sizeof cloaked)) && cloaked) {
        return TRUE;
    }
    std::wstring cls = ClassNameOf(window);
    if (cls == ProgmanClass || cls == WorkerWClass || cls == L"Shell_TrayWnd" || cls == L"Shell_SecondaryTrayWnd") {
        return TRUE;
    }
    RECT bounds;
    ::GetWindowRect(window, &bounds);
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    std::size_t index = SIZE_MAX;
    for (std::size_t i = 0; i < scan.Monitors.size(); ++i) {
        if (scan.Monitors[i] == monitor) {
            index = i;
        }
    }
    scan.Windows.push_back({ToRect(bounds), ::IsZoomed(window) != FALSE, index});
    return TRUE;
}

class THost {
public:
    int Run();

private:
    bool LoadPage();
    void Rebuild();
    void RebuildIfMoved();
    void Relayout();
    void BuildViews();
    void DropViews();
    void ViewReady(unsigned generation, std::size_t index, ICoreWebView2Controller* controller);
    void Watch();
    void SetPaused(TView& view, bool paused);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static THost* FInstance;
    std::wstring FBase, FUrl, FScript;
    TModule FRuntime, FDwm;
    TComPtr<ICoreWebView2Environment> FEnvironment;
    TWindow FControl, FListener;
    HWND FParent = nullptr;
    std::vector<std::unique_ptr<TView>> FViews;
    unsigned FGeneration = 0;
    UINT FReloadMessage = 0, FQuitMessage = 0, FTaskbarCreated = 0;
    bool FLocked = false;
    bool FBuilding = false, FRebuildPending = false;
};

THost* THost::FInstance = nullptr;

bool THost::LoadPage() {
    std::optional<std::wstring> page = ReadPage();
    std::optional<std::wstring> url = page ? PageUrl(FBase, *page) : std::nullopt;
    if (!url) {
        return false;
    }
    FUrl = *url;
    return true;
}

void THost::DropViews() {
    ++FGeneration; // answers still on their way are for windows that are gone
    FViews.clear();
    FParent = nullptr;
}

void THost::Rebuild() {
    // Asking the shell for its WorkerW and making windows in its desktop wait on the shell, and messages sent to us
    // meanwhile (the shell's restart, a display change) run inside that wait: they are taken up afterwards.
    if (FBuilding) {
        FRebuildPending = true;
        return;
    }
    FBuilding = true;
    BuildViews();
    FBuilding = false;
}

void THost::RebuildIfMoved() {
    if (FBuilding) {
        FRebuildPending = true;
        return;
    }
    TDesktopWindowsWin32 shell;
    std::optional<TDesktopPlacement> placement = FindDesktopPlacement(shell);
    if (!placement || FViews.empty() || reinterpret_cast<HWND>(placement->Parent) != FParent) {
        Rebuild();
    }
}

// A resolution or arrangement change: the views move and resize, the pages keep playing. A monitor more or fewer
// needs views made or dropped, so everything is built again.
void THost::Relayout() {
    std::vector<TMonitor> monitors = Monitors();
    if (FBuilding || !FParent || !::IsWindow(FParent) || monitors.size() != FViews.size()) {
        Rebuild();
        return;
    }
    POINT origin{0, 0};
    ::ClientToScreen(FParent, &origin);
    std::vector<TRect> screens;
    for (const TMonitor& m : monitors) {
        screens.push_back(ToRect(m.Bounds));
    }
    std::vector<TRect> bounds = ViewBounds({origin.x, origin.y, origin.x, origin.y}, screens);
    for (std::size_t i = 0; i < FViews.size(); ++i) {
        TView& view = *FViews[i];
        const TRect& b = bounds[i];
        view.Monitor = monitors[i].Handle;
        ::SetWindowPos(view.Window.Get(), nullptr, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        if (view.Controller) {
            RECT client{0, 0, b.Right - b.Left, b.Bottom - b.Top};
            view.Controller->put_Bounds(client);
        }
    }
}

void THost::BuildViews() {
    DropViews();
    if (!FEnvironment) {
        return;
    }
    TDesktopWindowsWin32 shell;
    std::optional<TDesktopPlacement> placement = FindDesktopPlacement(shell);
    if (!placement) {
        return; // the watch timer tries again: the shell may still be starting
    }
    FParent = reinterpret_cast<HWND>(placement->Parent);
    POINT origin{0, 0};
    ::ClientToScreen(FParent, &origin);
    std::vector<TMonitor> monitors = Monitors();
    std::vector<TRect> screens;
    for (const TMonitor& m : monitors) {
        screens.push_back(ToRect(m.Bounds));
    }
    std::vector<TRect> bounds = ViewBounds({origin.x, origin.y, origin.x, origin.y}, screens);

    unsigned generation = FGeneration;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        auto view = std::make_unique<TView>();
        view->Monitor = monitors[i].Handle;
        const TRect& b = bounds[i];
        // In Progman's own tree the desktop is composed from layered children: an ordinary child is not drawn.
        bool layered = placement->Kind == TDesktopTreeKind::ProgmanChild;
        view->Window = TWindow(::CreateWindowExW(WS_EX_NOACTIVATE | (layered ? WS_EX_LAYERED : 0), ViewClass, L"",
                                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, b.Left,
                                                 b.Top, b.Right - b.Left, b.Bottom - b.Top, FParent, nullptr,
                                                 ::GetModuleHandleW(nullptr), nullptr));
        if (view->Window && layered) {
            ::SetLayeredWindowAttributes(view->Window.Get(), 0, 255, LWA_ALPHA);
        }
        if (!view->Window) {
            continue;
        }
        HWND below = placement->Below ? reinterpret_cast<HWND>(placement->Below) : HWND_TOP;
        ::SetWindowPos(view->Window.Get(), below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        HWND window = view->Window.Get();
        FViews.push_back(std::move(view));
        std::size_t index = FViews.size() - 1;
        auto created =
            MakeHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                [this, generation, index](HRESULT result, ICoreWebView2Controller* controller) {
                    if (SUCCEEDED(result) && controller) {
                        ViewReady(generation, index, controller);
                    }
                    return S_OK;
                });
        FEnvironment->CreateCoreWebView2Controller(window, created.Get());
    }
}

void THost::ViewReady(unsigned generation, std::size_t index, ICoreWebView2Controller* controller) {
    if (generation != FGeneration || index >= FViews.size()) {
        controller->Close();
        return;
    }
    TView& view = *FViews[index];
    controller->AddRef();
    *view.Controller.Receive() = controller;
    RECT client{};
    ::GetClientRect(view.Window.Get(), &client);
    controller->put_Bounds(client);
    controller->put_IsVisible(TRUE);

    TComPtr<ICoreWebView2> core;
    if (FAILED(controller->get_CoreWebView2(core.Receive())) || !core) {
        return;
    }
    // Folder mapping needs ICoreWebView2_3; a runtime older than that cannot show the page.
    if (FAILED(core->QueryInterface(IID_ICoreWebView2_3, view.WebView.ReceiveVoid())) || !view.WebView) {
        return;
    }
    // The mapping and the script come before the first navigation, so the page's first request already uses them.
    view.WebView->SetVirtualHostNameToFolderMapping(VirtualHost, FBase.c_str(), AccessAllow);
    auto added = MakeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [this, generation, index](HRESULT, LPCWSTR) {
            if (generation == FGeneration && index < FViews.size() && FViews[index]->WebView) {
                FViews[index]->WebView->Navigate(FUrl.c_str());
            }
            return S_OK;
        });
    view.WebView->AddScriptToExecuteOnDocumentCreated(FScript.c_str(), added.Get());
}

void THost::SetPaused(TView& view, bool paused) {
    if (view.Paused == paused || !view.Controller || !view.WebView) {
        return;
    }
    view.Paused = paused;
    if (paused) {
        // Suspending needs the view hidden first.
        view.Controller->put_IsVisible(FALSE);
        auto done = MakeHandler<ICoreWebView2TrySuspendCompletedHandler, HRESULT, BOOL>(
            IID_ICoreWebView2TrySuspendCompletedHandler, nullptr);
        view.WebView->TrySuspend(done.Get());
    } else {
        view.WebView->Resume();
        view.Controller->put_IsVisible(TRUE);
    }
}

void THost::Watch() {
    if (FBuilding) {
        return;
    }
    if (FParent && !::IsWindow(FParent)) {
        DropViews(); // the shell ended; its windows took ours with them
    }
    if (FViews.empty() || FRebuildPending) {
        FRebuildPending = false;
        RebuildIfMoved();
        return;
    }

    TWindowScan scan;
    scan.Cloaked = FDwm ? reinterpret_cast<DwmGetWindowAttributeFn>(
                              reinterpret_cast<void (*)()>(::GetProcAddress(FDwm.Get(), "DwmGetWindowAttribute")))
                        : nullptr;
    for (const auto& view : FViews) {
        scan.Monitors.push_back(view->Monitor);
    }
    ::EnumWindows(ScanWindow, reinterpret_cast<LPARAM>(&scan));

    for (std::size_t i = 0; i < FViews.size(); ++i) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!::GetMonitorInfoW(FViews[i]->Monitor, &info)) {
            continue;
        }
        SetPaused(*FViews[i], FLocked || MonitorCovered(ToRect(info.rcMonitor), i, scan.Windows));
    }
}

LRESULT CALLBACK THost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FInstance) {
        return FInstance->Handle(window, message, wParam, lParam);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT THost::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FQuitMessage && FQuitMessage) {
        ::PostQuitMessage(LiveExitOk);
        return 0;
    }
    if (message == FReloadMessage && FReloadMessage) {
        if (!LoadPage()) {
            ::PostQuitMessage(LiveExitOk); // the wallpaper was uninstalled
            return 0;
        }
        for (auto& view : FViews) {
            if (view->WebView) {
                view->WebView->Navigate(FUrl.c_str());
            }
        }
        return 0;
    }
    if (message == FTaskbarCreated && FTaskbarCreated) {
        // The shell was restarted, or only its taskbar: rebuilt unless our windows are still where they belong.
        RebuildIfMoved();
        return 0;
    }
    switch (message) {
    case WM_DISPLAYCHANGE:
        Relayout();
        return 0;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_LOCK || wParam == WTS_SESSION_UNLOCK) {
            FLocked = wParam == WTS_SESSION_LOCK;
            Watch();
        }
        return 0;
    case WM_TIMER:
        if (wParam == WatchTimer) {
            Watch();
        }
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

int THost::Run() {
    FBase = ExeFolder();
    if (!LoadPage()) {
        return LiveExitOk; // nothing installed to show
    }
    TRuntimeSystemWin32 system;
    std::optional<TRuntimeDll> dll = FindRuntimeDll(system, RuntimeArch());
    if (!dll) {
        return LiveExitNoRuntime;
    }
    // Its own folder first for the DLLs it loads in turn.
    FRuntime = TModule(::LoadLibraryExW(dll->Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    auto create = FRuntime ? reinterpret_cast<CreateEnvironmentInternalFn>(
                                 reinterpret_cast<void (*)()>(::GetProcAddress(FRuntime.Get(), RuntimeEntryPoint)))
                           : nullptr;
    if (!create) {
        return LiveExitNoRuntime;
    }
    FScript = BootstrapScript();
    FDwm = TModule(::LoadLibraryW(L"dwmapi.dll"));

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ControlClass;
    ::RegisterClassW(&windowClass);
    windowClass.lpszClassName = ListenerClass;
    ::RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.lpszClassName = ViewClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)); // until the page paints
    ::RegisterClassW(&windowClass);

    FInstance = this;
    FReloadMessage = ::RegisterWindowMessageW(ReloadMessage);
    FQuitMessage = ::RegisterWindowMessageW(QuitMessage);
    FTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // The control window answers the other instances; the hidden top-level one hears what is broadcast (display
    // changes, the shell's restart), which a message-only window does not.
    FControl =
        TWindow(::CreateWindowExW(0, ControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
    FListener = TWindow(::CreateWindowExW(WS_EX_TOOLWINDOW, ListenerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          instance, nullptr));
    if (!FControl || !FListener) {
        return LiveExitUsage;
    }
    TSessionNotification session(FListener.Get());
    ::SetTimer(FListener.Get(), WatchTimer, WatchMilliseconds, nullptr);

    int exitCode = LiveExitOk;
    auto created =
        MakeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [this, &exitCode](HRESULT result, ICoreWebView2Environment* environment) {
                if (FAILED(result) || !environment) {
                    exitCode = LiveExitNoRuntime;
                    ::PostQuitMessage(LiveExitNoRuntime);
                    return S_OK;
                }
                environment->AddRef();
                *FEnvironment.Receive() = environment;
                Rebuild();
                return S_OK;
            });
    std::wstring userData = UserDataFolder();
    if (FAILED(create(TRUE, RuntimeTypeInstalled, userData.empty() ? nullptr : userData.c_str(), nullptr,
                      created.Get()))) {
        return LiveExitNoRuntime;
    }

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    DropViews();
    FEnvironment.Close();
    FInstance = nullptr;
    // The runtime's own threads may still be winding down: it stays loaded until the process ends, as the SDK's
    // loader leaves it.
    FRuntime.Detach();
    return exitCode;
}

int Check() {
    TRuntimeSystemWin32 system;
    const bool runtime = FindRuntimeDll(system, RuntimeArch()).has_value();
    TDesktopWindowsWin32 shell;
    return CheckAnswer(runtime, runtime && FindDesktopPlacement(shell).has_value());
}

int Quit() {
    HWND control = FindControlWindow();
    if (!control) {
        return LiveExitOk;
    }
    DWORD processId = 0;
    ::GetWindowThreadProcessId(control, &processId);
    TKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    ::PostMessageW(control, ::RegisterWindowMessageW(QuitMessage), 0, 0);
    if (process) {
        ::WaitForSingleObject(process.Get(), 5000);
    }
    return LiveExitOk;
}

int Show() {
    TKernelHandle mutex(::CreateMutexW(nullptr, FALSE, MutexName));
    if (!mutex) {
        return LiveExitUsage;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // The running instance may still be starting: give its control window a moment to appear.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (HWND control = FindControlWindow()) {
                ::PostMessageW(control, ::RegisterWindowMessageW(ReloadMessage), 0, 0);
                return LiveExitOk;
            }
            ::Sleep(100);
        }
        return LiveExitOk;
    }
    TComApartment apartment;
    if (!apartment.Initialized()) {
        return LiveExitUsage;
    }
    THost host;
    return host.Run();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    TLocalMemory argvMemory(reinterpret_cast<HLOCAL>(argv));
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < count; ++i) {
        args.emplace_back(argv[i]);
    }
    switch (ParseLiveCommand(args)) {
    case TLiveCommand::Check:
        return Check();
    case TLiveCommand::Quit:
        return Quit();
    case TLiveCommand::Show:
        return Show();
    case TLiveCommand::Invalid:
        break;
    }
    return LiveExitUsage;
}
