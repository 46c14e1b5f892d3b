// Our WebView2 declarations (live/WebView2Abi.h) against a table transcribed from the SDK's published header
// (WebView2.h, 1.0.3415-prerelease): each method's slot and, where we declare it for calling, its parameter count,
// and each interface's IID. The table is written from the published listing, not from our header, so a slot we
// moved, a parameter we dropped or a mistyped IID shows up here rather than as a crash on a user's machine.
#include "live/WebView2Abi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace tessary::wv2;

namespace {

// ---- the published listing (slots 0-2 are IUnknown's) ----

struct TPublishedMethod {
    long Slot;
    const char* Name;
    long Parameters;
};
struct TPublishedInterface {
    const char* Name;
    const char* Iid;
    std::vector<TPublishedMethod> Methods;
};

const TPublishedInterface Published[] = {
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
     "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
     "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
     "B99369F3-9B11-47B5-BC6F-8E7895FCEA17",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2TrySuspendCompletedHandler",
     "00F206A7-9D17-4605-91F6-4E8E4DE192E3",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2Environment",
     "B96D755E-0319-4E92-A296-23436F46A1FC",
     {
      {3, "CreateCoreWebView2Controller", 2}, {4, "CreateWebResourceResponse", 5},
      {5, "get_BrowserVersionString", 1}, {6, "add_NewBrowserVersionAvailable", 2},
      {7, "remove_NewBrowserVersionAvailable", 1}}},
    {"ICoreWebView2Controller",
     "4D00C0D1-9434-4EB6-8078-8697A560334F",
     {
      {3, "get_IsVisible", 1}, {4, "put_IsVisible", 1}, {5, "get_Bounds", 1}, {6, "put_Bounds", 1},
      {7, "get_ZoomFactor", 1}, {8, "put_ZoomFactor", 1}, {9, "add_ZoomFactorChanged", 2},
      {10, "remove_ZoomFactorChanged", 1}, {11, "SetBoundsAndZoomFactor", 2}, {12, "MoveFocus", 1},
      {13, "add_MoveFocusRequested", 2}, {14, "remove_MoveFocusRequested", 1}, {15, "add_GotFocus", 2},
      {16, "remove_GotFocus", 1}, {17, "add_LostFocus", 2}, {18, "remove_LostFocus", 1},
      {19, "add_AcceleratorKeyPressed", 2}, {20, "remove_AcceleratorKeyPressed", 1}, {21, "get_ParentWindow", 1},
      {22, "put_ParentWindow", 1}, {23, "NotifyParentWindowPositionChanged", 0}, {24, "Close", 0},
      {25, "get_CoreWebView2", 1}}},
    {"ICoreWebView2_3",
     "A0D6DF20-3B92-416D-AA0C-437A9C727857",
     {
      {3, "get_Settings", 1}, {4, "get_Source", 1}, {5, "Navigate", 1}, {6, "NavigateToString", 1},
      {7, "add_NavigationStarting", 2}, {8, "remove_NavigationStarting", 1}, {9, "add_ContentLoading", 2},
      {10, "remove_ContentLoading", 1}, {11, "add_SourceChanged", 2}, {12, "remove_SourceChanged", 1},
      {13, "add_HistoryChanged", 2}, {14, "remove_HistoryChanged", 1}, {15, "add_NavigationCompleted", 2},
      {16, "remove_NavigationCompleted", 1}, {17, "add_FrameNavigationStarting", 2},
      {18, "remove_FrameNavigationStarting", 1}, {19, "add_FrameNavigationCompleted", 2},
      {20, "remove_FrameNavigationCompleted", 1}, {21, "add_ScriptDialogOpening", 2},
      {22, "remove_ScriptDialogOpening", 1}, {23, "add_PermissionRequested", 2},
      {24, "remove_PermissionRequested", 1}, {25, "add_ProcessFailed", 2}, {26, "remove_ProcessFailed", 1},
      {27, "AddScriptToExecuteOnDocumentCreated", 2}, {28, "RemoveScriptToExecuteOnDocumentCreated", 1},
      {29, "ExecuteScript", 2}, {30, "CapturePreview", 3}, {31, "Reload", 0}, {32, "PostWebMessageAsJson", 1},
      {33, "PostWebMessageAsString", 1}, {34, "add_WebMessageReceived", 2}, {35, "remove_WebMessageReceived", 1},
      {36, "CallDevToolsProtocolMethod", 3}, {37, "get_BrowserProcessId", 1}, {38, "get_CanGoBack", 1},
      {39, "get_CanGoForward", 1}, {40, "GoBack", 0}, {41, "GoForward", 0},
      {42, "GetDevToolsProtocolEventReceiver", 2}, {43, "Stop", 0}, {44, "add_NewWindowRequested", 2},
      {45, "remove_NewWindowRequested", 1}, {46, "add_DocumentTitleChanged", 2},
      {47, "remove_DocumentTitleChanged", 1}, {48, "get_DocumentTitle", 1}, {49, "AddHostObjectToScript", 2},
      {50, "RemoveHostObjectFromScript", 1}, {51, "OpenDevToolsWindow", 0},
      {52, "add_ContainsFullScreenElementChanged", 2}, {53, "remove_ContainsFullScreenElementChanged", 1},
      {54, "get_ContainsFullScreenElement", 1}, {55, "add_WebResourceRequested", 2},
      {56, "remove_WebResourceRequested", 1}, {57, "AddWebResourceRequestedFilter", 2},
      {58, "RemoveWebResourceRequestedFilter", 2}, {59, "add_WindowCloseRequested", 2},
      {60, "remove_WindowCloseRequested", 1}, {61, "add_WebResourceResponseReceived", 2},
      {62, "remove_WebResourceResponseReceived", 1}, {63, "NavigateWithWebResourceRequest", 1},
      {64, "add_DOMContentLoaded", 2}, {65, "remove_DOMContentLoaded", 1}, {66, "get_CookieManager", 1},
      {67, "get_Environment", 1}, {68, "TrySuspend", 1}, {69, "Resume", 0}, {70, "get_IsSuspended", 1},
      {71, "SetVirtualHostNameToFolderMapping", 3}, {72, "ClearVirtualHostNameToFolderMapping", 1}}},
    {"ICoreWebView2EnvironmentOptions",
     "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5",
     {
      {3, "get_AdditionalBrowserArguments", 1}, {4, "put_AdditionalBrowserArguments", 1}, {5, "get_Language", 1},
      {6, "put_Language", 1}, {7, "get_TargetCompatibleBrowserVersion", 1},
      {8, "put_TargetCompatibleBrowserVersion", 1}, {9, "get_AllowSingleSignOnUsingOSPrimaryAccount", 1},
      {10, "put_AllowSingleSignOnUsingOSPrimaryAccount", 1}}},
    {"ICoreWebView2ProcessFailedEventHandler",
     "79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2ProcessFailedEventArgs",
     "8155A9A4-1474-4A86-8CAE-151B0FA6B8CA",
     {
      {3, "get_ProcessFailedKind", 1}}},
    {"ICoreWebView2Controller2",
     "C979903E-D4CA-4228-92EB-47EE3FA96EAB",
     {
      {3, "get_IsVisible", 1}, {4, "put_IsVisible", 1}, {5, "get_Bounds", 1}, {6, "put_Bounds", 1},
      {7, "get_ZoomFactor", 1}, {8, "put_ZoomFactor", 1}, {9, "add_ZoomFactorChanged", 2},
      {10, "remove_ZoomFactorChanged", 1}, {11, "SetBoundsAndZoomFactor", 2}, {12, "MoveFocus", 1},
      {13, "add_MoveFocusRequested", 2}, {14, "remove_MoveFocusRequested", 1}, {15, "add_GotFocus", 2},
      {16, "remove_GotFocus", 1}, {17, "add_LostFocus", 2}, {18, "remove_LostFocus", 1},
      {19, "add_AcceleratorKeyPressed", 2}, {20, "remove_AcceleratorKeyPressed", 1}, {21, "get_ParentWindow", 1},
      {22, "put_ParentWindow", 1}, {23, "NotifyParentWindowPositionChanged", 0}, {24, "Close", 0},
      {25, "get_CoreWebView2", 1}, {26, "get_DefaultBackgroundColor", 1}, {27, "put_DefaultBackgroundColor", 1}}},
    {"ICoreWebView2Settings",
     "E562E4F0-D7FA-43AC-8D71-C05150499F00",
     {
      {3, "get_IsScriptEnabled", 1}, {4, "put_IsScriptEnabled", 1}, {5, "get_IsWebMessageEnabled", 1},
      {6, "put_IsWebMessageEnabled", 1}, {7, "get_AreDefaultScriptDialogsEnabled", 1},
      {8, "put_AreDefaultScriptDialogsEnabled", 1}, {9, "get_IsStatusBarEnabled", 1},
      {10, "put_IsStatusBarEnabled", 1}, {11, "get_AreDevToolsEnabled", 1}, {12, "put_AreDevToolsEnabled", 1},
      {13, "get_AreDefaultContextMenusEnabled", 1}, {14, "put_AreDefaultContextMenusEnabled", 1},
      {15, "get_AreHostObjectsAllowed", 1}, {16, "put_AreHostObjectsAllowed", 1},
      {17, "get_IsZoomControlEnabled", 1}, {18, "put_IsZoomControlEnabled", 1},
      {19, "get_IsBuiltInErrorPageEnabled", 1}, {20, "put_IsBuiltInErrorPageEnabled", 1}}},
    {"ICoreWebView2NewWindowRequestedEventHandler",
     "D4C185FE-C81C-4989-97AF-2D3FA7AB5651",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2NewWindowRequestedEventArgs",
     "34ACB11C-FC37-4418-9132-F9C21D1EAFB9",
     {
      {3, "get_Uri", 1}, {4, "put_NewWindow", 1}, {5, "get_NewWindow", 1}, {6, "put_Handled", 1},
      {7, "get_Handled", 1}, {8, "get_IsUserInitiated", 1}, {9, "GetDeferral", 1}, {10, "get_WindowFeatures", 1}}},
    {"ICoreWebView2NavigationCompletedEventHandler",
     "D33A35BF-1C49-4F98-93AB-006E0533FE1C",
     {
      {3, "Invoke", 2}}},
    {"ICoreWebView2NavigationCompletedEventArgs",
     "30D68B7D-20D9-4752-A9CA-EC8448FBB5C1",
     {
      {3, "get_IsSuccess", 1}, {4, "get_WebErrorStatus", 1}, {5, "get_NavigationId", 1}}},
    {"ICoreWebView2ExecuteScriptCompletedHandler",
     "49511172-CC67-4BCA-9923-137112F4C4CC",
     {
      {3, "Invoke", 2}}},
};

