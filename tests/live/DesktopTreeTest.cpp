/*
 * FindDesktopPlacement runs here against an in-memory window tree instead of a real desktop. Each
 * test fills the fake with windows, may set a Spawn callback that adds more once Progman is asked,
 * and then checks which parent and lower sibling were chosen. Two layouts are told apart: a
 * WorkerW that is a child of Progman, and a top-level WorkerW behind the window holding the icons.
 * The tests also count the requests sent to Progman, because the answer may depend on windows that
 * exist only after that request.
 */
#include "live/DesktopTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace tessary::live;

namespace {

// A shell's windows: classes, parents and the top-level z-order. Spawn runs when Progman gets the message, as the
// real shell creates its WorkerW only then.
struct TFakeShell : IDesktopWindows {
    struct TWindow {
        std::wstring Class;
        // Zero marks a top-level window, so 0 can't be used as the id of a real one.
        TWindowId Parent;
    };
    std::map<TWindowId, TWindow> Windows;
    std::vector<TWindowId> ZOrder; // top-level, top first
    std::function<void(TFakeShell&)> Spawn;
    int Asked = 0;

    // A new window goes to the bottom of the z-order, so the order of calls in a test is the
    // stacking order unless the test assigns ZOrder itself.
    void TopLevel(TWindowId id, const std::wstring& cls) {
        Windows[id] = {cls, 0};
        ZOrder.push_back(id);
    }
    void Child(TWindowId id, const std::wstring& cls, TWindowId parent) { Windows[id] = {cls, parent}; }

