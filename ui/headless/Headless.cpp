/*
 * Runs forms without real windows, with the test playing the user. Peers are null, and dialogs and
 * shell calls are recorded instead of shown or carried out. Modal forms and dialogs take their
 * answers from queues, first in, first out, so a test must fill these before the action that uses
 * them. The THeadless actions mostly check that the target can be used, return false if not, and
 * otherwise run its handler inside Application.HandleEvent.
 */
#include "ui/headless/Headless.h"

#include "core/SysUtils.h"

#include <cctype>

namespace tessary {

// Controls in tests have no windows.
std::unique_ptr<TPeer> MakePeer(TLabel&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TEdit&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TMemo&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TCheckBox&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TButton&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TPanel&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TGroupBox&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TProgressBar&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TImage&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TTabSheet&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TPageControl&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TForm&, const TControl&) {
    return nullptr;
}
std::unique_ptr<TPeer> MakePeer(TMainMenu&) {
    return nullptr;
}

void THeadlessWindows::CreateWindows(TForm&) {}

void THeadlessWindows::ShowForm(TForm&) {}

void THeadlessWindows::HideForm(TForm&) {}

void THeadlessWindows::RunModal(TForm& form) {
    ModalCaptions.push_back(form.Caption());
    if (!ModalScript.empty()) {
        // The step leaves the queue before it runs, so that a modal form opened within it takes
        // the next step and not this one again.
        auto step = std::move(ModalScript.front());
        ModalScript.pop_front();
        form.Application().HandleEvent([&] { step(form); });
    }
    // Runs whether or not there was a step, so a modal form without a script closes at once and
    // the test does not hang.
    form.Close();
}

void THeadlessWindows::RunMessageLoop() {}

void THeadlessWindows::ProcessMessages() {
    ++ProcessMessagesCount;
}

void THeadlessWindows::Terminate() {}

TColor THeadlessWindows::ColorToRGB(TColor color) {
    if (!IsSystemColor(color)) {
        return color;
    }
    // The low byte of a system colour is its key in SystemColors; a colour with no entry there
    // comes out black.
    auto found = SystemColors.find(static_cast<int>(color & 0xFF));
    return found == SystemColors.end() ? clBlack : found->second;
}

std::vector<std::string> TScriptedDialogs::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : MessageBoxes) {
        if (box.Icon == TMsgIcon::Error) {
            texts.push_back(box.Text);
        }
    }
    return texts;
}

TModalResult TScriptedDialogs::ShowMessageBox(const TMessageBox& box) {
    MessageBoxes.push_back(box);
    // A queued answer is returned as it stands, without a check that the box has such a button.
    if (!FBoxAnswers.empty()) {
        TModalResult answer = FBoxAnswers.front();
        FBoxAnswers.pop_front();
        return answer;
    }
    auto results = MsgButtonResults(box.Buttons);
    // Without a queued answer the default button is pressed. In a YesNo box, index 1 takes the
    // second button, while 2 or a negative index falls back to the first.
    std::size_t index = box.DefaultButton >= 0 ? static_cast<std::size_t>(box.DefaultButton) : 0;
    return results[index < results.size() ? index : 0];
}

bool TScriptedDialogs::PickColor(TColorRequest& request) {
    // Recorded before the answer is applied, so the record keeps the preset the caller passed in.
    // With no answer queued, the dialog counts as cancelled.
    ColorRequests.push_back(request);
    if (FColorAnswers.empty()) {
        return false;
    }
    TColorAnswer answer = FColorAnswers.front();
    FColorAnswers.pop_front();
    // Confirming without a colour accepts the preset, which stays in the request.
    if (answer.Confirm && answer.Color) {
        request.Color = *answer.Color;
    }
    return answer.Confirm;
}

bool TScriptedDialogs::PickFile(TFileRequest& request) {
    FileRequests.push_back(request);
    if (FFileAnswers.empty()) {
        return false;
    }
    std::optional<std::string> answer = FFileAnswers.front();
    FFileAnswers.pop_front();
    // An empty optional stands for a cancelled dialog and leaves the request as it was.
    if (!answer) {
        return false;
    }
    request.FileName = *answer;
    // With DefaultExt "txt", the answer "report" becomes "report.txt", and "report.dat" stays as
    // it is.
    if (!request.DefaultExt.empty() && ExtractFileExt(*answer).empty()) {
        request.FileName += "." + request.DefaultExt;
    }
    return true;
}

void TRecordingShell::Execute(const TForm* owner, const std::string& verb, const std::string& file,
                              const std::string& parameters, const std::string& directory, int showCommand) {
    Executed.push_back({owner, verb, file, parameters, directory, showCommand});
}

void TRecordingShell::RunCommand(const std::string& commandLine, int showCommand) {
    Commands.push_back({commandLine, showCommand});
}

bool THeadless::Reachable(const TControl& control) const {
    return control.Showing() && control.Enabled();
}

bool THeadless::Click(TControl& control) {
    if (!Reachable(control)) {
        return false;
    }
    Application.HandleEvent([&] { control.Click(); });
    return true;
}

