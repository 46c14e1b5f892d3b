// TessaryLive.exe: shows the installed wallpaper page in WebView2, in one window per monitor placed in the shell's
// desktop between the icons and the static wallpaper. See live/LiveHost.h for the command line.
#include "core/HandlesWin32.h"
#include "live/LiveHost.h"
#include "live/LiveSystemWin32.h"
#include "live/WebView2Abi.h"
#include "live/WebView2Win32.h"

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
// The shell raises or re-creates its wallpaper window on some changes without telling anyone: the order is checked
// again now and then.
constexpr UINT_PTR OrderTimer = 2;
constexpr UINT OrderMilliseconds = 10000;
// The shell moves its own window after a display change, a little after the change is announced.
constexpr UINT_PTR DisplayTimer = 3;
constexpr UINT DisplayMilliseconds = 1500;
constexpr UINT_PTR RecoverTimer = 4;
constexpr UINT_PTR EnvironmentTimer = 5;
// Environment creation is tried this often, a little later each time, before the host gives up for the session.
constexpr int EnvironmentAttempts = 5;
constexpr UINT EnvironmentRetryMilliseconds = 2000;
// A desktop whose shell is running but without the icons' window for this long is not one we can play on.
constexpr int NoIconsTicks = 10;
constexpr DWORD LogLimitBytes = 64 * 1024;
constexpr wchar_t ListenerClass[] = L"TessaryLiveListener";
constexpr wchar_t ViewClass[] = L"TessaryLiveView";
constexpr DWORD DwmCloaked = 14; // DWMWA_CLOAKED: hidden by the shell although "visible" (suspended store apps)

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
    EventRegistrationToken ProcessFailedToken{};
    bool Paused = false;     // hidden because it cannot be seen or the user paused it
    bool Suspended = false;  // the runtime agreed to suspend it
    bool Suspending = false; // asked, no answer yet

    TView() = default;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    ~TView() {
        if (WebView) {
            WebView->remove_ProcessFailed(ProcessFailedToken);
        }
        if (Controller) {
            Controller->Close();
        }
    }
};

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// The page file's first bytes, enough for its body element.
std::string PageHead(const std::wstring& path) {
    TFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string head(16384, '\0');
    DWORD read = 0;
    if (!file || !::ReadFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &read, nullptr)) {
        read = 0;
    }
    head.resize(read);
    return head;
}

class THost {
public:
    int Run();

private:
    bool LoadPage();
    void Rebuild();
    void RebuildIfMoved();
    void ReassertOrder();
    void Relayout();
    void BuildViews();
    void DropViews();
    void ViewReady(unsigned generation, std::size_t index, ICoreWebView2Controller* controller);
    void Watch();
    void SetPaused(unsigned generation, std::size_t index, bool paused);
    std::optional<TForegroundWindow> Foreground() const;
    bool CreateEnvironment();
    void EnvironmentFailed();
    void ProcessFailed(ProcessFailedKind kind);
    void Recover();
    void Log(const std::wstring& line) const;
    std::int64_t Milliseconds();
    void Quit(int exitCode);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    static THost* FInstance;
    std::wstring FBase, FUrl, FScript, FUserData;
    // The page's background colour: our windows show it until the page paints and while a view is hidden.
    COLORREF FColour = 0;
    TWebView2Runtime FRuntime;
    TModule FDwm;
    TComPtr<ICoreWebView2EnvironmentOptions> FOptions;
    TComPtr<ICoreWebView2Environment> FEnvironment;
    TWindow FControl, FListener;
    HWND FParent = nullptr, FBelow = nullptr;
    std::vector<std::unique_ptr<TView>> FViews;
    unsigned FGeneration = 0;
    UINT FReloadMessage = 0, FQuitMessage = 0, FTaskbarCreated = 0;
    bool FLocked = false;
    bool FBuilding = false, FRebuildPending = false;
    int FEnvironmentFailures = 0;
    int FNoIconsTicks = 0;
    bool FRecovering = false;
    TRecoveryPolicy FRecovery;
    std::int64_t FClock = 0;
    DWORD FLastTick = ::GetTickCount();
    int FExitCode = LiveExitOk;
};

THost* THost::FInstance = nullptr;

bool THost::LoadPage() {
    std::optional<std::wstring> page = ReadPage();
    std::optional<std::wstring> url = page ? PageUrl(FBase, *page) : std::nullopt;
    if (!url) {
        return false;
    }
    FUrl = *url;
    // Never black: without a colour in the page, the desktop's own.
    FColour = PageBackgroundColour(PageHead(*page)).value_or(::GetSysColor(COLOR_DESKTOP));
    return true;
}