// ---- our declarations ----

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

template <typename F> struct TShape;
template <typename C, typename R, typename... A> struct TShape<R (C::*)(A...)> {
    static constexpr long Parameters = sizeof...(A);
    static constexpr bool Placeholder = (std::is_same_v<A, TUnusedSlot> || ...);
};

struct TDeclaredMethod {
    const char* Interface;
    const char* Name;
    long Slot;
    long Parameters;
    bool Placeholder; // a slot we only hold, never call
};

template <typename F> TDeclaredMethod Declare(const char* interface, const char* name, F method) {
    return {interface, name, SlotOf(method), TShape<F>::Parameters, TShape<F>::Placeholder};
}
#define DECLARED(I, M) Declare(#I, #M, &I::M)
#define CONTROLLER_ROWS(I) \
    DECLARED(I, get_IsVisible), DECLARED(I, put_IsVisible), DECLARED(I, get_Bounds), DECLARED(I, put_Bounds), \
    DECLARED(I, get_ZoomFactor), DECLARED(I, put_ZoomFactor), DECLARED(I, add_ZoomFactorChanged), \
    DECLARED(I, remove_ZoomFactorChanged), DECLARED(I, SetBoundsAndZoomFactor), DECLARED(I, MoveFocus), \
    DECLARED(I, add_MoveFocusRequested), DECLARED(I, remove_MoveFocusRequested), DECLARED(I, add_GotFocus), \
    DECLARED(I, remove_GotFocus), DECLARED(I, add_LostFocus), DECLARED(I, remove_LostFocus), \
    DECLARED(I, add_AcceleratorKeyPressed), DECLARED(I, remove_AcceleratorKeyPressed), \
    DECLARED(I, get_ParentWindow), DECLARED(I, put_ParentWindow), DECLARED(I, NotifyParentWindowPositionChanged), \
    DECLARED(I, Close), DECLARED(I, get_CoreWebView2)

