// Control objects. Each holds its own state (caption, text, lines, tick, enabled, colour, ...) and its events; a
// backend may attach a peer that mirrors the state on screen and feeds the user's changes back through the setters.
#pragma once

#include "core/Colors.h"
#include "core/StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

class TForm;
class TPageControl;

// What changed, so that a peer updates only that.
enum class TChange {
    Bounds,
    Caption, // caption of a label, button, check box, group box, sheet, form, menu item
    Text,    // text of an edit, lines of a memo
    Enabled,
    Visible,
    Checked,
    Color,
    Font,
    Cursor,
    ReadOnly,
    ActivePage,
    TabVisible,
    Position, // progress bar range or position
    Picture,  // bitmap of an image, icon of a form
    Timer,    // interval or enabled state of a timer
    Repaint,
    // A style of the window: tab stop; word wrap of a label or memo; scroll bars and border of a memo; the default
    // button; a form's border style
    Style,
    Placement, // a form's position: where its window goes on the screen
};

// What a control is, for a backend that makes a different window for each kind.
enum class TControlKind {
    Form,
    Label,
    Edit,
    Memo,
    CheckBox,
    Button,
    Panel,
    GroupBox,
    ProgressBar,
    Image,
    PageControl,
    TabSheet,
};

class TPeer {
public:
    virtual ~TPeer() = default;
    virtual void Changed(TChange what) = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect&) const = default;
};

// Character height in pixels (11 pixels is 8 point on a 96-dpi screen).
struct TFont {
    std::string Name = "Tahoma";
    int Height = 11;
    bool Bold = false;
    bool Underline = false;
    TColor Color = clWindowText;
    bool operator==(const TFont&) const = default;
};

enum class TCursor { Default, HandPoint };

// Anything a form owns that a backend may give a peer: controls, menu items, timers.
class TComponent {
public:
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent();

    TForm& Form() const { return *FForm; }
    TPeer* Peer() const { return FPeer.get(); }
    // For backends only.
    void SetPeer(std::unique_ptr<TPeer> peer);

protected:
    explicit TComponent(TForm* form) : FForm(form) {}
    void Changed(TChange what);
    // Sets the field to the value and tells the peer; nothing when it stays as it is.
    template <typename T> void Assign(T& field, const T& value, TChange what) {
        if (field == value) {
            return;
        }
        field = value;
        Changed(what);
    }

private:
    TForm* FForm;
    std::unique_ptr<TPeer> FPeer;
};

// Controls are created with their parent, which lists its children in creation order; that order is also the order
// of the Tab key.
class TControl : public TComponent {
public:
    ~TControl() override;

    virtual TControlKind Kind() const = 0;
    // For backends: the backend's peer for the control, from the MakePeer of the control's own class (below).
    virtual std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) = 0;
    TControl* Parent() const { return FParent; }
    const std::vector<TControl*>& Controls() const { return FControls; }

    // Position within the parent's client area; for a form, its window position and its client size.
    const TRect& Bounds() const { return FBounds; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return FBounds.Left; }
    int Top() const { return FBounds.Top; }
    int Width() const { return FBounds.Width; }
    int Height() const { return FBounds.Height; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    // Visible together with every parent, and on its page control's active page.
    virtual bool Showing() const;

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The control's own font, or else its parent's.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool tabStop);

    // Paints the control now, for work that runs without processing messages.
    void Repaint();

    // What a click of the user does; controls without their own meaning fire OnClick.
    virtual void Click();
    std::function<void()> OnClick;

protected:
    TControl(TForm& form, TControl* parent);
    const std::string& CaptionText() const { return FCaption; }
    void SetCaptionText(const std::string& caption);
    void SetVisibleState(bool visible) { FVisible = visible; }

private:
    TControl* FParent;
    std::vector<TControl*> FControls;
    TRect FBounds;
    bool FEnabled = true;
    bool FVisible = true;
    TColor FColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
    TCursor FCursor = TCursor::Default;
    bool FTabStop = false;
    std::string FCaption;
};

// A control that holds others: form, tab sheet, group box, panel.
class TContainer : public TControl {
public:
    // The controls that take the keyboard focus by Tab, in the order Tab visits them.
    std::vector<TControl*> TabSequence() const;

protected:
    using TControl::TControl;
};