bool THeadless::TypeChar(TEdit& edit, char key) {
    if (!Reachable(edit)) {
        return false;
    }
    Application.HandleEvent([&] {
        // KeyPress comes before the text is read, so a change that its handler makes to the text
        // is kept. The key then acts at the end of the text: backspace drops the last byte, and
        // other control characters add nothing. The unsigned comparison lets bytes above 127
        // through as characters.
        edit.KeyPress(key);
        std::string text = edit.Text();
        if (key == '\b') {
            if (!text.empty()) {
                text.pop_back();
            }
        } else if (static_cast<unsigned char>(key) >= 32) {
            text += key;
        }
        edit.SetText(text);
    });
    return true;
}

bool THeadless::Type(TEdit& edit, std::string_view text) {
    bool all = true;
    for (char key : text) {
        // TypeChar stands first so that the remaining keys are still tried after a refusal. Each
        // key checks the edit anew, since a handler may have disabled it. Empty text gives true.
        all = TypeChar(edit, key) && all;
    }
    return all;
}

bool THeadless::Paste(TEdit& edit, std::string_view text) {
    if (!Reachable(edit)) {
        return false;
    }
    // The text is appended in one change and without KeyPress, so key handlers do not see it.
    Application.HandleEvent([&] { edit.SetText(edit.Text() + std::string(text)); });
    return true;
}

// Only an item without subitems can be chosen, and it must be enabled along with the items above
// it.
bool THeadless::ChooseMenu(TMenuItem& item) {
    if (!item.Reachable() || !item.Form().Showing() || item.IsSeparator() || !item.Items().empty()) {
        return false;
    }
    Application.HandleEvent([&] { item.Click(); });
    return true;
}

// Returns the top-level menu to pass on to ChooseMenuKey, or null if it is disabled or has no
// items to open.
TMenuItem* THeadless::OpenMenu(TForm& form, char key) {
    if (!form.Showing() || !form.Menu()) {
        return nullptr;
    }
    TMenuItem* menu = form.Menu()->FindAccessKey(key);
    return menu && menu->Enabled() && !menu->Items().empty() ? menu : nullptr;
}

bool THeadless::ChooseMenuKey(TMenuItem& openMenu, char key) {
    // Looks only at the direct items of the open menu. ChooseMenu then refuses a disabled item or
    // a submenu.
    TMenuItem* item = openMenu.FindAccessKey(key);
    return item && ChooseMenu(*item);
}

bool THeadless::PressShortCut(TForm& form, const TShortCut& shortCut) {
    if (!form.Showing() || !form.Menu()) {
        return false;
    }
    // The first item with the shortcut decides: if ChooseMenu refuses it, no later item with the
    // same shortcut is tried.
    TMenuItem* item = form.Menu()->FindShortCut(shortCut);
    return item && ChooseMenu(*item);
}

bool THeadless::SelectTab(TTabSheet& sheet) {
    TPageControl& pages = sheet.PageControl();
    // The page control is tested for reach, not the sheet, because a sheet is showing only while
    // it is the active page. Choosing the page that is already active also returns true, though
    // SetActivePage then does nothing.
    if (!Reachable(pages) || !sheet.TabVisible() || !sheet.Visible()) {
        return false;
    }
    Application.HandleEvent([&] { pages.SetActivePage(sheet); });
    return true;
}

namespace {

// The first control within the parent, in the order they were made, that is clicked for the access key: a button or
// check box the user can reach. Labels show their ampersands; they have no access keys.
TControl* AccessKeyControl(const TControl& parent, char key) {
    for (TControl* child : parent.Controls()) {
        const std::string* caption = nullptr;
        if (child->Kind() == TControlKind::Button) {
            caption = &static_cast<const TButton*>(child)->Caption();
        } else if (child->Kind() == TControlKind::CheckBox) {
            caption = &static_cast<const TCheckBox*>(child)->Caption();
        }
        // The key must already be in upper case, as PressAccessKey passes it. A match that is
        // hidden or disabled is passed over and the search goes on, unlike in menus.
        if (caption && child->Showing() && child->Enabled() && AccessKey(*caption) == key) {
            return child;
        }
        if (TControl* found = AccessKeyControl(*child, key)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

bool THeadless::PressAccessKey(TForm& form, char key) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    TControl* control = form.Showing() && wanted != '\0' ? AccessKeyControl(form, wanted) : nullptr;
    return control && Click(*control);
}

bool THeadless::PressEnter(TForm& form) {
    bool pressed = false;
    // The result comes out through the captured variable. What Enter does, and whether it does
    // anything, is left to the form.
    Application.HandleEvent([&] { pressed = form.PressEnter(); });
    return pressed;
}

bool THeadless::PressEscape(TForm& form) {
    bool pressed = false;
    Application.HandleEvent([&] { pressed = form.PressEscape(); });
    return pressed;
}

// Fires at once, without waiting for the interval; a disabled timer stays silent.
bool THeadless::FireTimer(TTimer& timer) {
    if (!timer.Enabled()) {
        return false;
    }
    Application.HandleEvent([&] { timer.Fire(); });
    return true;
}

// True means that Close was called, not that the form is gone.
bool THeadless::CloseBox(TForm& form) {
    if (!form.Visible()) {
        return false;
    }
    Application.HandleEvent([&] { form.Close(); });
    return true;
}

} // namespace tessary
