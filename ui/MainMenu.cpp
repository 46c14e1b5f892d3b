// The menu bar and its items: a file of their own, so that only a program whose form has a menu links them and its
// backend's menu code.
#include "ui/Forms.h"

#include <cctype>
#include <string>
#include <vector>

namespace tessary {

// The menu lists the item by bare pointer in creation order, and the searches below go through the
// items in that order.
TMenuItem::TMenuItem(TMainMenu& menu) : TComponent(&menu.Form()) {
    menu.FItems.push_back(this);
}

TMenuItem::TMenuItem(TMenuItem& parent) : TComponent(&parent.Form()), FParent(&parent) {
    parent.FItems.push_back(this);
}

void TMenuItem::SetCaption(const std::string& caption) {
    FCaption = caption;
    Changed(TChange::Caption);
}

void TMenuItem::SetEnabled(bool enabled) {
    FEnabled = enabled;
    Changed(TChange::Enabled);
}

void TMenuItem::SetShortCut(const TShortCut& shortCut) {
    FShortCut = shortCut;
    // A new shortcut is announced as a caption change, so whatever handles TChange::Caption must
    // take in the shortcut too.
    Changed(TChange::Caption);
}

// Walks from the item up to its top-level menu; one disabled item on the way makes it unreachable.
// Whether the form is showing is left to the caller.
bool TMenuItem::Reachable() const {
    for (const TMenuItem* up = this; up; up = up->Parent()) {
        if (!up->Enabled()) {
            return false;
        }
    }
    return true;
}

namespace {

// Searches one level only, and the first match wins even when it is disabled. The cast to unsigned
// char is needed because toupper is undefined for negative values.
TMenuItem* FindByAccessKey(const std::vector<TMenuItem*>& items, char key) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    for (TMenuItem* item : items) {
        if (wanted != '\0' && !item->IsSeparator() && AccessKey(item->Caption()) == wanted) {
            return item;
        }
    }
    return nullptr;
}

// Depth first, with an item tested before its subitems. Disabled items are found too, so the
// caller has to check Reachable before clicking.
TMenuItem* FindByShortCut(const std::vector<TMenuItem*>& items, const TShortCut& shortCut) {
    for (TMenuItem* item : items) {
        if (item->ShortCut() == shortCut) {
            return item;
        }
        if (TMenuItem* found = FindByShortCut(item->Items(), shortCut)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

TMenuItem* TMenuItem::FindAccessKey(char key) const {
    return FindByAccessKey(FItems, key);
}

std::string ShortCutText(const TShortCut& shortCut) {
    std::string text;
    text += shortCut.Ctrl ? "Ctrl+" : "";
    text += shortCut.Shift ? "Shift+" : "";
    text += shortCut.Alt ? "Alt+" : "";
    // F1 to F24 are numbered from KeyF1: with Ctrl and KeyF1 + 4 the text is "Ctrl+F5".
    if (shortCut.Key >= KeyF1 && shortCut.Key < KeyF1 + 24) {
        text += 'F';
        text += std::to_string(shortCut.Key - KeyF1 + 1);
    } else if ((shortCut.Key >= 'A' && shortCut.Key <= 'Z') || (shortCut.Key >= '0' && shortCut.Key <= '9')) {
        text += static_cast<char>(shortCut.Key);
    } else {
        text += "Key ";
        text += std::to_string(shortCut.Key);
    }
    return text;
}

void TMenuItem::Click() {
    if (OnClick) {
        OnClick();
    }
}

TMainMenu::TMainMenu(TForm& form) : TComponent(&form) {
    form.FMenu = this;
}

std::unique_ptr<TPeer> TMainMenu::NewPeer() {
    return MakePeer(*this);
}

TMenuItem* TMainMenu::FindAccessKey(char key) const {
    return FindByAccessKey(FItems, key);
}

TMenuItem* TMainMenu::FindShortCut(const TShortCut& shortCut) const {
    // An empty shortcut is turned away here, since it would otherwise equal that of the first item
    // without one.
    return shortCut ? FindByShortCut(FItems, shortCut) : nullptr;
}

} // namespace tessary
