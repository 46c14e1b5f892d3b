// The platform services that forms reach through their application: windows, dialogs and message boxes, the shell.
// Each backend (real windows, or the headless one that tests use) implements them; a test may replace any of them.
#pragma once

#include "core/Colors.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tessary {

class TForm;

// The show command "normal" of the shell and of WinExec, with the value Windows gives it.
inline constexpr int ShowNormal = 1;

enum class TModalResult { None, OK, Cancel, Yes, No };

enum class TMsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class TMsgIcon { None, Information, Warning, Error, Question };

// The caption that confirmation boxes carry.
inline constexpr const char* ConfirmCaption = "Confirm";

struct TMessageBox {
    std::string Text;
    std::string Caption; // empty: the application's title
    TMsgButtons Buttons = TMsgButtons::OK;
    TMsgIcon Icon = TMsgIcon::None;
    int DefaultButton = 0; // index into Buttons, from the left
    const TForm* Owner = nullptr;
};

// The question asked before work is dropped: Yes and No under the "Confirm" caption, with the question icon.
inline TMessageBox ConfirmBox(std::string text, const TForm* owner) {
    TMessageBox box;
    box.Text = std::move(text);
    box.Caption = ConfirmCaption;
    box.Buttons = TMsgButtons::YesNo;
    box.Icon = TMsgIcon::Question;
    box.Owner = owner;
    return box;
}

// The buttons of a box, from the left, as the results they give.
std::vector<TModalResult> MsgButtonResults(TMsgButtons buttons);

struct TColorRequest {
    const TForm* Owner = nullptr;
    TColor Color = clBlack; // plain RGB: the preset going in, the choice coming out
    bool FullOpen = false;  // the custom colour part opens expanded
    bool AnyColor = false;  // any RGB value may be chosen, not only the solid ones
    std::array<TColor, 16> CustomColors{};
};

struct TFileDialogOptions {
    bool OverwritePrompt = false; // ask before an existing file may be chosen (save dialogs)
    bool HideReadOnly = false;    // no "open as read-only" box
    bool EnableSizing = false;    // the dialog may be resized
};

struct TFileRequest {
    const TForm* Owner = nullptr;
    bool Save = false;
    std::string Title;      // empty: the system's title
    std::string Filter;     // "Description|*.ext;*.ext2|Description|*.ext3"
    int FilterIndex = 1;    // 1-based, as chosen
    std::string DefaultExt; // added to a name typed without an extension, without the dot
    std::string FileName;   // the name it starts with; the full path chosen coming out
    TFileDialogOptions Options;
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;
    // Gives the form, its controls, menu and timers their platform peers; called once, before the first showing.
    virtual void CreateWindows(TForm& form) = 0;
    virtual void ShowForm(TForm& form) = 0;
    virtual void HideForm(TForm& form) = 0;
    // Runs until the form is no longer visible; the form's owner takes no input meanwhile.
    virtual void RunModal(TForm& form) = 0;
    // Runs until the application terminates.
    virtual void RunMessageLoop() = 0;
    virtual void ProcessMessages() = 0;
    virtual void Terminate() = 0;
    // The present RGB value of a system colour; plain colours come back unchanged.
    virtual TColor ColorToRGB(TColor color) = 0;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual TModalResult ShowMessageBox(const TMessageBox& box) = 0;
    // True when the user confirmed; the request then holds the choice.
    virtual bool PickColor(TColorRequest& request) = 0;
    virtual bool PickFile(TFileRequest& request) = 0;
};

class IShell {
public:
    virtual ~IShell() = default;
    // The shell performs the verb on the file (empty verb: the file type's default action). Results are not reported.
    virtual void Execute(const TForm* owner, const std::string& verb, const std::string& file,
                         const std::string& parameters, const std::string& directory, int showCommand) = 0;
    // Starts a command line without waiting for it; its result is not reported.
    virtual void RunCommand(const std::string& commandLine, int showCommand) = 0;
};

} // namespace tessary