    TWindowId FindTopLevel(std::wstring_view cls) override {
        for (TWindowId id : ZOrder) {
            if (Windows[id].Class == cls) {
                return id;
            }
        }
        return 0;
    }
    TWindowId FindChild(TWindowId parent, std::wstring_view cls) override {
        for (const auto& [id, w] : Windows) {
            // Top-level windows are stored with parent 0, so without the check on parent a query
            // for the children of 0 would return them.
            if (w.Parent == parent && parent && w.Class == cls) {
                return id;
            }
        }
        return 0;
    }
    // The list is a copy: one taken before AskForWorkerW doesn't show the windows that Spawn adds.
    std::vector<TWindowId> TopLevelWindows() override { return ZOrder; }
    bool HasClass(TWindowId window, std::wstring_view cls) override { return Windows[window].Class == cls; }
    void AskForWorkerW(TWindowId progman) override {
        // An id that isn't in the map gets a default entry here and fails this check, so the
        // request must go to the real Progman.
        EXPECT_EQ(Windows[progman].Class, L"Progman");
        ++Asked;
        if (Spawn) {
            Spawn(*this);
        }
    }
};

TEST(DesktopTree, NewTreeProgmanHoldsTheWorkerW) {
    TFakeShell shell;
    shell.TopLevel(10, L"Notepad");
    shell.TopLevel(1, L"Progman");
    shell.Child(2, L"SHELLDLL_DefView", 1);
    shell.Spawn = [](TFakeShell& s) { s.Child(3, L"WorkerW", 1); };
    // A top-level WorkerW of some other use must not turn this into the old tree.
    shell.TopLevel(40, L"WorkerW");
    auto placement = FindDesktopPlacement(shell);
    ASSERT_TRUE(placement);
    // The z-order is 10, 1, 40, so window 40 lies behind the icons just as window 7 does in the
    // old-tree cases. The WorkerW child of Progman is what decides the kind.
    EXPECT_EQ(placement->Kind, TDesktopTreeKind::ProgmanChild);
    EXPECT_EQ(placement->Parent, 1u);
    // The view becomes a sibling of the icons window 2 and goes under it; the WorkerW 3 itself is
    // not returned.
    EXPECT_EQ(placement->Below, 2u);
    EXPECT_EQ(shell.Asked, 1);
}

TEST(DesktopTree, NewTreeWithoutTheIconsWindowPlacesNothing) {
    // With no window to go below, the view would land on top of Progman's children, over the icons.
    TFakeShell shell;
    shell.TopLevel(1, L"Progman");
    shell.Spawn = [](TFakeShell& s) { s.Child(3, L"WorkerW", 1); };
    EXPECT_FALSE(FindDesktopPlacement(shell));
}

TEST(DesktopTree, OldTreeWorkerWBehindTheIcons) {
    struct {
        const char* Name;
        std::function<void(TFakeShell&)> Build;
        TWindowId Expected;
    } cases[] = {
        {"icons moved into a WorkerW, an empty WorkerW behind it",
         [](TFakeShell& s) {
             s.TopLevel(30, L"WorkerW"); // above the icons: not ours
             s.TopLevel(10, L"Notepad");
             s.TopLevel(1, L"Progman");
             s.Spawn = [](TFakeShell& t) {
                 t.TopLevel(5, L"WorkerW");
                 t.TopLevel(6, L"WorkerW");
                 // TopLevel has just appended 5 and 6 behind Progman, so the whole order is
                 // written again. Searching down from 5, which holds the icons, the next WorkerW
                 // is 6.
                 t.ZOrder = {30, 10, 5, 6, 1}; // the new windows sit between the other windows and Progman
                 t.Child(2, L"SHELLDLL_DefView", 5);
             };
         },
         6},
        {"icons left in Progman, the WorkerW behind it",
         [](TFakeShell& s) {
             s.TopLevel(1, L"Progman");
             s.Child(2, L"SHELLDLL_DefView", 1);
             s.TopLevel(10, L"Notepad");
             // Window 7 is appended after Progman and Notepad, so it is found only if the z-order
             // is read after the request.
             s.Spawn = [](TFakeShell& t) { t.TopLevel(7, L"WorkerW"); };
         },
         7},
        {"windows between the icons and the WorkerW are skipped",
         [](TFakeShell& s) {
             // This tree is complete from the start and has no Spawn, yet one request is still
             // expected. From 5 the search passes the taskbar 11 and stops at 6.
             s.TopLevel(5, L"WorkerW");
             s.Child(2, L"SHELLDLL_DefView", 5);
             s.TopLevel(11, L"Shell_TrayWnd");
             s.TopLevel(6, L"WorkerW");
             s.TopLevel(1, L"Progman");
         },
         6},
    };
    for (auto& c : cases) {
        TFakeShell shell;
        c.Build(shell);
        auto placement = FindDesktopPlacement(shell);
        // The assertion ends the whole test on an empty result, so the lines below never
        // dereference one.
        ASSERT_TRUE(placement) << c.Name;
        EXPECT_EQ(placement->Kind, TDesktopTreeKind::WorkerWTopLevel) << c.Name;
        EXPECT_EQ(placement->Parent, c.Expected) << c.Name;
        EXPECT_EQ(placement->Below, 0u) << c.Name;
        EXPECT_EQ(shell.Asked, 1) << c.Name;
    }
}

TEST(DesktopTree, NoPlaceFound) {
    struct {
        const char* Name;
        std::function<void(TFakeShell&)> Build;
        // Without Progman there is nobody to ask, so the first case expects 0; the others expect
        // one request even though nothing comes of it.
        int Asked;
    } cases[] = {
        {"no shell", [](TFakeShell& s) { s.TopLevel(10, L"Notepad"); }, 0},
        {"the shell makes no WorkerW",
         [](TFakeShell& s) {
             s.TopLevel(1, L"Progman");
             s.Child(2, L"SHELLDLL_DefView", 1);
         },
         1},
        {"a WorkerW only above the icons",
         [](TFakeShell& s) {
             // Window 30 comes before Progman in the z-order, and only windows behind the icons
             // count.
             s.TopLevel(30, L"WorkerW");
             s.TopLevel(1, L"Progman");
             s.Child(2, L"SHELLDLL_DefView", 1);
         },
         1},
        {"no icons window at all",
         [](TFakeShell& s) {
             s.TopLevel(1, L"Progman");
             // Window 6 is behind Progman, but with no icons window there is no point to search
             // from.
             s.TopLevel(6, L"WorkerW");
         },
         1},
    };
    for (auto& c : cases) {
        TFakeShell shell;
        c.Build(shell);
        EXPECT_FALSE(FindDesktopPlacement(shell)) << c.Name;
        EXPECT_EQ(shell.Asked, c.Asked) << c.Name;
    }
}

} // namespace
