// Real windows for the toolkit: standard controls and a tab control with visual styles, Tahoma 8 pt, keyboard
// navigation, menus, timers, the system's dialogs and message boxes, and the shell.
#pragma once

#include "ui/Toolkit.h"

// After the toolkit, whose colours have functions of the names that <windows.h> defines as macros.
#include "core/HandlesWin32.h"

#include <windows.h>

namespace tessary {

class TWin32Windows : public IWindowSystem {
public:
    void CreateWindows(TForm& form) override;
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void RunModal(TForm& form) override;
    void RunMessageLoop() override;
    void ProcessMessages() override;
    void Terminate() override;
    TColor ColorToRGB(TColor color) override;
};

class TWin32Dialogs : public IDialogs {
public:
    TModalResult ShowMessageBox(const TMessageBox& box) override;
    bool PickColor(TColorRequest& request) override;
    bool PickFile(TFileRequest& request) override;
};

class TWin32Shell : public IShell {
public:
    void Execute(const TForm* owner, const std::string& verb, const std::string& file, const std::string& parameters,
                 const std::string& directory, int showCommand) override;
    void RunCommand(const std::string& commandLine, int showCommand) override;
};

// One per program: loads the common controls and registers the toolkit's window classes.
class TWin32Platform {
public:
    explicit TWin32Platform(HINSTANCE instance);
    TWin32Platform(const TWin32Platform&) = delete;
    TWin32Platform& operator=(const TWin32Platform&) = delete;

    TWin32Windows Windows;
    TWin32Dialogs Dialogs;
    TWin32Shell Shell;
};

// The window of a form or control once its form has been shown; null before.
HWND Win32Handle(const TControl& control);

} // namespace tessary
