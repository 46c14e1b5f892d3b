/*
 * Turns plain values (arguments, paths, rectangles, page text, times) into the host's decisions,
 * without making a system call. PageUrl matches the folder prefix through SameChar and passes each
 * remaining path segment to PercentEncode, which builds UTF-8 with AppendUtf8 before escaping it.
 * ViewBounds and CoveredMonitor both work by position in the caller's monitor list, so that order
 * ties a result to its view. Input that cannot be used yields an empty optional or Invalid instead
 * of an exception. TRecoveryPolicy alone keeps state between calls: the times of recent failures.
 */
#include "live/LiveHost.h"

#include <cwctype>

namespace tessary::live {

namespace {

// Windows compares paths without regard to case; enough for the ASCII and Latin letters of folder names.
bool SameChar(wchar_t a, wchar_t b) {
    if (a == L'/') {
        a = L'\\';
    }
    if (b == L'/') {
        b = L'\\';
    }
    return std::towlower(static_cast<std::wint_t>(a)) == std::towlower(static_cast<std::wint_t>(b));
}

// Expects a valid code point: surrogates and values above U+10FFFF are not checked here, so
// PercentEncode replaces them first. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

TLiveCommand ParseLiveCommand(const std::vector<std::wstring>& args) {
    if (args.empty()) {
        return TLiveCommand::Show;
    }
    // A switch counts only as the sole argument and in its exact case; with anything beside it the
    // result is Invalid.
    if (args.size() == 1 && args[0] == LiveWide(LiveQuitSwitch).c_str()) {
        return TLiveCommand::Quit;
    }
    if (args.size() == 1 && args[0] == LiveWide(LiveCheckSwitch).c_str()) {
        return TLiveCommand::Check;
    }
    return TLiveCommand::Invalid;
}

int CheckAnswer(bool runtimeFound, bool desktopFound) {
    if (!runtimeFound) {
        return LiveExitNoRuntime;
    }
    return desktopFound ? LiveExitOk : LiveExitNoDesktop;
}

std::string PercentEncode(std::wstring_view text) {
    // wchar_t is UTF-16 on Windows and UTF-32 elsewhere: pairs of surrogates are joined, a lone one becomes U+FFFD.
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i then
            // skips the low half, which would otherwise be read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(utf8, c);
    }
    static const char HexDigits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: with a signed char, those from 0x80 up would give a negative
    // index into HexDigits. U+00E9 is C3 A9 here and leaves as %C3%A9.
    for (unsigned char b : utf8) {
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += static_cast<char>(b);
        } else {
            out += '%';
            out += HexDigits[b >> 4];
            out += HexDigits[b & 15];
        }
    }
    return out;
}

std::optional<std::wstring> PageUrl(std::wstring_view baseFolder, std::wstring_view pagePath) {
    while (!baseFolder.empty() && (baseFolder.back() == L'\\' || baseFolder.back() == L'/')) {
        baseFolder.remove_suffix(1);
    }
    // Demands room for a separator and at least one character after the folder, which also keeps
    // the pagePath indexing below in range.
    if (baseFolder.empty() || pagePath.size() <= baseFolder.size() + 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < baseFolder.size(); ++i) {
        if (!SameChar(baseFolder[i], pagePath[i])) {
            return std::nullopt;
        }
    }
    // Without a separator here, the folder C:\App would also accept C:\Apple\page.html.
    if (pagePath[baseFolder.size()] != L'\\' && pagePath[baseFolder.size()] != L'/') {
        return std::nullopt;
    }

    std::wstring_view rest = pagePath.substr(baseFolder.size() + 1);
    std::string path;
    while (true) {
        std::size_t cut = rest.find_first_of(L"\\/");
        std::wstring_view segment = rest.substr(0, cut);
        // An empty segment comes from a doubled or trailing separator, so a path ending in one is
        // refused too.
        if (segment.empty() || segment == L"." || segment == L"..") {
            return std::nullopt;
        }
        path += '/';
        path += PercentEncode(segment);
        if (cut == std::wstring_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    std::wstring url = L"https://";
    url += VirtualHost;
    // The path is pure ASCII after encoding, so widening it char by char loses nothing.
    url.append(path.begin(), path.end());
    return url;
}

std::vector<TRect> ViewBounds(const TRect& parentOnScreen, const std::vector<TRect>& monitors) {
    std::vector<TRect> views;
    for (const TRect& m : monitors) {
        // Only the parent's left and top are used. With the parent at -1920,0, a monitor spanning
        // 0 to 1920 becomes 1920 to 3840.
        views.push_back({m.Left - parentOnScreen.Left, m.Top - parentOnScreen.Top, m.Right - parentOnScreen.Left,
                         m.Bottom - parentOnScreen.Top});
    }
    return views;
}

bool IsShellWindowClass(std::wstring_view className) {
    static constexpr std::wstring_view shell[] = {
        L"Progman",       L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"XamlExplorerHostIslandWindow",
        L"Windows.UI.Core.CoreWindow", L"WindowsDashboard"};
    for (std::wstring_view name : shell) {
        if (className == name) {
            return true;
        }
    }
    return false;
}

std::optional<std::size_t> CoveredMonitor(const std::vector<TRect>& monitors,
                                          const std::optional<TForegroundWindow>& foreground) {
    // The index test must pass before monitors is read below; the host sets SIZE_MAX when no view
    // matches the window's monitor.
    if (!foreground || foreground->Ours || foreground->Minimised || foreground->Cloaked || foreground->ToolWindow ||
        IsShellWindowClass(foreground->Class) || foreground->Monitor >= monitors.size()) {
        return std::nullopt;
    }
    const TRect& monitor = monitors[foreground->Monitor];
    const TRect& w = foreground->Bounds;
    const bool fills =
        w.Left <= monitor.Left && w.Top <= monitor.Top && w.Right >= monitor.Right && w.Bottom >= monitor.Bottom;
    // Maximised counts by itself because such a window normally stops at the taskbar and so does
    // not fill the whole monitor.
    if (foreground->Maximised || fills) {
        return foreground->Monitor;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> PageBackgroundColour(std::string_view html) {
    // The page is ours (installer/WallpaperPage.cpp): the attribute stands on its body element as written there.
    static constexpr std::string_view attribute = "<body bgcolor=\"#";
    const std::size_t at = html.find(attribute);
    // Only the first match is considered, and six characters must follow it.
    if (at == std::string_view::npos || html.size() < at + attribute.size() + 6) {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (char c : html.substr(at + attribute.size(), 6)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
    }
    // Swaps red and blue: #112233 is read as 0x112233 and returned as 0x332211.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::optional<std::int64_t> TRecoveryPolicy::Failed(std::int64_t nowMilliseconds) {
    // Failures that have aged out no longer count, so the pause shrinks again after a quiet spell.
    // This relies on times that do not run backwards.
    std::erase_if(FFailures, [&](std::int64_t t) { return nowMilliseconds - t >= WindowMilliseconds; });
    FFailures.push_back(nowMilliseconds);
    // The current failure is already in the list, so the fifth within the window still gets a
    // pause and the sixth gets none.
    if (static_cast<int>(FFailures.size()) > Limit) {
        return std::nullopt;
    }
    // 1 s, 4 s, 16 s, 64 s, 256 s: a crash at logon recovers at once, a runtime that keeps failing is left alone.
    std::int64_t pause = 1000;
    for (std::size_t i = 1; i < FFailures.size(); ++i) {
        pause *= 4;
    }
    return pause;
}

} // namespace tessary::live
