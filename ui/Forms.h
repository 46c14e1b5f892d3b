// Forms, their non-visual parts (menu, timers, dialogs) and the application object that runs them.
#pragma once

#include "ui/Controls.h"
#include "ui/Services.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace tessary {

class TApplication;
class TMainMenu;
class TTimer;

enum class TBorderStyle {
    Single, // fixed size, system menu, minimise button, no maximise button
    Dialog, // fixed size, close box only, no icon
};

enum class TFormPosition {
    Designed,        // at Left, Top of the screen
    OwnerFormCenter, // centred on the owner form
    ScreenCenter,    // centred on the screen's work area (the part the taskbar leaves)
};

// A window. Its Bounds are its position on the screen and the size of its client area.
class TForm : public TContainer {
public:
    explicit TForm(TApplication& application, TForm* owner = nullptr);
    ~TForm() override;
    TControlKind Kind() const override { return TControlKind::Form; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;

    TApplication& Application() const { return FApplication; }
    TForm* Owner() const { return FOwner; }

    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
    void SetClientSize(int width, int height);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    TFormPosition Position() const { return FPosition; }
    // Where the window goes when it is made; set later, it goes there at once.
    void SetPosition(TFormPosition position);
    // Name of an icon resource; empty: none.
    const std::string& Icon() const { return FIcon; }
    void SetIcon(const std::string& resourceName);

    TMainMenu* Menu() const { return FMenu; }
    const std::vector<TTimer*>& Timers() const { return FTimers; }

    // Shows the form; OnShow runs before it appears.
    void Show();
    // Shows the form and returns when it has been closed.
    void ShowModal();
    bool Modal() const { return FModal; }
    // Hides the form and ends its modal showing, unless OnCloseQuery says no; closing the main form ends the program.
    void Close();

    // The default (Enter) or cancel (Esc) button that shows on the form, clicked when it is enabled.
    // True when a button was clicked.
    bool PressEnter();
    bool PressEscape();

    std::function<void()> OnShow;
    // Asked before the form closes, by Close() and so by the close box, Alt+F4 and the system menu; false keeps it.
    std::function<bool()> OnCloseQuery;
    // The Windows session is ending (log-off, shut-down, restart): the process is ended once this returns, with no
    // close and no destructor run.
    std::function<void()> OnEndSession;

    // True once a backend has given the form its peers.
    bool WindowsCreated() const { return FWindowsCreated; }

private:
    friend class TMainMenu;
    friend class TTimer;
    TApplication& FApplication;
    TForm* FOwner;
    TBorderStyle FBorderStyle = TBorderStyle::Single;
    TFormPosition FPosition = TFormPosition::Designed;
    std::string FIcon;
    TMainMenu* FMenu = nullptr;
    std::vector<TTimer*> FTimers;
    bool FModal = false;
    bool FWindowsCreated = false;
};

// Keys by their Windows virtual-key codes, which both backends use; a letter or digit key is its upper-case
// character.
inline constexpr int KeyF1 = 0x70; // F2 to F12 follow it

// A key with the modifiers held down with it; no key: none.
struct TShortCut {
    int Key = 0;
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    bool operator==(const TShortCut&) const = default;
    explicit operator bool() const { return Key != 0; }
};

// "F1", "Ctrl+S", "Ctrl+Shift+F12": the text a menu shows beside its item.
std::string ShortCutText(const TShortCut& shortCut);

// The access key of a caption: the character after its "&", upper case; 0 when it has none ("&&" is an ampersand).
char AccessKey(const std::string& caption);
// A caption as the window shows it: without the "&" that marks its access key, "&&" as one ampersand.
std::string VisibleText(const std::string& caption);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TMainMenu& menu);
    explicit TMenuItem(TMenuItem& parent);

    // "-" makes a separator line. "&" marks the access key, the character after it, underlined on screen.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool IsSeparator() const { return FCaption == "-"; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // Chooses the item from anywhere in its form, and is shown beside its caption.
    const TShortCut& ShortCut() const { return FShortCut; }
    void SetShortCut(const TShortCut& shortCut);
    TMenuItem* Parent() const { return FParent; }
    const std::vector<TMenuItem*>& Items() const { return FItems; }
    // The item and every menu above it are enabled.
    bool Reachable() const;
    // Of this item's own items, the first whose access key is the key (any case); null when none has it.
    TMenuItem* FindAccessKey(char key) const;

    std::function<void()> OnClick;
    void Click();

