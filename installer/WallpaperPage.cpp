/*
 * Builds the HTML of the wallpaper page as a list of lines, from a project's settings and the kind
 * of its movie. BuildWallpaperPage appends strictly from top to bottom: style block, body tag, one
 * of two player forms, then the optional linked text. The two helpers supply its colours and line
 * breaks, and nothing is kept between calls.
 */
#include "installer/WallpaperPage.h"

#include "core/ClassIds.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"

namespace tessary {

std::string ColorToHtmlHex(TColor color) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t byte : {GetRValue(color), GetGValue(color), GetBValue(color)}) {
        // High four bits first, and a zero digit is kept: a byte of 10 gives 0A, so the length is
        // always six.
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
    // An empty search would match at every position without moving from forward, and the loop
    // would never end.
    if (search.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(search); at != std::string_view::npos; at = text.find(search, from)) {
        result.append(text.substr(from, at - from));
        result.append(replacement);
        // Continues behind the match in the source text: for "a\r\nb" the match is at 1, from
        // becomes 3, and the tail "b" follows after the loop.
        from = at + search.size();
    }
    result.append(text.substr(from));
    return result;
}

TStringList BuildWallpaperPage(const TProject& project, const TMovieKind& kind) {
    // The fixed runs of lines are written as they appear in the page.
    TStringList page;
    page.Add("<HTML><TITLE>" + project.FileTitle + "</TITLE>");
    page.AddText(R"(<HEAD>
<style type="text/css">
<!--
.Layer {
position: absolute;
visibility: visible;
z-index: 1;
right: 10px;
bottom: 10px;
padding: 5px;)");
    // This line lands inside the .Layer rule, which is still open here.
    if (!project.TextBGTransparent) {
        page.Add("background-color: #" + ColorToHtmlHex(project.TextBGColor) + ";");
    }
    page.AddText(R"(overflow: visible;
font-family: "Geneva", "Arial", "Helvetica", "sans-serif";
font-size: 10px;
font-weight: bold;
}
-->
</style>
</HEAD>)");
    page.Add("<body bgcolor=\"#" + ColorToHtmlHex(project.BackgroundColor) +
             "\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">");

    if (kind.Page == TWallpaperPageForm::VideoPlayer) {
        // The player draws the video itself, so its wmode is opaque whatever the project says about transparency.
        page.AddText(R"(<div id="container"></div>
<script type="text/javascript" src="swfobject.js"></script>
<script type="text/javascript">
  var s1 = new SWFObject("FLVPlayer.swf","ply","100%","100%","9","#5086D8");
  s1.addParam("allowfullscreen","true");
  s1.addParam("allowscriptaccess","always");
  s1.addParam("wmode", "opaque");
  s1.addParam("menu", "false");)");
        // A looping clip.flv gives file=clip.flv&autostart=true&controlbar=none&repeat=always.
        page.Add(std::string(R"(  s1.addParam("flashvars","file=)") + kind.InstalledName +
                 "&autostart=true&controlbar=none" +
                 (project.Loop ? "&repeat=always" : "") + "\");");
        // Writes the player into the container div, so the div and every addParam must come before
        // it.
        page.AddText(R"(  s1.write("container");
</script>)");
    } else {
        page.Add("<object classid=\"clsid:" + std::string(ShockwaveFlashClassText) + "\" codebase=\"" +
                 FlashCabinetHost + FlashCabinetPath + "#version=6,0,29,0\" width=\"100%\" height=\"100%\">");
        // The name is fixed here, while the video form takes kind.InstalledName.
        page.AddText(R"(<param name="movie" value="Wallpaper.swf">
<param name="quality" value="high">
<param name="menu" value="false">)");
        // Both values keep the player windowless; in its default window mode it would paint over
        // the text layer despite the z-index.
        page.Add(std::string("<param name=\"wmode\" value=\"") +
                 (project.TransparentBackground ? "transparent" : "opaque") + "\">");
        page.Add(std::string("<param name=\"loop\" value=\"") + (project.Loop ? "true" : "false") + "\">");
        page.Add("<embed src=\"Wallpaper.swf\" type=\"application/x-shockwave-flash\" width=\"100%\" "
                 "height=\"100%\"></embed></object>");
    }

    if (project.ShowText) {
        // Only the CR LF pair becomes a break; a lone LF stays and shows as a space.
        const std::string text = ReplaceAll(project.Text.Text(), "\r\n", "<br>");
        page.Add("<div class=\"Layer\"><a href=\"" + project.URL + "\" target=\"_blank\"><font color=\"#" +
                 ColorToHtmlHex(project.TextColor) + "\">" + text + "</font></a></div>");
    }

    page.AddText("</body>\n</HTML>");
    return page;
}

} // namespace tessary
