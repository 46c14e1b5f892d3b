// Hosts the Shockwave Flash ActiveX control in a window: a minimal in-place OLE container of our own.
#include "maker/preview/FlashPlayer.h"

#include "core/ClassIds.h"
#include "core/Exceptions.h"
#include "core/GuidWin32.h"
#include "core/HandlesWin32.h"

#include <ocidl.h>
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <string>

namespace tessary {

namespace {
// These two properties are put by fixed id; the start-up properties and SetVariable look their ids
// up by name first.
constexpr DISPID DISPID_Movie = 102;
constexpr DISPID DISPID_BackgroundColor = 123;

// Converts from the system's ANSI code page in two calls, one to count and one to write. Empty
// text returns early because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // The count has no terminator, since the length was passed explicitly: plain "abc" gives 3. A
    // failed count gives an empty string, and the second call, told the buffer holds 0, writes
    // nothing.
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

[[noreturn]] void Fail(HRESULT hr) {
    throw EOSError(SysErrorMessage(static_cast<DWORD>(hr)));
}
// Only failure codes throw; success codes other than S_OK, such as S_FALSE, pass.
void Check(HRESULT hr) {
    if (FAILED(hr)) {
        Fail(hr);
    }
}

// A VARIANT that clears itself.
struct TVariant : VARIANT {
    // VariantInit marks the value as empty, so the destructor can clear it even when nothing was
    // ever stored.
    TVariant() { ::VariantInit(this); }
    ~TVariant() { ::VariantClear(this); }
    // A copy would share the BSTR pointer, and both destructors would free it.
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;
    // Overwrites without clearing, as Text does, so the variant must not already own anything. An
    // integer owns nothing either, which is why callers may pass a plain VARIANT here.
    static void Int(VARIANT& v, LONG value) {
        v.vt = VT_I4;
        v.lVal = value;
    }
    // An empty text passes as a null string.
    static void Text(VARIANT& v, const std::string& value) {
        v.vt = VT_BSTR;
        // The variant owns the allocated string, so Text needs a TVariant, or a caller that clears
        // it.
        v.bstrVal = value.empty() ? nullptr : ::SysAllocString(Wide(value).c_str());
    }
};

// The site the control lives in: client site, in-place site and a frame, all answering for one window.
class TSite : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    TSite(HWND window, RECT bounds) : FWindow(window), FBounds(bounds) {}

    // IUnknown: the site lives as long as the player that owns it; references are counted but not trusted.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        // IUnknown is inherited three times, so the cast must pick one base. It is the same base
        // at each call, because COM compares objects by their IUnknown pointer.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *out = static_cast<IOleClientSite*>(this);
        } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
            *out = static_cast<IOleInPlaceSite*>(this);
        } else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) {
            *out = static_cast<IOleInPlaceFrame*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++FRefs; }
    // Reaching zero deletes nothing: the site is a member of TShockwaveFlash and goes with it.
    STDMETHODIMP_(ULONG) Release() override { return --FRefs; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND* w) override {
        *w = FWindow;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        // The frame pointer handed out counts as a reference, which the control releases when
        // done.
        AddRef();
        *doc = nullptr;
        *pos = FBounds;
        *clip = FBounds;
        info->fMDIApp = FALSE;
        // The frame is the top-level window around the panel, while GetWindow answers with the
        // panel itself.
        info->hwndFrame = ::GetAncestor(FWindow, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no toolbars, menus or accelerators of the control's.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the keystroke was not translated.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND FWindow;
    RECT FBounds;
    ULONG FRefs = 0;
};

// Drives one control. The constructor attaches the site, applies the start-up settings and
// activates the control; after that each operation is a call through IDispatch, and a failed one
// throws EOSError.
class TShockwaveFlash : public IFlashPlayer {
public:
    TShockwaveFlash(HWND window, RECT bounds, TComPtr<IOleObject> object)
        : FSite(window, bounds), FObject(std::move(object)) {
        Check(FObject->SetClientSite(&FSite));
        TComPtr<IPersistStreamInit> persist;
        // Initialising comes before the settings below, so that it cannot reset them. A control
        // without this interface skips the step.
        if (SUCCEEDED(FObject->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()))) {
            persist->InitNew();
        }
        Check(FObject->QueryInterface(IID_IDispatch, FDispatch.ReceiveVoid()));
        // Start-up settings: its own window, high quality, the whole movie shown within the panel.
        PutByName(L"WMode", "Window");
        PutByName(L"Quality2", "High");
        VARIANT showAll;
        TVariant::Int(showAll, 0);
        PutByName(L"ScaleMode", showAll);
        // Activation comes last, so the control starts up with the settings above in place. During
        // this call it may ask FSite for its window and bounds.
        Check(FObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &FSite, 0, window, &bounds));
    }
    // The control is closed while its site still answers, then told to forget the site, which is
    // destroyed with this object.
    ~TShockwaveFlash() override {
        FDispatch.Close();
        FObject->Close(OLECLOSE_NOSAVE);
        FObject->SetClientSite(nullptr);
    }

    void SetBackgroundColor(std::int32_t color) override {
        VARIANT v;
        TVariant::Int(v, color);
        Put(DISPID_BackgroundColor, v);
    }
    void SetMovie(const std::string& path) override {
        TVariant v;
        TVariant::Text(v, path);
        Put(DISPID_Movie, v);
    }
    void SetVariable(const std::string& name, const std::string& value) override {
        // Called through the dual interface's dispatch half, by name, so no vtable layout is assumed.
        DISPID id = Id(L"SetVariable");
        TVariant args[2]; // reverse order: value, then name
        TVariant::Text(args[0], value);
        TVariant::Text(args[1], name);
        DISPPARAMS params = {args, nullptr, 2, 0};
        // The call's return value and exception details are not asked for; a failure shows only in
        // the HRESULT.
        Check(
            FDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    }

private:
    DISPID Id(const wchar_t* name) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        Check(FDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        return id;
    }
    void Put(DISPID id, VARIANT& value) {
        // A property put must pass its new value as an argument named DISPID_PROPERTYPUT, hence
        // one argument and one named id.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&value, &named, 1, 1};
        Check(FDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                nullptr));
    }
    void PutByName(const wchar_t* name, VARIANT& value) { Put(Id(name), value); }
    void PutByName(const wchar_t* name, const std::string& text) {
        TVariant v;
        TVariant::Text(v, text);
        Put(Id(name), v);
    }

    // Declared first so that it is destroyed last, after both interface pointers to the control
    // are released.
    TSite FSite;
    TComPtr<IOleObject> FObject;
    TComPtr<IDispatch> FDispatch;
};
} // namespace

// COM must already be initialised on the calling thread, and the parent window must outlive the
// player, which only borrows it.
std::unique_ptr<IFlashPlayer> CreateShockwaveFlash(void* parentWindow, int width, int height) {
    TComPtr<IOleObject> object;
    HRESULT hr = ::CoCreateInstance(ToWindowsGuid(CLSID_ShockwaveFlash), nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    object.ReceiveVoid());
    // These codes count as "not registered" and give null, so the caller can use the built-in
    // preview. Another failure, such as E_ACCESSDENIED, throws at the Check below.
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING || hr == REGDB_E_READREGDB) {
        return nullptr;
    }
    Check(hr);
    // With the origin at 0, right and bottom equal the size: 400 by 300 gives {0, 0, 400, 300}.
    RECT bounds = {0, 0, width, height};
    return std::make_unique<TShockwaveFlash>(static_cast<HWND>(parentWindow), bounds, std::move(object));
}

} // namespace tessary
