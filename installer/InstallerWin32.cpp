// The installer's program entry: the wizard on real windows, or with /S the same install without any. The same
// program, left in the wallpaper folder as Uninstall.exe, uninstalls with /UNINSTALL.
#include "core/SystemInfoUnit.h"
#include "installer/ActiveDesktop.h"
#include "installer/InstallerFormUnit.h"
#include "installer/LiveWallpaper.h"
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

// The machine's services, made once for the whole run and handed to whichever mode runs.
class TWin32Machine {
public:
    const TSetupMachine& Get() const { return FMachine; }

private:
    std::unique_ptr<IActiveDesktopFactory> FActiveDesktop = NewActiveDesktopFactory();
    std::unique_ptr<IUninstallSystem> FRegistration = NewUninstallSystem();
    std::unique_ptr<ILiveSystem> FLive = NewLiveSystem();
    TSetupMachine FMachine{*FActiveDesktop, *FRegistration, FLive.get()};
};

class TWin32InstallerPlatform : public IInstallerPlatform {
public:
    explicit TWin32InstallerPlatform(const TSetupMachine& machine) : FMachine(machine) {}
    std::string ModuleFileName() override { return OwnFileName(); }
    void Pause(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }
    std::uint32_t Milliseconds() override { return ::GetTickCount(); }
    const TSetupMachine& Machine() override { return FMachine; }

private:
    const TSetupMachine& FMachine;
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
    const TWin32Machine machine;
    if (options.Silent) {
        if (options.Uninstall) {
            return RunUninstall(OwnFileName(), nullptr, options.LogFile, machine.Get());
        }
        TSystemInfo systemInfo;
        return RunSilentInstall(OwnFileName(), options.LogFile, systemInfo, machine.Get());
    }

    TWin32Platform platform(instance);
    TApplication application(platform.Windows, platform.Dialogs, platform.Shell);
    if (options.Uninstall) {
        application.SetTitle("Uninstall wallpaper");
        TBoxUninstallUI ui(application);
        return RunUninstall(OwnFileName(), &ui, options.LogFile, machine.Get());
    }
    application.SetTitle("Installer");
    TWin32InstallerPlatform installerPlatform(machine.Get());
    // The wizard has no owner, so it carries the program's task-bar button itself.
    TInstallerForm form(application, installerPlatform);
    application.Run(form);
    return 0;
}
