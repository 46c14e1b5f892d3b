/*
 * Takes forms from first showing to closing, and passes windows, dialogs and message boxes to the
 * services given to the application. Run shows the main form and then enters the message loop;
 * closing that form leads to Terminate. The form's visible flag steers this sequence, so a handler
 * that closes the form midway is noticed. Dialog objects copy their fields into a request and take
 * the results back from it.
 */
#include "ui/Forms.h"

#include <algorithm>
#include <cctype>

namespace tessary {

std::vector<TModalResult> MsgButtonResults(TMsgButtons buttons) {
    switch (buttons) {
    case TMsgButtons::OK:
        return {TModalResult::OK};
    case TMsgButtons::OKCancel:
        return {TModalResult::OK, TModalResult::Cancel};
    case TMsgButtons::YesNo:
        return {TModalResult::Yes, TModalResult::No};
    case TMsgButtons::YesNoCancel:
        return {TModalResult::Yes, TModalResult::No, TModalResult::Cancel};
    }
    return {TModalResult::OK};
}

TForm::TForm(TApplication& application, TForm* owner)
    : TContainer(*this, nullptr), FApplication(application), FOwner(owner) {
    // A form starts hidden; with the flag left at its default of true, Show would return at once.
    SetVisibleState(false);
}

TForm::~TForm() = default;

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    Assign(FBorderStyle, style, TChange::Style);
}

void TForm::SetPosition(TFormPosition position) {
    Assign(FPosition, position, TChange::Placement);
}

void TForm::SetIcon(const std::string& resourceName) {
    Assign(FIcon, resourceName, TChange::Picture);
}

void TForm::Show() {
    if (Visible()) {
        return;
    }
    if (!FWindowsCreated) {
        FApplication.Windows().CreateWindows(*this);
        FWindowsCreated = true;
    }
    // Set before OnShow, because Close ignores a hidden form and a handler could not close it
    // otherwise. The test after the handler then keeps a form closed there from being shown.
    SetVisibleState(true);
    if (OnShow) {
        FApplication.HandleEvent(OnShow);
    }
    if (Visible()) {
        FApplication.Windows().ShowForm(*this);
    }
}

void TForm::ShowModal() {
    // Set before Show, so OnShow and the window system already see Modal() as true. A form closed
    // in OnShow skips RunModal.
    FModal = true;
    Show();
    if (Visible()) {
        FApplication.Windows().RunModal(*this);
    }
    FModal = false;
}

void TForm::Close() {
    if (!Visible()) {
        return;
    }
    if (OnCloseQuery && !OnCloseQuery()) {
        return;
    }
    // Cleared before the window is hidden, so a nested Close from there returns at once and does
    // not ask OnCloseQuery again.
    SetVisibleState(false);
    FApplication.Windows().HideForm(*this);
    if (FApplication.MainForm() == this) {
        FApplication.Terminate();
    }
}

namespace {

// Searches depth first in creation order. A matching button that is not showing is passed over, so
// each page can have its own default button.
TButton* FindShowingButton(const TControl& parent, bool wantDefault) {
    for (TControl* child : parent.Controls()) {
        if (child->Kind() == TControlKind::Button) {
            auto* button = static_cast<TButton*>(child);
            if ((wantDefault ? button->Default() : button->Cancel()) && button->Showing()) {
                return button;
            }
        }
        if (TButton* found = FindShowingButton(*child, wantDefault)) {
            return found;
        }
    }
    return nullptr;
}

bool PressButton(TForm& form, bool wantDefault) {
    TButton* button = FindShowingButton(form, wantDefault);
    // Only the first showing match counts: when it is disabled, nothing is clicked and no later
    // button is tried.
    if (!button || !button->Enabled() || !form.Showing()) {
        return false;
    }
    button->Click();
    return true;
}

} // namespace

bool TForm::PressEnter() {
    return PressButton(*this, true);
}

bool TForm::PressEscape() {
    return PressButton(*this, false);
}