const TDeclaredMethod Declared[] = {
    DECLARED(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke),
    DECLARED(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke),
    DECLARED(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke),
    DECLARED(ICoreWebView2TrySuspendCompletedHandler, Invoke),
    DECLARED(ICoreWebView2ProcessFailedEventHandler, Invoke),
    DECLARED(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind),
    DECLARED(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments),
    DECLARED(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments),
    DECLARED(ICoreWebView2EnvironmentOptions, get_Language), DECLARED(ICoreWebView2EnvironmentOptions, put_Language),
    DECLARED(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion),
    DECLARED(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion),
    DECLARED(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount),
    DECLARED(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount),
    DECLARED(ICoreWebView2Environment, CreateCoreWebView2Controller),
    CONTROLLER_ROWS(ICoreWebView2Controller),
    CONTROLLER_ROWS(ICoreWebView2Controller2),
    DECLARED(ICoreWebView2Controller2, get_DefaultBackgroundColor),
    DECLARED(ICoreWebView2Controller2, put_DefaultBackgroundColor),
    // ICoreWebView2 and ICoreWebView2_2 through the interface we query, whose listing holds their methods too.
    DECLARED(ICoreWebView2_3, get_Settings), DECLARED(ICoreWebView2_3, get_Source),
    DECLARED(ICoreWebView2_3, Navigate), DECLARED(ICoreWebView2_3, NavigateToString),
    DECLARED(ICoreWebView2_3, add_NavigationStarting), DECLARED(ICoreWebView2_3, remove_NavigationStarting),
    DECLARED(ICoreWebView2_3, add_ContentLoading), DECLARED(ICoreWebView2_3, remove_ContentLoading),
    DECLARED(ICoreWebView2_3, add_SourceChanged), DECLARED(ICoreWebView2_3, remove_SourceChanged),
    DECLARED(ICoreWebView2_3, add_HistoryChanged), DECLARED(ICoreWebView2_3, remove_HistoryChanged),
    DECLARED(ICoreWebView2_3, add_NavigationCompleted), DECLARED(ICoreWebView2_3, remove_NavigationCompleted),
    DECLARED(ICoreWebView2_3, add_FrameNavigationStarting),
    DECLARED(ICoreWebView2_3, remove_FrameNavigationStarting),
    DECLARED(ICoreWebView2_3, add_FrameNavigationCompleted),
    DECLARED(ICoreWebView2_3, remove_FrameNavigationCompleted), DECLARED(ICoreWebView2_3, add_ScriptDialogOpening),
    DECLARED(ICoreWebView2_3, remove_ScriptDialogOpening), DECLARED(ICoreWebView2_3, add_PermissionRequested),
    DECLARED(ICoreWebView2_3, remove_PermissionRequested), DECLARED(ICoreWebView2_3, add_ProcessFailed),
    DECLARED(ICoreWebView2_3, remove_ProcessFailed), DECLARED(ICoreWebView2_3, AddScriptToExecuteOnDocumentCreated),
    DECLARED(ICoreWebView2_3, RemoveScriptToExecuteOnDocumentCreated), DECLARED(ICoreWebView2_3, ExecuteScript),
    DECLARED(ICoreWebView2_3, CapturePreview), DECLARED(ICoreWebView2_3, Reload),
    DECLARED(ICoreWebView2_3, PostWebMessageAsJson), DECLARED(ICoreWebView2_3, PostWebMessageAsString),
    DECLARED(ICoreWebView2_3, add_WebMessageReceived), DECLARED(ICoreWebView2_3, remove_WebMessageReceived),
    DECLARED(ICoreWebView2_3, CallDevToolsProtocolMethod), DECLARED(ICoreWebView2_3, get_BrowserProcessId),
    DECLARED(ICoreWebView2_3, get_CanGoBack), DECLARED(ICoreWebView2_3, get_CanGoForward),
    DECLARED(ICoreWebView2_3, GoBack), DECLARED(ICoreWebView2_3, GoForward),
    DECLARED(ICoreWebView2_3, GetDevToolsProtocolEventReceiver), DECLARED(ICoreWebView2_3, Stop),
    DECLARED(ICoreWebView2_3, add_NewWindowRequested), DECLARED(ICoreWebView2_3, remove_NewWindowRequested),
    DECLARED(ICoreWebView2_3, add_DocumentTitleChanged), DECLARED(ICoreWebView2_3, remove_DocumentTitleChanged),
    DECLARED(ICoreWebView2_3, get_DocumentTitle), DECLARED(ICoreWebView2_3, AddHostObjectToScript),
    DECLARED(ICoreWebView2_3, RemoveHostObjectFromScript), DECLARED(ICoreWebView2_3, OpenDevToolsWindow),
    DECLARED(ICoreWebView2_3, add_ContainsFullScreenElementChanged),
    DECLARED(ICoreWebView2_3, remove_ContainsFullScreenElementChanged),
    DECLARED(ICoreWebView2_3, get_ContainsFullScreenElement), DECLARED(ICoreWebView2_3, add_WebResourceRequested),
    DECLARED(ICoreWebView2_3, remove_WebResourceRequested), DECLARED(ICoreWebView2_3, AddWebResourceRequestedFilter),
    DECLARED(ICoreWebView2_3, RemoveWebResourceRequestedFilter), DECLARED(ICoreWebView2_3, add_WindowCloseRequested),
    DECLARED(ICoreWebView2_3, remove_WindowCloseRequested),
    DECLARED(ICoreWebView2_3, add_WebResourceResponseReceived),
    DECLARED(ICoreWebView2_3, remove_WebResourceResponseReceived),
    DECLARED(ICoreWebView2_3, NavigateWithWebResourceRequest), DECLARED(ICoreWebView2_3, add_DOMContentLoaded),
    DECLARED(ICoreWebView2_3, remove_DOMContentLoaded), DECLARED(ICoreWebView2_3, get_CookieManager),
    DECLARED(ICoreWebView2_3, get_Environment), DECLARED(ICoreWebView2_3, TrySuspend),
    DECLARED(ICoreWebView2_3, Resume), DECLARED(ICoreWebView2_3, get_IsSuspended),
    DECLARED(ICoreWebView2_3, SetVirtualHostNameToFolderMapping),
};

