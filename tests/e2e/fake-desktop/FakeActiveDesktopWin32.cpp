// The Active Desktop object as the installer sees it, for tests: every call is appended, with its arguments, as one
// UTF-8 line to a log file, and nothing on the desktop changes. Registered in a test prefix under the shell's class
// ID, it takes the place of the shell's own object. The log is the file named by TESSARY_FAKE_DESKTOP_LOG, or
// fake-desktop.log beside this DLL. The wallpaper it answers GetWallpaper with is kept, as UTF-8, in the file of the
// log's name followed by ".wallpaper", which SetWallpaper replaces; no file means no wallpaper.
#include "core/ClassIds.h"
#include "core/ComObjectWin32.h"
#include "core/GuidWin32.h"
#include "core/HandlesWin32.h"

#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <new>
#include <string>

namespace {

// The shell's interface, method for method in the documented order. Structure arguments are only passed through,
// so they are untyped here.
struct IActiveDesktop : public IUnknown {
    // Callers reach these methods by their position in the virtual table, after IUnknown's three,
    // so moving, dropping or inserting one would send every later call to the wrong method.
    virtual HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaper(PWSTR wallpaper, UINT length, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWallpaper(PCWSTR wallpaper, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWallpaperOptions(void* options, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWallpaperOptions(const void* options, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPattern(PWSTR pattern, UINT length, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPattern(PCWSTR pattern, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesktopItemOptions(void* options, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDesktopItemOptions(const void* options, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddDesktopItem(const void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddDesktopItemWithUI(HWND owner, void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE ModifyDesktopItem(const void* component, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveDesktopItem(const void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesktopItemCount(int* count, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesktopItem(int index, void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesktopItemByID(ULONG_PTR id, void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GenerateDesktopItemHtml(PCWSTR fileName, void* component, DWORD reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddUrl(HWND owner, PCWSTR source, void* component, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesktopItemBySource(PCWSTR source, void* component, DWORD reserved) = 0;
};

// DllMain sets this at process attach. LogPath needs it to find the DLL's own folder, since a null
// module would name the running program instead.
HMODULE gModule = nullptr;
// Live objects and server locks; the DLL may be unloaded when both are zero.
std::atomic<long> gUsers{0};

// Worked out afresh on each call, so the log and the wallpaper file follow the environment
// variable as it stands at that moment.
std::wstring LogPath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // The call returns the length without the terminating zero when the value fits, and the size
    // it needs, zero included, when it does not. A value of 260 characters gives 260 and is used;
    // one of 261 gives 262 and falls through to the DLL's folder, as does an unset or empty
    // variable with 0.
    DWORD n = ::GetEnvironmentVariableW(L"TESSARY_FAKE_DESKTOP_LOG", buffer, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) {
        return std::wstring(buffer, n);
    }
    n = ::GetModuleFileNameW(gModule, buffer, MAX_PATH);
    std::wstring path(buffer, n);
    // The +1 keeps the separator: for C:\t\fake.dll the last one is at 4, so the first five
    // characters stay. With no separator, npos + 1 wraps to 0 and the bare file name is left.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"fake-desktop.log";
}

std::string Utf8(PCWSTR text) {
    // Lets a null argument be logged as such instead of being read as text.
    if (!text) {
        return "(null)";
    }
    // Length -1 makes the count include the terminating zero, so even an empty text gives 1 and
    // the pop_back below has a character to remove. A single é gives 3: two bytes and the zero.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return "(not convertible)";
    }
    std::string result(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), n, nullptr, nullptr);
    result.pop_back(); // the terminating zero
    return result;
}

std::wstring Wide(const std::string& utf8) {
    // The size is passed explicitly, so no terminating zero is counted and none has to be removed,
    // unlike in Utf8. Empty input makes the call return 0, which ends as an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), n);
    }
    return result;
}

std::string ReadWallpaper() {
    // A file that cannot be opened or read gives the same empty text as an empty file, so
    // GetWallpaper reports no wallpaper rather than an error.
    tessary::TFileHandle file(::CreateFileW((LogPath() + L".wallpaper").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return "";
    }
    // There is a single read, so at most 4096 bytes of the file are taken.
    char buffer[4096];
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) {
        return "";
    }
    std::string text(buffer, read);
    // Line breaks at the end are dropped, so a file written by hand or by a script still gives a
    // bare path.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

void WriteWallpaper(const std::string& utf8) {
    // CREATE_ALWAYS empties an existing file first; otherwise a shorter path would leave the tail
    // of a longer one behind it. A failure here is silent, and SetWallpaper still answers S_OK.
    tessary::TFileHandle file(::CreateFileW((LogPath() + L".wallpaper").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return;
    }
    DWORD written = 0;
    ::WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// Opened and closed for each line, so the test can read the log while the installer still runs.
void Record(const std::string& line) {
    // Append access without general write access makes the system put each write at the end of the
    // file, so no seek is needed and earlier lines cannot be overwritten. OPEN_ALWAYS creates the
    // log at the first call.
    tessary::TFileHandle file(::CreateFileW(LogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return;
    }
    // Text and line break go out in one write, so a reader or another writer does not come between
    // them.
    const std::string text = line + "\r\n";
    DWORD written = 0;
    ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Records each call and answers it; the wallpaper lives in the file and not in the object, so a
// value set through one instance is read back through another, even in a later process. Reference
// counting comes from the base class.
class TFakeActiveDesktop final : public tessary::TComObject<IActiveDesktop> {
public:
    // Constructor and destructor keep gUsers in step with the live objects, which is what
    // DllCanUnloadNow goes by.
    TFakeActiveDesktop() { ++gUsers; }
    ~TFakeActiveDesktop() { --gUsers; }
    // A generated copy constructor would not raise gUsers although the copy's destructor lowers
    // it, and the DLL could then be unloaded under a live object.
    TFakeActiveDesktop(const TFakeActiveDesktop&) = delete;
    TFakeActiveDesktop& operator=(const TFakeActiveDesktop&) = delete;

    HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) override {
        // Numbers are logged in decimal, so flags of 15 give the line ApplyChanges(15).
        Record("ApplyChanges(" + std::to_string(flags) + ")");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetWallpaper(PCWSTR wallpaper, DWORD reserved) override {
        Record("SetWallpaper(\"" + Utf8(wallpaper) + "\", " + std::to_string(reserved) + ")");
        // A null wallpaper is logged as "(null)" and leaves the stored one as it was. An empty
        // string does replace it, and reads back as no wallpaper.
        if (wallpaper) {
            WriteWallpaper(Utf8(wallpaper));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWallpaper(PWSTR wallpaper, UINT length, DWORD flags) override {
        Record("GetWallpaper(" + std::to_string(flags) + ")");
        const std::wstring current = Wide(ReadWallpaper());
        // The length has to cover the terminating zero: a path of 10 characters needs 11, and 10
        // is refused. On refusal the caller's buffer is left untouched. With no wallpaper stored,
        // a length of 1 is enough and the answer is an empty string.
        if (!wallpaper || length <= current.size()) {
            return E_INVALIDARG;
        }
        // copy adds no terminating zero, hence the next line; the check above has made room for
        // it.
        current.copy(wallpaper, current.size());
        wallpaper[current.size()] = L'\0';
        return S_OK;
    }

    // The installer needs none of these; a call shows up in the log all the same.
    HRESULT STDMETHODCALLTYPE GetWallpaperOptions(void*, DWORD) override {
        return NotImplemented("GetWallpaperOptions");
    }
    HRESULT STDMETHODCALLTYPE SetWallpaperOptions(const void*, DWORD) override {
        return NotImplemented("SetWallpaperOptions");
    }
    HRESULT STDMETHODCALLTYPE GetPattern(PWSTR, UINT, DWORD) override { return NotImplemented("GetPattern"); }
    HRESULT STDMETHODCALLTYPE SetPattern(PCWSTR, DWORD) override { return NotImplemented("SetPattern"); }
    HRESULT STDMETHODCALLTYPE GetDesktopItemOptions(void*, DWORD) override {
        return NotImplemented("GetDesktopItemOptions");
    }
    HRESULT STDMETHODCALLTYPE SetDesktopItemOptions(const void*, DWORD) override {
        return NotImplemented("SetDesktopItemOptions");
    }
    HRESULT STDMETHODCALLTYPE AddDesktopItem(const void*, DWORD) override { return NotImplemented("AddDesktopItem"); }
    HRESULT STDMETHODCALLTYPE AddDesktopItemWithUI(HWND, void*, DWORD) override {
        return NotImplemented("AddDesktopItemWithUI");
    }
    HRESULT STDMETHODCALLTYPE ModifyDesktopItem(const void*, DWORD) override {
        return NotImplemented("ModifyDesktopItem");
    }
    HRESULT STDMETHODCALLTYPE RemoveDesktopItem(const void*, DWORD) override {
        return NotImplemented("RemoveDesktopItem");
    }
    HRESULT STDMETHODCALLTYPE GetDesktopItemCount(int*, DWORD) override {
        return NotImplemented("GetDesktopItemCount");
    }
    HRESULT STDMETHODCALLTYPE GetDesktopItem(int, void*, DWORD) override { return NotImplemented("GetDesktopItem"); }
    HRESULT STDMETHODCALLTYPE GetDesktopItemByID(ULONG_PTR, void*, DWORD) override {
        return NotImplemented("GetDesktopItemByID");
    }
    HRESULT STDMETHODCALLTYPE GenerateDesktopItemHtml(PCWSTR, void*, DWORD) override {
        return NotImplemented("GenerateDesktopItemHtml");
    }
    HRESULT STDMETHODCALLTYPE AddUrl(HWND, PCWSTR, void*, DWORD) override { return NotImplemented("AddUrl"); }
    HRESULT STDMETHODCALLTYPE GetDesktopItemBySource(PCWSTR, void*, DWORD) override {
        return NotImplemented("GetDesktopItemBySource");
    }

private:
    bool Supports(REFIID iid) const override { return tessary::FromWindowsGuid(iid) == tessary::IID_IActiveDesktop; }
    // The log line carries the name with empty parentheses, whatever the arguments were, and
    // output arguments are not written.
    static HRESULT NotImplemented(const char* name) {
        Record(std::string(name) + "()");
        return E_NOTIMPL;
    }
};

// Hands out a new TFakeActiveDesktop for each CreateInstance; it has no state of its own beyond
// the shared gUsers.
class TFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        // No AddRef goes with the pointer handed out, because the fixed counts below make it
        // meaningless here.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory for the life of the DLL; it counts nothing.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // The constant is never zero and nothing is deleted, so surplus releases cannot destroy the
    // static object.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        // The non-throwing form turns a failed allocation into a result code; a C++ exception must
        // not cross a COM call.
        auto* desktop = new (std::nothrow) TFakeActiveDesktop();
        if (!desktop) {
            return E_OUTOFMEMORY;
        }
        // The object starts with one reference, held here. A successful query adds the caller's,
        // so the Release below leaves one; after a failed query the same Release destroys the
        // object and gUsers falls back.
        const HRESULT hr = desktop->QueryInterface(iid, object);
        desktop->Release(); // the caller's reference, if any, keeps it
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        // Locks and unlocks must come in pairs, because they share one counter with the live
        // objects.
        if (lock) {
            ++gUsers;
        } else {
            --gUsers;
        }
        return S_OK;
    }
};

TFactory gFactory;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // This has to happen before the first log line, which may need the DLL's folder. Thread
        // notifications are then switched off, as DllMain has no use for them.
        gModule = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    // Just the shell's class ID is served, so a wrong registration shows up as an error instead of
    // as a fake under another name.
    if (tessary::FromWindowsGuid(clsid) != tessary::CLSID_ActiveDesktop) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return gFactory.QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // References to the factory are not counted, so a client that keeps nothing but the factory
    // holds the DLL in memory through LockServer.
    return gUsers == 0 ? S_OK : S_FALSE;
}