private:
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    std::string FCaption;
    bool FEnabled = true;
    TShortCut FShortCut;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TForm& form);
    // The backend's peer for the menu, which the form's peer asks for when it makes the window of a form with a
    // menu. Virtual, so that a program whose forms have no menu holds no menu code of its backend.
    virtual std::unique_ptr<TPeer> NewPeer();
    const std::vector<TMenuItem*>& Items() const { return FItems; }
    // The menu of the bar that Alt and the key open; null when none has that access key.
    TMenuItem* FindAccessKey(char key) const;
    // The item, at any depth, that the short cut chooses; null when none has it.
    TMenuItem* FindShortCut(const TShortCut& shortCut) const;

private:
    friend class TMenuItem;
    std::vector<TMenuItem*> FItems;
};

class TTimer : public TComponent {
public:
    explicit TTimer(TForm& form);
    ~TTimer() override;
    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;
    void Fire();

private:
    int FInterval = 1000;
    bool FEnabled = true;
};

// The colour dialog. The custom colours that the user defines stay in the object between showings.
class TColorDialog {
public:
    explicit TColorDialog(TForm& owner) : FOwner(owner) {}
    TColor Color = clBlack; // a system colour is offered as its present RGB value
    bool FullOpen = false;
    bool AnyColor = false;
    std::array<TColor, 16> CustomColors{};
    // True when the user confirmed; Color is then the chosen plain RGB colour.
    bool Execute();

private:
    TForm& FOwner;
};

class TFileDialog {
public:
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string DefaultExt;
    std::string FileName; // the name the dialog starts with; the chosen full path after it was confirmed
    TFileDialogOptions Options;
    bool Execute();

protected:
    TFileDialog(TForm& owner, bool save) : FOwner(owner), FSave(save) {}

private:
    TForm& FOwner;
    bool FSave;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TForm& owner) : TFileDialog(owner, false) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TForm& owner) : TFileDialog(owner, true) {}
};

// The peers of a form (its own window parent) and of its menu, from each backend like those of the controls
// (Controls.h).
std::unique_ptr<TPeer> MakePeer(TForm& form, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TMainMenu& menu);

class TApplication {
public:
    TApplication(IWindowSystem& windows, IDialogs& dialogs, IShell& shell);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& title) { FTitle = title; }

    // Shows the main form and runs until it closes or Terminate is called.
    void Run(TForm& mainForm);
    TForm* MainForm() const { return FMainForm; }
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();

    // A modal message box; an empty caption becomes the application's title.
    TModalResult ShowMessageBox(TMessageBox box);
    // The standard error box: the message, the application's title, an error icon and OK.
    void ShowError(const std::string& message);
    // The standard error box with the exception's message.
    void ShowException(const std::exception& error);
    // Runs an event handler; an exception it throws is shown in the standard error box and goes no further.
    // Backends call every handler through here. Defined in EventGuard.cpp; the installer stub, built without
    // exceptions, has its handlers report their own failures and links EventGuardNone.cpp instead.
    void HandleEvent(const std::function<void()>& handler) noexcept;

    IWindowSystem& Windows() const { return FWindows; }
    IDialogs& Dialogs() const { return FDialogs; }
    IShell& Shell() const { return FShell; }

private:
    IWindowSystem& FWindows;
    IDialogs& FDialogs;
    IShell& FShell;
    std::string FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

} // namespace tessary
