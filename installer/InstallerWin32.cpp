// The installer's program entry: the wizard on real windows, or with /S the same install without any.
#include "core/SystemInfoUnit.h"
#include "installer/ActiveDesktop.h"
#include "installer/InstallerFormUnit.h"
#include "installer/SilentInstall.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>

#include <exception>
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

private:
    std::unique_ptr<IActiveDesktopFactory> FActiveDesktop = NewActiveDesktopFactory();
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    // The Active Desktop object is used on this thread, which must be a single-threaded apartment.
    TComApartment com;
    const TCommandLine options = ParseCommandLine(SplitArguments(commandLine ? commandLine : ""));
    if (options.Silent) {
        TSystemInfo systemInfo;
        auto activeDesktop = NewActiveDesktopFactory();
        return RunSilentInstall(OwnFileName(), options.LogFile, systemInfo, *activeDesktop);
    }

    TWin32Platform platform(instance);
    TApplication application(platform.Windows, platform.Dialogs, platform.Shell);
    application.SetTitle("Installer");
    try {
        TWin32InstallerPlatform installerPlatform;
        // The wizard has no owner, so it carries the program's task-bar button itself.
        TInstallerForm form(application, installerPlatform);
        application.Run(form);
    } catch (const std::exception& error) {
        application.ShowException(error);
        return 1;
    }
    return 0;
}
