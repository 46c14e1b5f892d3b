// The Win32 backend's inside, shared by its files: the peer that every kind of control's own peer derives from, and
// what the peers share. A program links the file of a peer only when it creates a control of its kind.
#pragma once

#include "ui/win32/Win32Backend.h"

#include <string>
#include <utility>
#include <vector>

namespace tessary::win32 {

constexpr const char* FormClass = "TessaryForm";
constexpr const char* ContainerClass = "TessaryContainer";
// Child ids start above IDOK and IDCANCEL, menu ids above the child ids, so that neither is taken for the other.
constexpr UINT FirstChildId = 100;
constexpr UINT FirstMenuId = 1000;

extern HINSTANCE Instance;
// How many child ids have been handed out; counted from zero, it takes no initialised data in the program.
extern UINT ChildIdsUsed;

// A window's few fonts, brushes, menu items and timers are found by a look through a list: a tree would be no
// quicker for so few, and takes more room in the program.
template <typename TKey, typename TValue> using TLookup = std::vector<std::pair<TKey, TValue>>;

// The value of the key; null when the list has none.
template <typename TKey, typename TValue> TValue* Find(TLookup<TKey, TValue>& list, const TKey& key) {
    for (auto& [k, value] : list) {
        if (k == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string WindowText(HWND window);

// What a window is made as.
struct TWindowSpec {
    const char* ClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    std::string Text;
};

class TWin32Peer;

inline TWin32Peer* PeerOf(HWND window) {
    return window ? reinterpret_cast<TWin32Peer*>(::GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

// The dpi of the control's form window; the layout's own before the window is made.
int DpiOf(const TControl& control);
void CreateChildren(TControl& parent, HWND parentWindow, const TControl& windowParent);

// The window of a control, and the control whose window is its parent window: controls inside a group box are
// children of the group box's own parent window, the sheets of a page control children of the page control's.
// Each kind of control has a peer class of its own, chosen once by MakePeer; this one does what all share.
class TWin32Peer : public TPeer {
public:
    TWin32Peer(TControl& control, const TControl& windowParent) : FControl(control), FWindowParent(windowParent) {}

    HWND Handle() const { return FWindow.Get(); }
    TControl& Control() const { return FControl; }

    // Makes the window in its parent window, then those of the children.
    virtual void Create(HWND parentWindow);
    void Changed(TChange what) override;
    // Messages to the toolkit's own window classes; false sends them on to DefWindowProc.
    virtual bool HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // A WM_COMMAND notification that the control sent to its parent window.
    virtual void Command(WORD) {}
    // A WM_NOTIFY notification; true when it was the control's to handle.
    virtual bool Notify(const NMHDR&) { return false; }
    // Colours of the control, asked by its parent window; null leaves them to the system.
    virtual HBRUSH Colors(HDC) { return nullptr; }
    virtual void DrawItem(const DRAWITEMSTRUCT&) {}
    // Where the window lies in its parent window at the dpi.
    virtual RECT Where(int dpi) const;
    // Puts the window where the layout places it at the form's dpi, with the font of that dpi; then the children.
    virtual void Place();
    void PlaceChildren();

protected:
    virtual TWindowSpec Spec() const = 0;
    // Styles that the window's class reads only when the window is made: a change of one makes the window again.
    virtual DWORD FixedStyles() const { return 0; }
    virtual bool VisibleWhenMade() const { return FControl.Visible(); }
    // Gives a window just made the state that its spec does not carry.
    virtual void Made() {}
    // The change is of that state: Made gives it again.
    virtual bool MadeState(TChange) const { return false; }
    virtual void CreateChildWindows(HWND) {}

    bool Live() const { return FWindow && !FUpdating; }
    // The window made where the layout places it at the form's dpi, with its font; not yet the peer's.
    HWND MakeWindow(HWND parentWindow, UINT id);
    // The peer takes the window, the old one going.
    void Adopt(HWND window);
    void SetText(const std::string& text) { ::SetWindowTextA(FWindow.Get(), text.c_str()); }
    // Brings the window's styles to what the spec says now: in place, or by making the window again where its class
    // takes them only when it is made.
    void Restyle();
    void Recreate();

    TControl& FControl;
    const TControl& FWindowParent;
    TWindow FWindow;
    // The styles of the spec that the window has now.
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    bool FUpdating = false; // the control is taking a change from its window; no echo back
};

// The peer this backend gave the control; null before its form's windows are made.
inline TWin32Peer* PeerOf(const TControl& control) {
    // Every control's peer on this backend is one of ours (CreateChildren, CreateWindows).
    return static_cast<TWin32Peer*>(control.Peer());
}

inline HWND HandleOf(const TControl& control) {
    TWin32Peer* peer = PeerOf(control);
    return peer ? peer->Handle() : nullptr;
}

// Colours of an edit box: its own text and background, and the system's while it is disabled.
HBRUSH EditColors(const TControl& control, HDC dc);

// Colours of a caption drawn over its parent: its own text colour on the parent's background. A group box's
// children lie in its parent's window; their background is still the group box's.
HBRUSH CaptionColors(const TControl& control, HDC dc);

// A button's click, when the button takes input.
inline void ClickOf(TControl& button, WORD code) {
    if (code == BN_CLICKED && button.Enabled()) {
        button.Click();
    }
}

inline DWORD TabStyle(const TControl& control) {
    return control.TabStop() ? WS_TABSTOP : 0;
}

// What the menu code does with a message to a form: a menu command (WM_COMMAND with an item's id), or a key
// (WM_KEYDOWN, WM_SYSKEYDOWN) that may be an item's short cut; true when it was the menu's. The first menu bar made
// sets it: a program whose forms have no menu calls none and holds none of the menu code.
extern bool (*MenuMessage)(TForm& form, UINT message, WPARAM wParam);

} // namespace tessary::win32