#undef CONTROLLER_ROWS
#undef DECLARED

const TPublishedInterface* PublishedInterface(const std::string& name) {
    for (const auto& i : Published) {
        if (name == i.Name) {
            return &i;
        }
    }
    return nullptr;
}

std::string IidText(const IID& iid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1], iid.Data4[2],
                  iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
    return text;
}

} // namespace

TEST(WebView2Abi, EveryDeclaredMethodSitsInItsPublishedSlotWithItsPublishedParameters) {
    for (const TDeclaredMethod& d : Declared) {
        SCOPED_TRACE(std::string(d.Interface) + "::" + d.Name);
        const TPublishedInterface* published = PublishedInterface(d.Interface);
        ASSERT_NE(published, nullptr) << "not in the published listing";
        const TPublishedMethod* method = nullptr;
        for (const auto& m : published->Methods) {
            if (d.Name == std::string(m.Name)) {
                method = &m;
            }
        }
        ASSERT_NE(method, nullptr) << "no such method";
        EXPECT_EQ(d.Slot, method->Slot);
        if (!d.Placeholder) {
            EXPECT_EQ(d.Parameters, method->Parameters);
        }
    }
}

// Each interface is declared without a gap from slot 3 to the last slot we need, so no method was left out of the
// table (and so out of the check above).
TEST(WebView2Abi, EachInterfaceIsDeclaredWithoutAGap) {
    std::map<std::string, std::vector<long>> slots;
    for (const TDeclaredMethod& d : Declared) {
        slots[d.Interface].push_back(d.Slot);
    }
    for (auto& [name, list] : slots) {
        std::sort(list.begin(), list.end());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i], static_cast<long>(i) + 3) << name;
        }
    }
}

