// A stand-in for the Windows shell's desktop windows, for the live host's tests under Wine (whose own desktop has no
// Progman). It builds the desktop tree of either Windows generation and, like the real shell, creates the WorkerW only
// when Progman gets message 0x052C.
//
// The WorkerW it makes on 0x052C is titled "spawned", any other "other", so that the tests see which one was chosen.
//
//   FakeShell.exe new       Progman holding the icons' window and, on 0x052C, a WorkerW child below it
//                           (Windows 11 24H2 and later)
//   FakeShell.exe old       Progman holding the icons' window, another program's WorkerW above it and, on 0x052C,
//                           a top-level WorkerW right behind it (earlier Windows)
//   FakeShell.exe no-icons  the new tree without the icons' window
//   FakeShell.exe quit      closes the running fake shell
//   FakeShell.exe raise     the running shell raises its WorkerW above everything but the icons, as on a wallpaper
//                           change, and announces the new wallpaper
//   FakeShell.exe order     prints the running shell's Progman children, top first
//   FakeShell.exe cover N [CLASS]   a full-screen foreground window (of that class) for N seconds
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

bool gNewTree = true;
constexpr UINT RaiseMessage = WM_APP + 1;
HWND gProgman = nullptr;
HWND gWorker = nullptr;

LRESULT CALLBACK ProgmanProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x052C && !gWorker) {
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        RECT screen;
        ::GetClientRect(window, &screen);
        if (gNewTree) {
            gWorker = ::CreateWindowExW(0, L"WorkerW", L"spawned", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                        screen.right, screen.bottom, window, nullptr, instance, nullptr);
            ::SetWindowPos(gWorker, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else {
            // Left hidden: Wine restacks a top-level window when it is shown, which would undo the order below.
            gWorker = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"WorkerW", L"spawned", WS_POPUP, 0, 0, screen.right,
                                        screen.bottom, nullptr, nullptr, instance, nullptr);
            ::SetWindowPos(gWorker, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    }
    if (message == RaiseMessage && gWorker) {
        ::SetWindowPos(gWorker, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowPos(::FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SendNotifyMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void Register(const wchar_t* name, WNDPROC proc, int colour) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(colour));
    ::RegisterClassW(&windowClass);
}

int RunShell(bool newTree, bool icons) {
    gNewTree = newTree;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    Register(L"Progman", ProgmanProc, GRAY_BRUSH);
    Register(L"SHELLDLL_DefView", ::DefWindowProcW, WHITE_BRUSH);
    Register(L"WorkerW", ::DefWindowProcW, DKGRAY_BRUSH);
    int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    gProgman = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, instance, nullptr);
    // The icons: a strip at the top, so that what is behind them shows in a screenshot.
    if (icons) {
        ::CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, 48,
                          gProgman, nullptr, instance, nullptr);
    }
    if (!newTree) {
        HWND other = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"WorkerW", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       instance, nullptr);
        ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // As the real shell does once its taskbar is up: programs rebuild what they had on the desktop.
    ::SendNotifyMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    return 0;
}

int Cover(int seconds, const wchar_t* className) {
    Register(className, ::DefWindowProcW, BLACK_BRUSH);
    HWND window = ::CreateWindowExW(WS_EX_TOPMOST, className, L"Full screen", WS_POPUP | WS_VISIBLE, 0, 0,
                                    ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(window);
    DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    MSG message;
    while (static_cast<int>(end - ::GetTickCount()) > 0) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
        ::Sleep(50);
    }
    ::DestroyWindow(window);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    int result = 2;
    if (argv && count >= 2 && std::wcscmp(argv[1], L"new") == 0) {
        result = RunShell(true, true);
    } else if (argv && count >= 2 && std::wcscmp(argv[1], L"no-icons") == 0) {
        result = RunShell(true, false);
    } else if (argv && count >= 2 && std::wcscmp(argv[1], L"old") == 0) {
        result = RunShell(false, true);
    } else if (argv && count >= 2 && std::wcscmp(argv[1], L"raise") == 0) {
        HWND progman = ::FindWindowW(L"Progman", nullptr);
        result = progman && ::SendMessageW(progman, RaiseMessage, 0, 0) == 0 ? 0 : 1;
    } else if (argv && count >= 2 && std::wcscmp(argv[1], L"order") == 0) {
        HWND progman = ::FindWindowW(L"Progman", nullptr);
        std::string text;
        for (HWND child = progman ? ::GetWindow(::GetTopWindow(progman), GW_HWNDFIRST) : nullptr; child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = "";
            ::GetClassNameA(child, name, sizeof name);
            text += std::string(text.empty() ? "" : ">") + name;
        }
        text += "\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        result = progman ? 0 : 1;
    } else if (argv && count >= 2 && std::wcscmp(argv[1], L"quit") == 0) {
        HWND progman = ::FindWindowW(L"Progman", nullptr);
        DWORD processId = 0;
        ::GetWindowThreadProcessId(progman, &processId);
        HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
        if (progman) {
            ::PostMessageW(progman, WM_CLOSE, 0, 0);
        }
        if (process) {
            ::WaitForSingleObject(process, 5000);
            ::CloseHandle(process);
        }
        result = progman ? 0 : 1;
    } else if (argv && count >= 3 && std::wcscmp(argv[1], L"cover") == 0) {
        result = Cover(_wtoi(argv[2]), count >= 4 ? argv[3] : L"FakeFullScreen");
    }
    ::LocalFree(argv);
    return result;
}
