// The hand-written WebView2 declarations against the published method order of each interface: one row per method,
// slot numbers counted from the interface definitions (IUnknown holds slots 0-2). A missing, extra or swapped method
// moves the slots after it.
#include "live/WebView2Abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

using namespace tessary::wv2;

namespace {

// The slot of a virtual method, read from its member-function pointer: under the Itanium C++ ABI (g++ and clang, on
// Linux and on mingw alike) a pointer to a virtual method holds 1 + the byte offset of its slot.
template <typename C, typename F> long SlotOf(F C::*method) {
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } repr;
    static_assert(sizeof(method) == sizeof(repr));
    std::memcpy(&repr, &method, sizeof repr);
    if ((repr.ptr & 1) == 0) {
        return -1;
    }
    return static_cast<long>((repr.ptr - 1) / sizeof(void*));
}

struct TSlotRow {
    const char* Interface;
    const char* Method;
    long Published;
    long Declared;
};

#define ROW(iface, method, slot)                                                                                       \
    {                                                                                                                  \
#iface, #method, slot, SlotOf(&iface::method)                                                                  \
    }

const TSlotRow SlotRows[] = {
    ROW(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
    ROW(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
    ROW(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3),
    ROW(ICoreWebView2TrySuspendCompletedHandler, Invoke, 3),

    ROW(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),

    ROW(ICoreWebView2Controller, get_IsVisible, 3),
    ROW(ICoreWebView2Controller, put_IsVisible, 4),
    ROW(ICoreWebView2Controller, get_Bounds, 5),
    ROW(ICoreWebView2Controller, put_Bounds, 6),
    ROW(ICoreWebView2Controller, get_ZoomFactor, 7),
    ROW(ICoreWebView2Controller, put_ZoomFactor, 8),
    ROW(ICoreWebView2Controller, add_ZoomFactorChanged, 9),
    ROW(ICoreWebView2Controller, remove_ZoomFactorChanged, 10),
    ROW(ICoreWebView2Controller, SetBoundsAndZoomFactor, 11),
    ROW(ICoreWebView2Controller, MoveFocus, 12),
    ROW(ICoreWebView2Controller, add_MoveFocusRequested, 13),
    ROW(ICoreWebView2Controller, remove_MoveFocusRequested, 14),
    ROW(ICoreWebView2Controller, add_GotFocus, 15),
    ROW(ICoreWebView2Controller, remove_GotFocus, 16),
    ROW(ICoreWebView2Controller, add_LostFocus, 17),
    ROW(ICoreWebView2Controller, remove_LostFocus, 18),
    ROW(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19),
    ROW(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20),
    ROW(ICoreWebView2Controller, get_ParentWindow, 21),
    ROW(ICoreWebView2Controller, put_ParentWindow, 22),
    ROW(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
    ROW(ICoreWebView2Controller, Close, 24),
    ROW(ICoreWebView2Controller, get_CoreWebView2, 25),

    ROW(ICoreWebView2, get_Settings, 3),
    ROW(ICoreWebView2, get_Source, 4),
    ROW(ICoreWebView2, Navigate, 5),
    ROW(ICoreWebView2, NavigateToString, 6),
    ROW(ICoreWebView2, add_NavigationStarting, 7),
    ROW(ICoreWebView2, remove_NavigationStarting, 8),
    ROW(ICoreWebView2, add_ContentLoading, 9),
    ROW(ICoreWebView2, remove_ContentLoading, 10),
    ROW(ICoreWebView2, add_SourceChanged, 11),
    ROW(ICoreWebView2, remove_SourceChanged, 12),
    ROW(ICoreWebView2, add_HistoryChanged, 13),
    ROW(ICoreWebView2, remove_HistoryChanged, 14),
    ROW(ICoreWebView2, add_NavigationCompleted, 15),
    ROW(ICoreWebView2, remove_NavigationCompleted, 16),
    ROW(ICoreWebView2, add_FrameNavigationStarting, 17),
    ROW(ICoreWebView2, remove_FrameNavigationStarting, 18),
    ROW(ICoreWebView2, add_FrameNavigationCompleted, 19),
    ROW(ICoreWebView2, remove_FrameNavigationCompleted, 20),
    ROW(ICoreWebView2, add_ScriptDialogOpening, 21),
    ROW(ICoreWebView2, remove_ScriptDialogOpening, 22),
    ROW(ICoreWebView2, add_PermissionRequested, 23),
    ROW(ICoreWebView2, remove_PermissionRequested, 24),
    ROW(ICoreWebView2, add_ProcessFailed, 25),
    ROW(ICoreWebView2, remove_ProcessFailed, 26),
    ROW(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
    ROW(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated, 28),
    ROW(ICoreWebView2, ExecuteScript, 29),
    ROW(ICoreWebView2, CapturePreview, 30),
    ROW(ICoreWebView2, Reload, 31),
    ROW(ICoreWebView2, PostWebMessageAsJson, 32),
    ROW(ICoreWebView2, PostWebMessageAsString, 33),
    ROW(ICoreWebView2, add_WebMessageReceived, 34),
    ROW(ICoreWebView2, remove_WebMessageReceived, 35),
    ROW(ICoreWebView2, CallDevToolsProtocolMethod, 36),
    ROW(ICoreWebView2, get_BrowserProcessId, 37),
    ROW(ICoreWebView2, get_CanGoBack, 38),
    ROW(ICoreWebView2, get_CanGoForward, 39),
    ROW(ICoreWebView2, GoBack, 40),
    ROW(ICoreWebView2, GoForward, 41),
    ROW(ICoreWebView2, GetDevToolsProtocolEventReceiver, 42),
    ROW(ICoreWebView2, Stop, 43),
    ROW(ICoreWebView2, add_NewWindowRequested, 44),
    ROW(ICoreWebView2, remove_NewWindowRequested, 45),
    ROW(ICoreWebView2, add_DocumentTitleChanged, 46),
    ROW(ICoreWebView2, remove_DocumentTitleChanged, 47),
    ROW(ICoreWebView2, get_DocumentTitle, 48),
    ROW(ICoreWebView2, AddHostObjectToScript, 49),
    ROW(ICoreWebView2, RemoveHostObjectFromScript, 50),
    ROW(ICoreWebView2, OpenDevToolsWindow, 51),
    ROW(ICoreWebView2, add_ContainsFullScreenElementChanged, 52),
    ROW(ICoreWebView2, remove_ContainsFullScreenElementChanged, 53),
    ROW(ICoreWebView2, get_ContainsFullScreenElement, 54),
    ROW(ICoreWebView2, add_WebResourceRequested, 55),
    ROW(ICoreWebView2, remove_WebResourceRequested, 56),
    ROW(ICoreWebView2, AddWebResourceRequestedFilter, 57),
    ROW(ICoreWebView2, RemoveWebResourceRequestedFilter, 58),
    ROW(ICoreWebView2, add_WindowCloseRequested, 59),
    ROW(ICoreWebView2, remove_WindowCloseRequested, 60),

    ROW(ICoreWebView2_2, add_WebResourceResponseReceived, 61),
    ROW(ICoreWebView2_2, remove_WebResourceResponseReceived, 62),
    ROW(ICoreWebView2_2, NavigateWithWebResourceRequest, 63),
    ROW(ICoreWebView2_2, add_DOMContentLoaded, 64),
    ROW(ICoreWebView2_2, remove_DOMContentLoaded, 65),
    ROW(ICoreWebView2_2, get_CookieManager, 66),
    ROW(ICoreWebView2_2, get_Environment, 67),

    ROW(ICoreWebView2_3, TrySuspend, 68),
    ROW(ICoreWebView2_3, Resume, 69),
    ROW(ICoreWebView2_3, get_IsSuspended, 70),
    ROW(ICoreWebView2_3, SetVirtualHostNameToFolderMapping, 71),
};

TEST(WebView2Abi, EverySlotIsWhereThePublishedOrderPutsIt) {
    for (const TSlotRow& row : SlotRows) {
        EXPECT_EQ(row.Declared, row.Published) << row.Interface << "::" << row.Method;
    }
}

// The rows themselves: each interface's slots run on from IUnknown's without a gap, so no method was left out of the
// table (and so out of the check).
TEST(WebView2Abi, TheTableCoversEverySlotOnce) {
    std::map<std::string, long> next;
    for (const TSlotRow& row : SlotRows) {
        std::string name = row.Interface;
        long expected = next.count(name) ? next[name] : 3;
        if (name == "ICoreWebView2_2" && !next.count(name)) {
            expected = next["ICoreWebView2"];
        }
        if (name == "ICoreWebView2_3" && !next.count(name)) {
            expected = next["ICoreWebView2_2"];
        }
        EXPECT_EQ(row.Published, expected) << row.Interface << "::" << row.Method;
        next[name] = row.Published + 1;
    }
}

// The slots we call through a derived interface are the same slots as in the base, as COM's single inheritance needs.
TEST(WebView2Abi, DerivedInterfacesKeepTheBaseSlots) {
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::Navigate), 5);
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::AddScriptToExecuteOnDocumentCreated), 27);
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::QueryInterface), 0);
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::Release), 2);
}

} // namespace
