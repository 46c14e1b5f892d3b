// The maker's program entry: COM for the Flash control, the toolkit's real windows, and the main window.
#include "maker/MainFormUnit.h"
#include "ui/win32/Win32Backend.h"

#include <cstdlib>
#include <exception>

using namespace tessary;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    TComApartment com;
    TWin32Platform platform(instance);
    TApplication application(platform.Windows, platform.Dialogs, platform.Shell);
    application.SetTitle("Quorvex Tessary");
    try {
        // The main window has no owner, so it carries the program's task-bar button itself.
        TMakerSetup setup;
        for (int i = 1; i < __argc; ++i) {
            setup.Params.push_back(__argv[i]);
        }
        setup.CreateFlashPlayer = [](TPanel& panel) {
            // The control fills the panel inside its one-pixel bevel, at the size the panel has on this screen.
            RECT client{};
            ::GetClientRect(Win32Handle(panel), &client);
            return CreateShockwaveFlash(Win32Handle(panel), client.right - 2, client.bottom - 2);
        };
        TMainForm mainForm(application, std::move(setup));
        application.Run(mainForm);
    } catch (const std::exception& error) {
        application.ShowException(error);
        return 1;
    }
    return 0;
}