char AccessKey(const std::string& caption) {
    // Stops one short of the end, so a trailing "&" marks nothing. For "A&&B&c" the pair at 1 and
    // 2 is skipped, and the "&" at 4 gives 'C'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] != '&') {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        }
        ++i; // "&&" shows one ampersand
    }
    return '\0';
}

std::string VisibleText(const std::string& caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Drops the "&" and copies the next character unseen, so "A&&B&c" becomes "A&Bc". A
        // trailing "&" has nothing to mark and is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        text += caption[i];
    }
    return text;
}

std::unique_ptr<TPeer> TForm::NewPeer(const TControl& windowParent) {
    return MakePeer(*this, windowParent);
}

TTimer::TTimer(TForm& form) : TComponent(&form) {
    form.FTimers.push_back(this);
}

TTimer::~TTimer() {
    // The peer goes while the timer's fields still exist. The form must outlive the timer, as its
    // list is edited next.
    SetPeer(nullptr);
    auto& timers = Form().FTimers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetInterval(int milliseconds) {
    FInterval = milliseconds;
    Changed(TChange::Timer);
}

void TTimer::SetEnabled(bool enabled) {
    Assign(FEnabled, enabled, TChange::Timer);
}

void TTimer::Fire() {
    if (OnTimer) {
        OnTimer();
    }
}

bool TColorDialog::Execute() {
    TColorRequest request;
    request.Owner = &FOwner;
    request.Color = FOwner.Application().Windows().ColorToRGB(Color);
    request.FullOpen = FullOpen;
    request.AnyColor = AnyColor;
    request.CustomColors = CustomColors;
    bool confirmed = FOwner.Application().Dialogs().PickColor(request);
    // The system dialog keeps the custom colours defined in it even when it is cancelled.
    CustomColors = request.CustomColors;
    if (confirmed) {
        // Keeps the low 24 bits: 0xFF123456 becomes 0x123456. After a cancel, Color is left as it
        // was.
        Color = request.Color & 0x00FFFFFFu;
    }
    return confirmed;
}

bool TFileDialog::Execute() {
    TFileRequest request;
    request.Owner = &FOwner;
    request.Save = FSave;
    request.Title = Title;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.DefaultExt = DefaultExt;
    request.FileName = FileName;
    request.Options = Options;
    // The dialog works on the request, so a cancel leaves FileName and FilterIndex untouched.
    if (!FOwner.Application().Dialogs().PickFile(request)) {
        return false;
    }
    FileName = request.FileName;
    FilterIndex = request.FilterIndex;
    return true;
}

TApplication::TApplication(IWindowSystem& windows, IDialogs& dialogs, IShell& shell)
    : FWindows(windows), FDialogs(dialogs), FShell(shell) {}

void TApplication::Run(TForm& mainForm) {
    // Recorded before Show, so that a Close in OnShow is recognised as closing the main form.
    // FTerminated is then already set and the loop is not entered.
    FMainForm = &mainForm;
    mainForm.Show();
    if (!FTerminated) {
        FWindows.RunMessageLoop();
    }
}

void TApplication::Terminate() {
    if (FTerminated) {
        return;
    }
    // Set before the call, so a nested Terminate does nothing. The flag is not reset, so the
    // window system is told once.
    FTerminated = true;
    FWindows.Terminate();
}

void TApplication::ProcessMessages() {
    FWindows.ProcessMessages();
}

// The box is taken by value, so filling in the title does not alter the caller's copy.
TModalResult TApplication::ShowMessageBox(TMessageBox box) {
    if (box.Caption.empty()) {
        box.Caption = FTitle;
    }
    return FDialogs.ShowMessageBox(box);
}

void TApplication::ShowError(const std::string& message) {
    TMessageBox box;
    box.Text = message;
    box.Icon = TMsgIcon::Error;
    ShowMessageBox(box);
}

void TApplication::ShowException(const std::exception& error) {
    ShowError(error.what());
}

} // namespace tessary