TEST(WebView2Abi, EveryIidIsThePublishedOne) {
    const struct {
        const char* Name;
        const IID& Iid;
    } iids[] = {
        {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
         IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler},
        {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
         IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler},
        {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler",
         IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler},
        {"ICoreWebView2TrySuspendCompletedHandler", IID_ICoreWebView2TrySuspendCompletedHandler},
        {"ICoreWebView2ProcessFailedEventHandler", IID_ICoreWebView2ProcessFailedEventHandler},
        {"ICoreWebView2ProcessFailedEventArgs", IID_ICoreWebView2ProcessFailedEventArgs},
        {"ICoreWebView2EnvironmentOptions", IID_ICoreWebView2EnvironmentOptions},
        {"ICoreWebView2Environment", IID_ICoreWebView2Environment},
        {"ICoreWebView2Controller", IID_ICoreWebView2Controller},
        {"ICoreWebView2Controller2", IID_ICoreWebView2Controller2},
        {"ICoreWebView2_3", IID_ICoreWebView2_3},
    };
    for (const auto& i : iids) {
        const TPublishedInterface* published = PublishedInterface(i.Name);
        ASSERT_NE(published, nullptr) << i.Name;
        EXPECT_EQ(IidText(i.Iid), published->Iid) << i.Name;
    }
}

// The slots we call through a derived interface are the same slots as in the base, as COM's single inheritance needs.
TEST(WebView2Abi, DerivedInterfacesKeepTheBaseSlots) {
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::QueryInterface), 0);
    EXPECT_EQ(SlotOf(&ICoreWebView2_3::Release), 2);
    EXPECT_EQ(SlotOf(&ICoreWebView2Controller2::Close), 24);
}
