// Menu bars and their items: made only for a form that has a menu, and reached from the loop and the form only through
// the hook that the first menu bar sets.
#include "ui/win32/Peer.h"

#include <memory>
#include <string>
#include <vector>

namespace tessary {

namespace win32 {

namespace {

UINT MenuIdsUsed = 0;

// The caption with the short cut's text after a tab, where the menu draws it right-aligned.
std::string MenuText(const TMenuItem& item) {
    return item.ShortCut() ? item.Caption() + "\t" + ShortCutText(item.ShortCut()) : item.Caption();
}

class TMenuPeer : public TPeer {
public:
    TMenuPeer(TMenuItem& item, HMENU menu, UINT id) : FItem(item), FMenu(menu), FId(id) {}
    void Changed(TChange what) override {
        if (what == TChange::Enabled) {
            ::EnableMenuItem(FMenu, FId, MF_BYCOMMAND | (FItem.Enabled() ? MF_ENABLED : MF_GRAYED));
        } else if (what == TChange::Caption && !FItem.IsSeparator()) {
            ::ModifyMenuA(FMenu, FId, MF_BYCOMMAND | MF_STRING, FId, MenuText(FItem).c_str());
        }
    }

private:
    TMenuItem& FItem;
    HMENU FMenu;
    UINT FId;
};

// A form's menu bar, made with the form's window when the form has a menu.
class TMenuBarPeer : public TPeer {
public:
    // Makes the menu and gives it to the form's window.
    TMenuBarPeer(TMainMenu& menu, HWND window);
    ~TMenuBarPeer() override {
        // The menu goes before the window: the window must not destroy it again.
        if (::IsWindow(FWindow)) {
            ::SetMenu(FWindow, nullptr);
        }
    }
    void Changed(TChange) override {}

private:
    static bool FormMessage(TForm& form, UINT message, WPARAM wParam);
    void AddItems(HMENU menu, const std::vector<TMenuItem*>& items);
    // The item with the id, chosen; false when the id is none of this menu's.
    bool Choose(UINT id);
    // The item that has the key as its short cut, chosen; false when none has it.
    bool ShortCut(WPARAM key);

    TMainMenu& FMainMenu;
    HWND FWindow;
    TMenuHandle FMenu;
    TLookup<UINT, TMenuItem*> FItems;
};

TMenuBarPeer::TMenuBarPeer(TMainMenu& menu, HWND window) : FMainMenu(menu), FWindow(window), FMenu(::CreateMenu()) {
    AddItems(FMenu.Get(), menu.Items());
    ::SetMenu(window, FMenu.Get());
    MenuMessage = FormMessage;
}

bool TMenuBarPeer::FormMessage(TForm& form, UINT message, WPARAM wParam) {
    // A menu's peer on this backend is always a menu bar (MakePeer below).
    auto* bar = form.Menu() ? static_cast<TMenuBarPeer*>(form.Menu()->Peer()) : nullptr;
    if (!bar) {
        return false;
    }
    return message == WM_COMMAND ? bar->Choose(LOWORD(wParam)) : bar->ShortCut(wParam);
}

void TMenuBarPeer::AddItems(HMENU menu, const std::vector<TMenuItem*>& items) {
    for (TMenuItem* item : items) {
        if (item->IsSeparator()) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (!item->Items().empty()) {
            HMENU popup = ::CreatePopupMenu();
            // The popup belongs to its parent menu from here on.
            ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), MenuText(*item).c_str());
            AddItems(popup, item->Items());
            continue;
        }
        UINT id = FirstMenuId + MenuIdsUsed++;
        ::AppendMenuA(menu, MF_STRING | (item->Enabled() ? MF_ENABLED : MF_GRAYED), id, MenuText(*item).c_str());
        FItems.emplace_back(id, item);
        item->SetPeer(std::make_unique<TMenuPeer>(*item, menu, id));
    }
}

bool TMenuBarPeer::Choose(UINT id) {
    TMenuItem** item = Find(FItems, id);
    if (item && (*item)->Enabled()) {
        (*item)->Click();
    }
    return item != nullptr;
}

bool TMenuBarPeer::ShortCut(WPARAM wParam) {
    TShortCut key{static_cast<int>(wParam), ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0,
                  ::GetKeyState(VK_MENU) < 0};
    TMenuItem* item = FMainMenu.FindShortCut(key);
    if (!item || !item->Reachable() || !item->Items().empty()) {
        return false;
    }
    FMainMenu.Form().Application().HandleEvent([item] { item->Click(); });
    return true;
}

} // namespace

} // namespace win32

std::unique_ptr<TPeer> MakePeer(TMainMenu& menu) {
    return std::make_unique<win32::TMenuBarPeer>(menu, win32::HandleOf(menu.Form()));
}

} // namespace tessary
