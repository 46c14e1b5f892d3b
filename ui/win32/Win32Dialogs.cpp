/*
 * Runs the system's message boxes, colour and file dialogs and shell launches for the toolkit's
 * requests. Each dialog call turns a toolkit request into Win32 flags or a dialog structure,
 * blocks until the user answers, and turns the answer back into toolkit values. The dialogs share
 * one rule for finding a parent window, and message boxes are also moved over that parent by a
 * hook that lives just as long as the call. The shell calls return nothing to their caller.
 */
#include "ui/win32/Win32Backend.h"

#include "core/HandlesWin32.h"

#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessary {

namespace {

// Falls back to the calling thread's active window both when no form is given and when the form
// has no window yet. The result can still be null if the thread has no active window.
HWND OwnerOrActive(const TForm* owner) {
    HWND window = owner ? Win32Handle(*owner) : nullptr;
    return window ? window : ::GetActiveWindow();
}

// Win32 reads null as "use the default", which differs from an empty string. The pointer belongs
// to the text passed in, so that string must outlive the call that uses it.
const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The system puts a message box at the centre of the screen, far from a window that is not; for as long as it lives,
// this moves the box of its thread over the middle of the box's owner, kept on the owner's monitor.
class TCenterOnOwner {
public:
    explicit TCenterOnOwner(HWND owner) {
        if (owner) {
            // Limited to the current thread, so no module handle is needed and other threads'
            // windows are not seen.
            FHook = THookHandle(
                ::SetWindowsHookExA(WH_CBT, &Activate, nullptr, ::GetCurrentThreadId()));
            if (FHook) {
                // Kept so that a box opened inside another restores the outer state when it ends.
                FPrevious = Owner;
                Owner = owner;
            }
        }
    }
    ~TCenterOnOwner() {
        if (FHook) {
            Owner = FPrevious;
        }
    }
    TCenterOnOwner(const TCenterOnOwner&) = delete;
    TCenterOnOwner& operator=(const TCenterOnOwner&) = delete;

private:
    static LRESULT CALLBACK Activate(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && Owner) {
            HWND box = reinterpret_cast<HWND>(wParam);
            char className[16] = {};
            ::GetClassNameA(box, className, sizeof className);
            // "#32770" is the system's dialog class. The owner is compared too, so that other
            // dialogs activated on this thread stay where they are.
            if (std::string(className) == "#32770" && ::GetWindow(box, GW_OWNER) == Owner) {
                RECT owner, self;
                ::GetWindowRect(Owner, &owner);
                ::GetWindowRect(box, &self);
                const int width = self.right - self.left, height = self.bottom - self.top;
                MONITORINFO monitor = {};
                monitor.cbSize = sizeof monitor;
                ::GetMonitorInfoA(::MonitorFromWindow(Owner, MONITOR_DEFAULTTONEAREST), &monitor);
                const RECT& work = monitor.rcWork;
                // Centres the box: an owner from 100 to 500 and a box 300 wide give (100 + 500 -
                // 300) / 2 = 150.
                int left = (owner.left + owner.right - width) / 2, top = (owner.top + owner.bottom - height) / 2;
                // Keeps the box in the work area: with an area from 0 to 1920, a box 300 wide
                // wanted at 1850 moves to 1620. The left and top limits are applied last, so a box
                // larger than the area still shows its top left corner.
                left = std::max<int>(work.left, std::min<int>(left, work.right - width));
                top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
                ::SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                Owner = nullptr; // one box only: the hook's work is done
            }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline HWND Owner = nullptr; // the owner of the box about to show; message boxes show on one thread
    HWND FPrevious = nullptr;
    THookHandle FHook;
};

} // namespace

TModalResult TWin32Dialogs::ShowMessageBox(const TMessageBox& box) {
    UINT flags = 0;
    switch (box.Buttons) {
    case TMsgButtons::OK:
        flags |= MB_OK;
        break;
    case TMsgButtons::OKCancel:
        flags |= MB_OKCANCEL;
        break;
    case TMsgButtons::YesNo:
        flags |= MB_YESNO;
        break;
    case TMsgButtons::YesNoCancel:
        flags |= MB_YESNOCANCEL;
        break;
    }
    switch (box.Icon) {
    case TMsgIcon::None:
        break;
    case TMsgIcon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    case TMsgIcon::Warning:
        flags |= MB_ICONWARNING;
        break;
    case TMsgIcon::Error:
        flags |= MB_ICONERROR;
        break;
    case TMsgIcon::Question:
        flags |= MB_ICONQUESTION;
        break;
    }
    static const UINT defaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    // Counts from zero. Other values add no flag, which leaves the first button as the default.
    if (box.DefaultButton >= 0 && box.DefaultButton < 3) {
        flags |= defaults[box.DefaultButton];
    }
    HWND owner = OwnerOrActive(box.Owner);
    // Without an owner nothing would be disabled, so this flag blocks the thread's other top-level
    // windows instead.
    if (!owner) {
        flags |= MB_TASKMODAL;
    }
    // Must exist before the call below, since the box is activated inside it, and stays until the
    // function returns.
    TCenterOnOwner centre(owner);
    switch (::MessageBoxA(owner, box.Text.c_str(), box.Caption.c_str(), flags)) {
    case IDOK:
        return TModalResult::OK;
    case IDCANCEL:
        return TModalResult::Cancel;
    case IDYES:
        return TModalResult::Yes;
    case IDNO:
        return TModalResult::No;
    // Reached when the box could not be shown, as MessageBoxA then returns zero.
    default:
        return TModalResult::None;
    }
}

bool TWin32Dialogs::PickColor(TColorRequest& request) {
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) {
        custom[i] = static_cast<COLORREF>(request.CustomColors[i] & 0x00FFFFFF);
    }
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = OwnerOrActive(request.Owner);
    dialog.rgbResult = static_cast<COLORREF>(request.Color & 0x00FFFFFF);
    dialog.lpCustColors = custom;
    dialog.Flags = CC_RGBINIT | (request.FullOpen ? CC_FULLOPEN : 0) | (request.AnyColor ? CC_ANYCOLOR : 0);
    bool confirmed = ::ChooseColorA(&dialog) != FALSE;
    // Copied back even after a cancel, so custom colours the dialog has changed are kept while the
    // chosen colour is not.
    for (int i = 0; i < 16; ++i) {
        request.CustomColors[i] = custom[i];
    }
    if (confirmed) {
        request.Color = dialog.rgbResult;
    }
    return confirmed;
}

