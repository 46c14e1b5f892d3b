// The part of WebView2's COM interface that the live wallpaper host calls, declared by hand from the public interface
// definitions (no SDK header is available to this build). A COM interface is a table of function slots: every method
// up to the last one we call is declared in its published order. Methods we never call keep their slot through a
// placeholder of the same name that takes a TUnusedSlot, which nothing can call by mistake. The host and the maker's
// preview share these declarations. tests/live/WebView2AbiTest.cpp checks each slot, parameter count and IID against
// a table transcribed from the published header.
#pragma once

#include "live/ComBase.h"

#include <cstdint>

namespace tessary::wv2 {

// Holds a slot that we never call.
struct TUnusedSlot {
    // A call to a placeholder needs a value of this type, and declaring a variable of it fails to
    // compile.
    TUnusedSlot() = delete;
};
// A virtual function takes one table entry whatever its parameters, so the false signature does
// not shift the slots after it. Names must stay distinct along an inheritance chain: repeating a
// base's placeholder would override its slot instead of adding one.
#define TESSARY_WV2_SLOT(name) virtual HRESULT STDMETHODCALLTYPE name(TUnusedSlot) = 0

// Identifies one event registration: the add_ method fills it in and the matching remove_ method
// takes it back by value.
struct EventRegistrationToken {
    std::int64_t value;
};

// COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND
enum HostResourceAccessKind : std::int32_t { AccessDeny = 0, AccessAllow = 1, AccessDenyCors = 2 };

// COREWEBVIEW2_COLOR
struct Color {
    // The order is part of the binary layout, with alpha in the first byte. Opaque black is {255,
    // 0, 0, 0}; a 0xAARRGGBB integer cannot be reinterpreted as this, because little-endian memory
    // puts its alpha last.
    std::uint8_t A, R, G, B;
};

// COREWEBVIEW2_PROCESS_FAILED_KIND
enum ProcessFailedKind : std::int32_t {
    // The runtime writes these numbers through get_ProcessFailedKind, so they must not be
    // renumbered. The fixed 32-bit type can also hold values not listed here, so a switch needs a
    // default. After this first kind the view is closed and has to be created again; Reload is no
    // cure for it.
    BrowserProcessExited = 0,
    // The browser process is still alive here, so Reload can bring the page back in the same view.
    RenderProcessExited = 1,
    RenderProcessUnresponsive = 2,
    FrameRenderProcessExited = 3,
    UtilityProcessExited = 4,
    SandboxHelperProcessExited = 5,
    GpuProcessExited = 6,
    PpapiPluginProcessExited = 7,
    PpapiBrokerProcessExited = 8,
    UnknownProcessExited = 9,
};

// Declared ahead because the handlers below take pointers to interfaces that are defined after
// them.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;

// {4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}
inline constexpr IID IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// First link of the start-up chain: this handler receives the environment, the environment creates
// a controller, and the controller hands out the ICoreWebView2. The host implements the handler
// interfaces and the runtime calls them, so their signatures must match as exactly as those of the
// methods we call.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    // Check errorCode before using environment. The pointer is borrowed for the duration of the
    // call, so keeping it takes an AddRef.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* environment) = 0;
};

// {6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}
inline constexpr IID IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    // The controller is borrowed in the same way: without a reference of our own it may be gone
    // once Invoke returns.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* controller) = 0;
};

// {B99369F3-9B11-47B5-BC6F-8E7895FCEA17}
inline constexpr IID IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler = {
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    // The id names the registered script for a later removal, and that method is only a
    // placeholder below.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};

// {00F206A7-9D17-4605-91F6-4E8E4DE192E3}
inline constexpr IID IID_ICoreWebView2TrySuspendCompletedHandler = {
    0x00f206a7, 0x9d17, 0x4605, {0x91, 0xf6, 0x4e, 0x8e, 0x4d, 0xe1, 0x92, 0xe3}};
struct ICoreWebView2TrySuspendCompletedHandler : IUnknown {
    // Two results to check: errorCode tells whether the request worked, isSuccessful whether the
    // page was really suspended.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, BOOL isSuccessful) = 0;
};

// {8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}
inline constexpr IID IID_ICoreWebView2ProcessFailedEventArgs = {
    0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) = 0;
};

