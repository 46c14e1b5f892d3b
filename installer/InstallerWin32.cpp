// The installer's program entry: the wizard on real windows, or with /S the same install without any. The same
// program, left in the wallpaper folder as Uninstall.exe, uninstalls with /UNINSTALL.
#include "core/SystemInfoUnit.h"
#include "installer/ActiveDesktop.h"
#include "installer/InstallerFormUnit.h"
#include "installer/SilentInstall.h"
#include "installer/Uninstall.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>

#include <string>

using namespace tessary;

namespace {

// The full path of this program, however long.
std::string OwnFileName() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

class TWin32InstallerPlatform : public IInstallerPlatform {
public:
    std::string ModuleFileName() override { return OwnFileName(); }
    void Pause(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
    IActiveDesktopFactory& ActiveDesktop() override { return *FActiveDesktop; }
    IUninstallSystem& Uninstall() override { return *FUninstall; }

private:
    std::unique_ptr<IActiveDesktopFactory> FActiveDesktop = NewActiveDesktopFactory();
    std::unique_ptr<IUninstallSystem> FUninstall = NewUninstallSystem();
};

// The uninstall's question and outcome in message boxes of their own, without a window behind them.
class TBoxUninstallUI : public IUninstallUI {
public:
    explicit TBoxUninstallUI(TApplication& application) : FApplication(application) {}
    bool Confirm(const std::string& question) override {
        TMessageBox box;
        box.Text = question;
        box.Buttons = TMsgButtons::YesNo;
        box.Icon = TMsgIcon::Question;
        return FApplication.ShowMessageBox(box) == TModalResult::Yes;
    }
    void Tell(const std::string& message, bool error) override {
        TMessageBox box;
        box.Text = message;
        box.Icon = error ? TMsgIcon::Error : TMsgIcon::Information;
        FApplication.ShowMessageBox(box);
    }

private:
    TApplication& FApplication;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The Active Desktop object is used on this thread, which must be a single-threaded apartment.
    TComApartment com;
    TCommandLine options = ParseCommandLine(SplitArguments(commandLine ? commandLine : ""));
    if (IsUninstaller(OwnFileName())) {
        options.Uninstall = true;
    }
    if (!options.CleanupHandle.empty()) {
        return RunCleanup(options.CleanupHandle, options.CleanupPaths);
    }
    if (options.Silent) {
        auto activeDesktop = NewActiveDesktopFactory();
        auto uninstall = NewUninstallSystem();
        if (options.Uninstall) {
            return RunUninstall(OwnFileName(), nullptr, options.LogFile, *uninstall, *activeDesktop);
        }
        TSystemInfo systemInfo;
        return RunSilentInstall(OwnFileName(), options.LogFile, systemInfo, *activeDesktop, *uninstall);
    }

    TWin32Platform platform(instance);
    TApplication application(platform.Windows, platform.Dialogs, platform.Shell);
    if (options.Uninstall) {
        application.SetTitle("Uninstall wallpaper");
        TBoxUninstallUI ui(application);
        auto activeDesktop = NewActiveDesktopFactory();
        auto uninstall = NewUninstallSystem();
        return RunUninstall(OwnFileName(), &ui, options.LogFile, *uninstall, *activeDesktop);
    }
    application.SetTitle("Installer");
    TWin32InstallerPlatform installerPlatform;
    // The wizard has no owner, so it carries the program's task-bar button itself.
    TInstallerForm form(application, installerPlatform);
    application.Run(form);
    return 0;
}