bool TWin32Dialogs::PickFile(TFileRequest& request) {
    // "Description|pattern|..." becomes the system's list of zero-terminated strings.
    std::string filter = request.Filter;
    for (char& c : filter) {
        if (c == '|') {
            c = '\0';
        }
    }
    // "Text|*.txt" is now two strings. The first zero added ends the pattern, the second ends the
    // list.
    filter.append(2, '\0');
    std::vector<char> name(4096, '\0');
    // copy writes no terminator; the zero-filled buffer supplies it, and names over 4095
    // characters are cut.
    request.FileName.copy(name.data(), name.size() - 1);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = OwnerOrActive(request.Owner);
    dialog.lpstrFilter = request.Filter.empty() ? nullptr : filter.c_str();
    // The system counts filters from one.
    dialog.nFilterIndex = static_cast<DWORD>(request.FilterIndex);
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = OrNull(request.Title);
    dialog.lpstrDefExt = OrNull(request.DefaultExt);
    dialog.Flags = OFN_EXPLORER | (request.Options.OverwritePrompt ? OFN_OVERWRITEPROMPT : 0) |
                   (request.Options.HideReadOnly ? OFN_HIDEREADONLY : 0) |
                   (request.Options.EnableSizing ? OFN_ENABLESIZING : 0);
    BOOL confirmed = request.Save ? ::GetSaveFileNameA(&dialog) : ::GetOpenFileNameA(&dialog);
    // A cancel and a failure look the same here, and both leave the request unchanged.
    if (!confirmed) {
        return false;
    }
    request.FileName = name.data();
    request.FilterIndex = static_cast<int>(dialog.nFilterIndex);
    return true;
}

void TWin32Shell::Execute(const TForm* owner, const std::string& verb, const std::string& file,
                          const std::string& parameters, const std::string& directory, int showCommand) {
    // Unlike the dialogs, this does not fall back to the active window.
    HWND window = owner ? Win32Handle(*owner) : nullptr;
    ::ShellExecuteA(window, OrNull(verb), file.c_str(), OrNull(parameters), OrNull(directory), showCommand);
}

void TWin32Shell::RunCommand(const std::string& commandLine, int showCommand) {
    ::WinExec(commandLine.c_str(), static_cast<UINT>(showCommand));
}

} // namespace tessary