// {79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}
inline constexpr IID IID_ICoreWebView2ProcessFailedEventHandler = {
    0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    // One handler serves all failure kinds, so an implementation has to ask args which process
    // failed before it chooses a recovery.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// {2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}: implemented by the host, read by the runtime.
inline constexpr IID IID_ICoreWebView2EnvironmentOptions = {
    0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
// The calls run the other way here, from the runtime into our object. It may call any of these
// slots, so none can be a placeholder.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    // Strings handed out are allocated with CoTaskMemAlloc; the caller frees them.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    // The string still belongs to the caller, so an implementation that keeps it must copy it.
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    // BOOL is a 4-byte integer; writing a one-byte bool through this pointer would leave three
    // bytes unset.
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// {B96D755E-0319-4E92-A296-23436F46A1FC}
inline constexpr IID IID_ICoreWebView2Environment = {
    0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// The list can stop after one method because nothing here derives from this interface, and a call
// depends only on the slots before it.
struct ICoreWebView2Environment : IUnknown {
    // Asynchronous: a successful return means only that creation has started. The controller
    // arrives in the handler through the calling thread's message loop, so blocking that thread
    // while waiting would deadlock.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
};

// {4D00C0D1-9434-4EB6-8078-8697A560334F}
inline constexpr IID IID_ICoreWebView2Controller = {
    0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// IUnknown fills slots 0 to 2, so get_IsVisible is slot 3. The 16 placeholders fill 7 to 22, which
// puts NotifyParentWindowPositionChanged at 23 and get_CoreWebView2 at 25. Removing one
// placeholder would make each later call land on the wrong function.
struct ICoreWebView2Controller : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
    // Also matters for suspending: TrySuspend fails while the controller is visible.
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is in the parent window's client coordinates and does not follow the parent's
    // size, so it has to be set again after a resize.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    TESSARY_WV2_SLOT(get_ZoomFactor);
    TESSARY_WV2_SLOT(put_ZoomFactor);
    TESSARY_WV2_SLOT(add_ZoomFactorChanged);
    TESSARY_WV2_SLOT(remove_ZoomFactorChanged);
    TESSARY_WV2_SLOT(SetBoundsAndZoomFactor);
    TESSARY_WV2_SLOT(MoveFocus);
    TESSARY_WV2_SLOT(add_MoveFocusRequested);
    TESSARY_WV2_SLOT(remove_MoveFocusRequested);
    TESSARY_WV2_SLOT(add_GotFocus);
    TESSARY_WV2_SLOT(remove_GotFocus);
    TESSARY_WV2_SLOT(add_LostFocus);
    TESSARY_WV2_SLOT(remove_LostFocus);
    TESSARY_WV2_SLOT(add_AcceleratorKeyPressed);
    TESSARY_WV2_SLOT(remove_AcceleratorKeyPressed);
    TESSARY_WV2_SLOT(get_ParentWindow);
    TESSARY_WV2_SLOT(put_ParentWindow);
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Shuts the view down; releasing our pointers is a separate step. Calls on the view after this
    // fail.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // The pointer comes back with a reference that the caller must release.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

// {C979903E-D4CA-4228-92EB-47EE3FA96EAB}
inline constexpr IID IID_ICoreWebView2Controller2 = {
    0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
// Continues the base's table, so its first method is slot 26. Reach it with QueryInterface, not a
// cast, since a runtime that lacks the interface can then refuse.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
    TESSARY_WV2_SLOT(get_DefaultBackgroundColor);
    // Shown where the page paints nothing and while it loads; alpha 0 (transparent) or 255 only.
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color value) = 0;
};

// {76ECEACB-0462-4D94-AC83-423A6793775E}
inline constexpr IID IID_ICoreWebView2 = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
// Listed past Reload, the last method we call, because ICoreWebView2_2 and ICoreWebView2_3
// continue this table. It ends at slot 60, and leaving out the trailing placeholders would move
// all of their methods.
struct ICoreWebView2 : IUnknown {
    TESSARY_WV2_SLOT(get_Settings);
    TESSARY_WV2_SLOT(get_Source);
    // Returns before the page has loaded. Scripts and folder mappings that the first page relies
    // on must be set up earlier.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    TESSARY_WV2_SLOT(NavigateToString);
    TESSARY_WV2_SLOT(add_NavigationStarting);
    TESSARY_WV2_SLOT(remove_NavigationStarting);
    TESSARY_WV2_SLOT(add_ContentLoading);
    TESSARY_WV2_SLOT(remove_ContentLoading);
    TESSARY_WV2_SLOT(add_SourceChanged);
    TESSARY_WV2_SLOT(remove_SourceChanged);
    TESSARY_WV2_SLOT(add_HistoryChanged);
    TESSARY_WV2_SLOT(remove_HistoryChanged);
    TESSARY_WV2_SLOT(add_NavigationCompleted);
    TESSARY_WV2_SLOT(remove_NavigationCompleted);
    TESSARY_WV2_SLOT(add_FrameNavigationStarting);
    TESSARY_WV2_SLOT(remove_FrameNavigationStarting);
    TESSARY_WV2_SLOT(add_FrameNavigationCompleted);
    TESSARY_WV2_SLOT(remove_FrameNavigationCompleted);
    TESSARY_WV2_SLOT(add_ScriptDialogOpening);
    TESSARY_WV2_SLOT(remove_ScriptDialogOpening);
    TESSARY_WV2_SLOT(add_PermissionRequested);
    TESSARY_WV2_SLOT(remove_PermissionRequested);
    // Keep the token, since it is the only way to remove this handler again.
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
    // Applies to documents created after the registration, not to the one already shown.
    // Registration is asynchronous too, so wait for the handler before navigating if the first
    // page needs the script.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
    TESSARY_WV2_SLOT(RemoveScriptToExecuteOnDocumentCreated);
    TESSARY_WV2_SLOT(ExecuteScript);
    TESSARY_WV2_SLOT(CapturePreview);
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    TESSARY_WV2_SLOT(PostWebMessageAsJson);
    TESSARY_WV2_SLOT(PostWebMessageAsString);
    TESSARY_WV2_SLOT(add_WebMessageReceived);
    TESSARY_WV2_SLOT(remove_WebMessageReceived);
    TESSARY_WV2_SLOT(CallDevToolsProtocolMethod);
    TESSARY_WV2_SLOT(get_BrowserProcessId);
    TESSARY_WV2_SLOT(get_CanGoBack);
    TESSARY_WV2_SLOT(get_CanGoForward);
    TESSARY_WV2_SLOT(GoBack);
    TESSARY_WV2_SLOT(GoForward);
    TESSARY_WV2_SLOT(GetDevToolsProtocolEventReceiver);
    TESSARY_WV2_SLOT(Stop);
    TESSARY_WV2_SLOT(add_NewWindowRequested);
    TESSARY_WV2_SLOT(remove_NewWindowRequested);
    TESSARY_WV2_SLOT(add_DocumentTitleChanged);
    TESSARY_WV2_SLOT(remove_DocumentTitleChanged);
    TESSARY_WV2_SLOT(get_DocumentTitle);
    TESSARY_WV2_SLOT(AddHostObjectToScript);
    TESSARY_WV2_SLOT(RemoveHostObjectFromScript);
    TESSARY_WV2_SLOT(OpenDevToolsWindow);
    TESSARY_WV2_SLOT(add_ContainsFullScreenElementChanged);
    TESSARY_WV2_SLOT(remove_ContainsFullScreenElementChanged);
    TESSARY_WV2_SLOT(get_ContainsFullScreenElement);
    TESSARY_WV2_SLOT(add_WebResourceRequested);
    TESSARY_WV2_SLOT(remove_WebResourceRequested);
    TESSARY_WV2_SLOT(AddWebResourceRequestedFilter);
    TESSARY_WV2_SLOT(RemoveWebResourceRequestedFilter);
    TESSARY_WV2_SLOT(add_WindowCloseRequested);
    TESSARY_WV2_SLOT(remove_WindowCloseRequested);
};

// {9E8F0CF8-E670-4B5E-B2BC-73E061E3184C}
inline constexpr IID IID_ICoreWebView2_2 = {
    0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
// Nothing here is called. The seven placeholders take slots 61 to 67 so that TrySuspend lands on
// slot 68.
struct ICoreWebView2_2 : ICoreWebView2 {
    TESSARY_WV2_SLOT(add_WebResourceResponseReceived);
    TESSARY_WV2_SLOT(remove_WebResourceResponseReceived);
    TESSARY_WV2_SLOT(NavigateWithWebResourceRequest);
    TESSARY_WV2_SLOT(add_DOMContentLoaded);
    TESSARY_WV2_SLOT(remove_DOMContentLoaded);
    TESSARY_WV2_SLOT(get_CookieManager);
    TESSARY_WV2_SLOT(get_Environment);
};

// {A0D6DF20-3B92-416D-AA0C-437A9C727857}
inline constexpr IID IID_ICoreWebView2_3 = {
    0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
struct ICoreWebView2_3 : ICoreWebView2_2 {
    // Hide the controller first with put_IsVisible(FALSE). The answer comes later through the
    // handler, and the runtime may decline to suspend.
    virtual HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;
    // Showing the controller again also resumes a suspended page.
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) = 0;
    // Lets pages load files from a local folder under a made-up host name; accessKind decides
    // whether other origins may use them.
    virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                                                        HostResourceAccessKind accessKind) = 0;
};

#undef TESSARY_WV2_SLOT

// The runtime DLL's own entry point, which the SDK's loader calls after finding the runtime:
// CreateWebViewEnvironmentWithOptionsInternal(checkRunningInstance, runtimeType, userDataFolder, options, handler).
inline constexpr const char* RuntimeEntryPoint = "CreateWebViewEnvironmentWithOptionsInternal";
// The value for runtimeType in the call below.
inline constexpr std::int32_t RuntimeTypeInstalled = 0;
// The address looked up in the DLL must be cast to exactly this type. In a 32-bit build a
// different calling convention or parameter count would corrupt the stack. options is a plain
// IUnknown, which the runtime queries for ICoreWebView2EnvironmentOptions. The return value covers
// only the start of the work; the environment itself goes to handler.
typedef HRESULT(STDMETHODCALLTYPE* CreateEnvironmentInternalFn)(
    BOOL checkRunningInstance, std::int32_t runtimeType, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

} // namespace tessary::wv2