// Time since the start, past the 49 days after which the system's 32-bit tick count wraps.
std::int64_t THost::Milliseconds() {
    const DWORD now = ::GetTickCount();
    FClock += static_cast<DWORD>(now - FLastTick);
    FLastTick = now;
    return FClock;
}

void THost::Quit(int exitCode) {
    FExitCode = exitCode;
    ::PostQuitMessage(exitCode);
}

// One line with the local time appended to the log in the user-data folder; a log grown past its limit starts over.
void THost::Log(const std::wstring& line) const {
    if (FUserData.empty()) {
        return;
    }
    const std::wstring path = FUserData + L"\\TessaryLive.log";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    const bool tooLarge = ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes) &&
                          (attributes.nFileSizeHigh != 0 || attributes.nFileSizeLow > LogLimitBytes);
    TFileHandle file(::CreateFileW(path.c_str(), tooLarge ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                   tooLarge ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return;
    }
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[32];
    ::wsprintfW(stamp, L"%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
    const std::wstring text = stamp + line + L"\r\n";
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                            nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr,
                          nullptr);
    DWORD written = 0;
    ::WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void THost::DropViews() {
    ++FGeneration; // answers still on their way are for windows that are gone
    FViews.clear();
    FParent = nullptr;
    FBelow = nullptr;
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

// The shell raises or re-creates its wallpaper window on a wallpaper, theme or slideshow change: our views go back
// directly below the icons (or are built again in the new window).
void THost::ReassertOrder() {
    if (FBuilding || FViews.empty()) {
        return;
    }
    TDesktopWindowsWin32 shell;
    std::optional<TDesktopPlacement> placement = FindDesktopPlacement(shell);
    if (!placement || reinterpret_cast<HWND>(placement->Parent) != FParent) {
        Rebuild();
        return;
    }
    FBelow = reinterpret_cast<HWND>(placement->Below);
    for (const auto& view : FViews) {
        ::SetWindowPos(view->Window.Get(), FBelow ? FBelow : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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
        // The watch timer tries again: the shell may still be starting. A running shell whose desktop never shows
        // the icons' window is not one to play on.
        FNoIconsTicks = shell.FindTopLevel(ProgmanClass) ? FNoIconsTicks + 1 : 0;
        if (FNoIconsTicks >= NoIconsTicks) {
            Log(L"The desktop has no window for the icons: no place for the wallpaper.");
            Quit(LiveExitNoDesktop);
        }
        return;
    }
    FNoIconsTicks = 0;
    FParent = reinterpret_cast<HWND>(placement->Parent);
    FBelow = reinterpret_cast<HWND>(placement->Below);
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
        // Never a target for input: with the icons' window layered above it, clicks on the empty desktop would
        // otherwise land in the page (focus, the desktop menu lost, the overlay link opening a window).
        view->Window = TWindow(::CreateWindowExW(
            WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | (layered ? WS_EX_LAYERED : 0), ViewClass, L"",
            WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, b.Left, b.Top, b.Right - b.Left,
            b.Bottom - b.Top, FParent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        if (view->Window && layered) {
            ::SetLayeredWindowAttributes(view->Window.Get(), 0, 255, LWA_ALPHA);
        }
        if (!view->Window) {
            continue;
        }
        ::SetWindowPos(view->Window.Get(), FBelow ? FBelow : HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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
    // Until the page paints, and wherever it paints nothing, the page's colour rather than white.
    TComPtr<ICoreWebView2Controller2> controller2;
    if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller2, controller2.ReceiveVoid())) &&
        controller2) {
        controller2->put_DefaultBackgroundColor(
            {255, GetRValue(FColour), GetGValue(FColour), GetBValue(FColour)});
    }
    controller->put_IsVisible(TRUE);

    TComPtr<ICoreWebView2> core;
    if (FAILED(controller->get_CoreWebView2(core.Receive())) || !core) {
        return;
    }
    // Folder mapping needs ICoreWebView2_3; a runtime older than that cannot show the page.
    if (FAILED(core->QueryInterface(IID_ICoreWebView2_3, view.WebView.ReceiveVoid())) || !view.WebView) {
        return;
    }
    auto failed = MakeHandler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                              ICoreWebView2ProcessFailedEventArgs*>(
        IID_ICoreWebView2ProcessFailedEventHandler,
        [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            ProcessFailedKind kind = UnknownProcessExited;
            if (args) {
                args->get_ProcessFailedKind(&kind);
            }
            ProcessFailed(kind);
            return S_OK;
        });
    view.WebView->add_ProcessFailed(failed.Get(), &view.ProcessFailedToken);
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

// Hidden first (the page's player stops on hide, and suspending needs it), then suspended. The runtime may refuse
// (while sound plays, for one): the view stays hidden and the next watch tick asks again.
void THost::SetPaused(unsigned generation, std::size_t index, bool paused) {
    TView& view = *FViews[index];
    if (!view.Controller || !view.WebView) {
        return;
    }
    if (!paused) {
        if (view.Paused) {
            view.Paused = false;
            if (view.Suspended || view.Suspending) {
                view.WebView->Resume();
                view.Suspended = view.Suspending = false;
            }
            view.Controller->put_IsVisible(TRUE);
        }
        return;
    }
    if (!view.Paused) {
        view.Paused = true;
        view.Controller->put_IsVisible(FALSE);
    }
    if (view.Suspended || view.Suspending) {
        return;
    }
    view.Suspending = true;
    auto done = MakeHandler<ICoreWebView2TrySuspendCompletedHandler, HRESULT, BOOL>(
        IID_ICoreWebView2TrySuspendCompletedHandler, [this, generation, index](HRESULT result, BOOL suspended) {
            if (generation != FGeneration || index >= FViews.size() || !FViews[index]->Suspending) {
                return S_OK; // resumed (or rebuilt) meanwhile
            }
            FViews[index]->Suspending = false;
            FViews[index]->Suspended = SUCCEEDED(result) && suspended;
            return S_OK;
        });
    if (FAILED(view.WebView->TrySuspend(done.Get()))) {
        view.Suspending = false;
    }
}

std::optional<TForegroundWindow> THost::Foreground() const {
    HWND window = ::GetForegroundWindow();
    if (!window) {
        return std::nullopt;
    }
    TForegroundWindow foreground;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    foreground.Ours = process == ::GetCurrentProcessId();
    foreground.Class = ClassNameOf(window);
    RECT bounds{};
    ::GetWindowRect(window, &bounds);
    foreground.Bounds = ToRect(bounds);
    foreground.Maximised = ::IsZoomed(window) != FALSE;
    foreground.Minimised = ::IsIconic(window) || !::IsWindowVisible(window);
    foreground.ToolWindow = (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    auto cloakedAttribute = FDwm ? reinterpret_cast<DwmGetWindowAttributeFn>(reinterpret_cast<void (*)()>(
                                       ::GetProcAddress(FDwm.Get(), "DwmGetWindowAttribute")))
                                 : nullptr;
    DWORD cloaked = 0;
    foreground.Cloaked = cloakedAttribute &&
                         SUCCEEDED(cloakedAttribute(window, DwmCloaked, &cloaked, sizeof cloaked)) && cloaked;
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    foreground.Monitor = SIZE_MAX;
    for (std::size_t i = 0; i < FViews.size(); ++i) {
        if (FViews[i]->Monitor == monitor) {
            foreground.Monitor = i;
        }
    }
    return foreground;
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
        if (!FRecovering) {
            RebuildIfMoved();
        }
        return;
    }
    std::vector<TRect> monitors;
    for (const auto& view : FViews) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        monitors.push_back(::GetMonitorInfoW(view->Monitor, &info) ? ToRect(info.rcMonitor) : TRect{});
    }
    const std::optional<std::size_t> covered = CoveredMonitor(monitors, Foreground());
    const unsigned generation = FGeneration;
    for (std::size_t i = 0; i < FViews.size() && generation == FGeneration; ++i) {
        SetPaused(generation, i, FLocked || covered == i);
    }
}

bool THost::CreateEnvironment() {
    auto created =
        MakeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [this](HRESULT result, ICoreWebView2Environment* environment) {
                if (FAILED(result) || !environment) {
                    EnvironmentFailed();
                    return S_OK;
                }
                FEnvironmentFailures = 0;
                environment->AddRef();
                *FEnvironment.Receive() = environment;
                Rebuild();
                return S_OK;
            });
    if (FAILED(FRuntime.CreateEnvironment(FUserData, FOptions.Get(), created.Get()))) {
        EnvironmentFailed();
        return false;
    }
    return true;
}

// A failure at logon may pass (the runtime updating, the profile busy): tried again a little later each time.
void THost::EnvironmentFailed() {
    ++FEnvironmentFailures;
    Log(L"The browser could not be started (attempt " + std::to_wstring(FEnvironmentFailures) + L").");
    if (FEnvironmentFailures >= EnvironmentAttempts) {
        Quit(LiveExitNoRuntime);
        return;
    }
    ::SetTimer(FListener.Get(), EnvironmentTimer, EnvironmentRetryMilliseconds * FEnvironmentFailures, nullptr);
}

// A crashed browser or renderer leaves the views blank and the environment possibly dead: both are made anew after
// a pause, and a runtime that keeps failing is left alone for the session.
void THost::ProcessFailed(ProcessFailedKind kind) {
    if (FRecovering) {
        return; // the other views of the same failure
    }
    const std::optional<std::int64_t> pause = FRecovery.Failed(Milliseconds());
    if (!pause) {
        Log(L"The browser failed again (kind " + std::to_wstring(kind) + L"): giving up until the next logon.");
        DropViews();
        FEnvironment.Close();
        Quit(LiveExitNoRuntime);
        return;
    }
    Log(L"The browser failed (kind " + std::to_wstring(kind) + L"): starting again in " +
        std::to_wstring(*pause / 1000) + L" s.");
    FRecovering = true;
    ::SetTimer(FListener.Get(), RecoverTimer, static_cast<UINT>(*pause), nullptr);
}

void THost::Recover() {
    FRecovering = false;
    DropViews();
    FEnvironment.Close();
    CreateEnvironment();
}

LRESULT CALLBACK THost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FInstance) {
        return FInstance->Handle(window, message, wParam, lParam);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The view's own window: painted in the page's colour, never black, wherever the browser does not paint.
LRESULT CALLBACK THost::ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND && FInstance) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client;
        ::GetClientRect(window, &client);
        ::SetDCBrushColor(dc, FInstance->FColour);
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        return 1;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT THost::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FQuitMessage && FQuitMessage) {
        Quit(LiveExitOk);
        return 0;
    }
    if (message == FReloadMessage && FReloadMessage) {
        if (!LoadPage()) {
            Quit(LiveExitOk); // the wallpaper was uninstalled
            return 0;
        }
        for (auto& view : FViews) {
            if (view->WebView) {
                view->WebView->Navigate(FUrl.c_str());
            }
            ::InvalidateRect(view->Window.Get(), nullptr, TRUE); // the new page's colour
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
        ::SetTimer(FListener.Get(), DisplayTimer, DisplayMilliseconds, nullptr);
        return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETDESKWALLPAPER) {
            ReassertOrder();
        }
        return 0;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
        ReassertOrder();
        return 0;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_LOCK || wParam == WTS_SESSION_UNLOCK) {
            FLocked = wParam == WTS_SESSION_LOCK;
            Watch();
        }
        return 0;
    case WM_TIMER:
        switch (wParam) {
        case WatchTimer:
            Watch();
            break;
        case OrderTimer:
            ReassertOrder();
            break;
        case DisplayTimer:
            ::KillTimer(window, DisplayTimer);
            Relayout(); // the shell has moved its window by now
            break;
        case RecoverTimer:
            ::KillTimer(window, RecoverTimer);
            Recover();
            break;
        case EnvironmentTimer:
            ::KillTimer(window, EnvironmentTimer);
            CreateEnvironment();
            break;
        default:
            break;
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
    if (!FRuntime.Load()) {
        return LiveExitNoRuntime;
    }
    FScript = BootstrapScript();
    FDwm = TModule(::LoadLibraryW(L"dwmapi.dll"));
    FUserData = UserDataFolder();
    FOptions = MakeEnvironmentOptions(AutoplayArguments);

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ControlClass;
    ::RegisterClassW(&windowClass);
    windowClass.lpszClassName = ListenerClass;
    ::RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = ViewProc;
    windowClass.lpszClassName = ViewClass;
    ::RegisterClassW(&windowClass);

    FInstance = this;
    FReloadMessage = ::RegisterWindowMessageW(ReloadMessage);
    FQuitMessage = ::RegisterWindowMessageW(QuitMessage);
    FTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // The control window answers the other instances; the hidden top-level one hears what is broadcast (display
    // changes, setting and theme changes, the shell's restart), which a message-only window does not.
    FControl =
        TWindow(::CreateWindowExW(0, ControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
    FListener = TWindow(::CreateWindowExW(WS_EX_TOOLWINDOW, ListenerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          instance, nullptr));
    if (!FControl || !FListener) {
        return LiveExitUsage;
    }
    TSessionNotification session(FListener.Get());
    ::SetTimer(FListener.Get(), WatchTimer, WatchMilliseconds, nullptr);
    ::SetTimer(FListener.Get(), OrderTimer, OrderMilliseconds, nullptr);

    CreateEnvironment();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    DropViews();
    FEnvironment.Close();
    FInstance = nullptr;
    return FExitCode;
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