class TLabel : public TControl {
public:
    explicit TLabel(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Label; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);

private:
    bool FWordWrap = false;
};

class TEdit : public TControl {
public:
    explicit TEdit(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Edit; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);

    // A typed character on its way into the edit; the handler may change it, or set it to 0 to drop it.
    // Pasted text does not pass here.
    std::function<void(char& key)> OnKeyPress;
    void KeyPress(char& key);

private:
    std::string FText;
};

// AutoVertical: a vertical scroll bar only while the text is longer than the box shows.
enum class TScrollStyle { None, Vertical, Horizontal, Both, AutoVertical };

class TMemo : public TControl {
public:
    explicit TMemo(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Memo; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const TStringList& Lines() const { return FLines; }
    void SetLines(const TStringList& lines);
    void AddLine(const std::string& line);
    void Clear();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle scrollBars);
    bool Border() const { return FBorder; }
    void SetBorder(bool border);

private:
    TStringList FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = TScrollStyle::None;
    bool FBorder = true;
};

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::CheckBox; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
    bool Checked() const { return FChecked; }
    // A change of the tick fires OnClick, whoever makes it.
    void SetChecked(bool checked);
    // The user's click toggles the tick.
    void Click() override;

private:
    bool FChecked = false;
};

class TButton : public TControl {
public:
    explicit TButton(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Button; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
    // Enter presses the default button and Esc the cancel button of the page that shows them.
    bool Default() const { return FDefault; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool isCancel);

private:
    bool FDefault = false;
    bool FCancel = false;
};

enum class TBevel { None, Lowered, Raised };

class TPanel : public TContainer {
public:
    explicit TPanel(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Panel; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    TBevel Bevel() const { return FBevel; }
    void SetBevel(TBevel bevel);

private:
    TBevel FBevel = TBevel::None;
};

class TGroupBox : public TContainer {
public:
    explicit TGroupBox(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::GroupBox; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
};

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::ProgressBar; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetRange(int min, int max);
    int Position() const { return FPosition; }
    void SetPosition(int position);

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};

// A bitmap from the program's resources, drawn with one colour (the key colour) left out when transparent.
class TImage : public TControl {
public:
    explicit TImage(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::Image; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    const std::string& Picture() const { return FPicture; }
    void SetPicture(const std::string& resourceName);
    // clNone: drawn opaque.
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor color);

private:
    std::string FPicture;
    TColor FTransparentColor = clNone;
};

class TTabSheet : public TContainer {
public:
    explicit TTabSheet(TPageControl& pageControl);
    TControlKind Kind() const override { return TControlKind::TabSheet; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    TPageControl& PageControl() const;
    const std::string& Caption() const { return CaptionText(); }
    void SetCaption(const std::string& caption) { SetCaptionText(caption); }
    // A sheet without its tab is reached only from code.
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool tabVisible);
    bool Showing() const override;

    // The sheet has become the active page.
    std::function<void()> OnShow;

private:
    bool FTabVisible = true;
};

class TPageControl : public TControl {
public:
    explicit TPageControl(TContainer& parent);
    TControlKind Kind() const override { return TControlKind::PageControl; }
    std::unique_ptr<TPeer> NewPeer(const TControl& windowParent) override;
    // The sheets, in the order they were created.
    std::vector<TTabSheet*> Sheets() const;
    TTabSheet* ActivePage() const { return FActivePage; }
    // Fires the sheet's OnShow when it was not the active page already.
    void SetActivePage(TTabSheet& sheet);
    // The area the sheets take, in the page control's client coordinates.
    TRect SheetArea() const;
    bool AnyTabVisible() const;

private:
    friend class TTabSheet;
    TTabSheet* FActivePage = nullptr;
};

// The peer of each kind of control, for the control whose window holds the control's window. Each backend defines
// them (ui/win32/, ui/headless/). They are reached only through the controls' NewPeer, so a program holds the peers
// of the kinds of control it creates and of no other.
std::unique_ptr<TPeer> MakePeer(TLabel& label, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TEdit& edit, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TMemo& memo, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TCheckBox& checkBox, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TButton& button, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TPanel& panel, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TGroupBox& groupBox, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TProgressBar& progressBar, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TImage& image, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TTabSheet& tabSheet, const TControl& windowParent);
std::unique_ptr<TPeer> MakePeer(TPageControl& pageControl, const TControl& windowParent);

} // namespace tessary
