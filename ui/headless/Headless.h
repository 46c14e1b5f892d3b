// A backend without a screen, for tests: forms keep their state in their objects, a test acts as the user (clicks,
// types, ticks, fires timers), scripts the answers of dialogs and message boxes, and reads what was shown and what
// the shell was asked to do.
#pragma once

#include "ui/Forms.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class THeadlessWindows : public IWindowSystem {
public:
    // One entry runs for each modal showing, in order, while the form shows; a form still visible afterwards is
    // closed as by its close box. Without an entry the form is closed at once.
    std::deque<std::function<void(TForm&)>> ModalScript;
    // Captions of the forms shown modally, in order.
    std::vector<std::string> ModalCaptions;
    // RGB values of the system colours by index; an index not listed gives black.
    std::map<int, TColor> SystemColors;
    int ProcessMessagesCount = 0;

    void CreateWindows(TForm& form) override;
    void ShowForm(TForm& form) override;
    void HideForm(TForm& form) override;
    void RunModal(TForm& form) override;
    void RunMessageLoop() override;
    void ProcessMessages() override;
    void Terminate() override;
    TColor ColorToRGB(TColor color) override;
};

class TScriptedDialogs : public IDialogs {
public:
    // Answers, taken in order. A message box without an answer gets its default button; a colour or file dialog
    // without an answer is cancelled.
    void AnswerMessageBox(TModalResult answer) { FBoxAnswers.push_back(answer); }
    void AnswerColor(TColor color) { FColorAnswers.push_back({true, color}); }
    void AnswerColorUnchanged() { FColorAnswers.push_back({true, std::nullopt}); } // OK on the preset colour
    void AnswerColorCancel() { FColorAnswers.push_back({false, std::nullopt}); }
    // A name typed without an extension gets the request's default extension, as the system dialog adds it.
    void AnswerFile(const std::string& path) { FFileAnswers.push_back(path); }
    void AnswerFileCancel() { FFileAnswers.push_back(std::nullopt); }

    // What was shown, in order; the requests as each dialog opened.
    std::vector<TMessageBox> MessageBoxes;
    // The texts of the standard error boxes among them.
    std::vector<std::string> ErrorTexts() const;
    std::vector<TColorRequest> ColorRequests;
    std::vector<TFileRequest> FileRequests;
    bool AllAnswersUsed() const { return FBoxAnswers.empty() && FColorAnswers.empty() && FFileAnswers.empty(); }

    TModalResult ShowMessageBox(const TMessageBox& box) override;
    bool PickColor(TColorRequest& request) override;
    bool PickFile(TFileRequest& request) override;

private:
    struct TColorAnswer {
        bool Confirm;
        std::optional<TColor> Color; // none: the preset stays
    };
    std::deque<TModalResult> FBoxAnswers;
    std::deque<TColorAnswer> FColorAnswers;
    std::deque<std::optional<std::string>> FFileAnswers;
};

class TRecordingShell : public IShell {
public:
    struct TExecuteCall {
        const TForm* Owner = nullptr;
        std::string Verb;
        std::string File;
        std::string Parameters;
        std::string Directory;
        int ShowCommand = 0;
        bool operator==(const TExecuteCall&) const = default;
    };
    struct TCommandCall {
        std::string CommandLine;
        int ShowCommand = 0;
        bool operator==(const TCommandCall&) const = default;
    };
    std::vector<TExecuteCall> Executed;
    std::vector<TCommandCall> Commands;

    void Execute(const TForm* owner, const std::string& verb, const std::string& file, const std::string& parameters,
                 const std::string& directory, int showCommand) override;
    void RunCommand(const std::string& commandLine, int showCommand) override;
};

// The three stand-ins, an application on them, and the user's actions. Each action returns false, and does
// nothing, when the user could not reach the control: hidden, on a page not shown, disabled, or its form not shown.
// Handlers run as under the real message loop: an exception ends in the standard error box (Dialogs.MessageBoxes).
class THeadless {
public:
    THeadlessWindows Windows;
    TScriptedDialogs Dialogs;
    TRecordingShell Shell;
    TApplication Application{Windows, Dialogs, Shell};

    bool Click(TControl& control);
    // One character through the edit's key filter; what passes is applied as an edit control applies it
    // (Backspace removes the last character, other control characters change nothing).
    bool TypeChar(TEdit& edit, char key);
    // Each character of the text, one by one; false when any of them could not be typed.
    bool Type(TEdit& edit, std::string_view text);
    // Appends the text, past the key filter, as the clipboard's paste does.
    bool Paste(TEdit& edit, std::string_view text);
    bool ChooseMenu(TMenuItem& item);
    // Alt and a key: the menu of the form's bar with that access key opens; null when none does.
    TMenuItem* OpenMenu(TForm& form, char key);
    // A key typed while the menu is open chooses its item with that access key.
    bool ChooseMenuKey(TMenuItem& openMenu, char key);
    // A key pressed in the form chooses the menu item that has it as its short cut.
    bool PressShortCut(TForm& form, const TShortCut& shortCut);
    bool SelectTab(TTabSheet& sheet);
    // Alt and a key (or the key alone, away from an edit): the button or check box of the form with that access key
    // ("&Next >") is clicked, as the dialog manager clicks it; false when no control the user can reach has it.
    bool PressAccessKey(TForm& form, char key);
    bool PressEnter(TForm& form);
    bool PressEscape(TForm& form);
    // The timer's tick, when it is enabled.
    bool FireTimer(TTimer& timer);
    // The close box of the title bar.
    bool CloseBox(TForm& form);

private:
    bool Reachable(const TControl& control) const;
};

} // namespace tessary
