// Writes the Flash video player movie to each path given on the command line.
//
// One movie serves both places it is shipped: the wallpaper page passes the video as the flash variable `file`
// (with `autostart`, `controlbar` and `repeat`), and the maker's preview sets the top-level variable `FLVPath` after
// the movie has loaded. The movie therefore keeps looking for a source every frame and plays whatever it is given.
// There is no control bar: the page asks for none, and the preview has no use for one.
#include <cstdio>
#include <exception>

#include "ActionAssembler.h"
#include "SwfWriter.h"

using namespace swf;

namespace {

constexpr std::uint16_t VideoId = 1;

// function (info) {
//     if (info.code == "NetStream.Play.Stop" && repeat == "always") { ns.seek(0); ns.play(playing); }
// }
// Seeking alone does not restart a stream that has stopped in every player, so the stream is played again.
Actions OnStatus() {
    Actions f;
    f.Push(Register{1}, "code").GetMember().Push("NetStream.Play.Stop").Equals().Not().If("done");
    f.Push("repeat").GetVariable().Push("always").Equals().Not().If("done");
    f.Push(0, 1, "ns").GetVariable().Push("seek").CallMethod().Pop();
    f.Push("playing").GetVariable().Push(1, "ns").GetVariable().Push("play").CallMethod().Pop();
    f.Label("done");
    return f;
}

// function fit() { video._x = 0; video._y = 0; video._width = Stage.width; video._height = Stage.height; }
Actions Fit() {
    Actions f;
    f.Push("video").GetVariable().Push("_x", 0).SetMember();
    f.Push("video").GetVariable().Push("_y", 0).SetMember();
    f.Push("video").GetVariable().Push("_width", "Stage").GetVariable().Push("width").GetMember().SetMember();
    f.Push("video").GetVariable().Push("_height", "Stage").GetVariable().Push("height").GetMember().SetMember();
    return f;
}

// function watch() {
//     var src = file;                         // from the page
//     if (!src) src = FLVPath;                // from the maker's preview
//     if (!src || src == playing) return;
//     playing = src;
//     if (autostart == "true" || src != file) ns.play(src);
//     else waiting = true;                    // the first click starts it
// }
Actions Watch() {
    Actions f;
    f.Push("file").GetVariable().StoreRegister(1).Pop();
    f.Push(Register{1}).If("haveSource");
    f.Push("FLVPath").GetVariable().StoreRegister(1).Pop();
    f.Label("haveSource");
    f.Push(Register{1}).Not().If("done");
    f.Push(Register{1}, "playing").GetVariable().Equals().If("done");
    f.Push("playing", Register{1}).SetVariable();
    f.Push("autostart").GetVariable().Push("true").Equals().If("play");
    f.Push(Register{1}, "file").GetVariable().Equals().Not().If("play");
    f.Push("waiting", true).SetVariable();
    f.Jump("done");
    f.Label("play");
    f.Push(Register{1}, 1, "ns").GetVariable().Push("play").CallMethod().Pop();
    f.Label("done");
    return f;
}

// function () { if (waiting) { waiting = false; ns.play(playing); } }
Actions OnMouseDown() {
    Actions f;
    f.Push("waiting").GetVariable().Not().If("done");
    f.Push("waiting", false).SetVariable();
    f.Push("playing").GetVariable().Push(1, "ns").GetVariable().Push("play").CallMethod().Pop();
    f.Label("done");
    return f;
}

Actions FrameScript() {
    Actions a;
    // Stage.scaleMode = "noScale"; Stage.align = "TL";   (we size the video ourselves)
    a.Push("Stage").GetVariable().Push("scaleMode", "noScale").SetMember();
    a.Push("Stage").GetVariable().Push("align", "TL").SetMember();

    // playing = ""; waiting = false;   (declared here so the functions below update these, not locals)
    a.Push("playing", "").SetVariable();
    a.Push("waiting", false).SetVariable();

    // nc = new NetConnection(); nc.connect(null); ns = new NetStream(nc); video.attachVideo(ns);
    a.Push("nc", 0, "NetConnection").NewObject().SetVariable();
    a.Push(Null{}, 1, "nc").GetVariable().Push("connect").CallMethod().Pop();
    a.Push("ns", "nc").GetVariable().Push(1, "NetStream").NewObject().SetVariable();
    a.Push("ns").GetVariable().Push(1, "video").GetVariable().Push("attachVideo").CallMethod().Pop();

    // ns.onStatus = function (info) {...};
    a.Push("ns").GetVariable().Push("onStatus");
    a.DefineFunction2("", {{"info", 1}}, 2, Actions::SuppressAll, OnStatus());
    a.SetMember();

    // function fit() {...}  resizer = new Object(); resizer.onResize = fit; Stage.addListener(resizer); fit();
    a.DefineFunction("fit", {}, Fit());
    a.Push("resizer", 0, "Object").NewObject().SetVariable();
    a.Push("resizer").GetVariable().Push("onResize", "fit").GetVariable().SetMember();
    a.Push("resizer").GetVariable().Push(1, "Stage").GetVariable().Push("addListener").CallMethod().Pop();
    a.Push(0, "fit").CallFunction().Pop();

    // clicker = new Object(); clicker.onMouseDown = function () {...}; Mouse.addListener(clicker);
    a.Push("clicker", 0, "Object").NewObject().SetVariable();
    a.Push("clicker").GetVariable().Push("onMouseDown");
    a.DefineFunction("", {}, OnMouseDown());
    a.SetMember();
    a.Push("clicker").GetVariable().Push(1, "Mouse").GetVariable().Push("addListener").CallMethod().Pop();

    // function watch() {...}  onEnterFrame = watch; watch(); stop();
    a.DefineFunction2("watch", {}, 2, Actions::SuppressAll, Watch());
    a.Push("onEnterFrame", "watch").GetVariable().SetVariable();
    a.Push(0, "watch").CallFunction().Pop();
    a.Stop();
    return a;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.swf...\n", argv[0]);
        return 2;
    }
    try {
        Movie movie(8, 320, 240, 24);
        movie.FileAttributes(false); // local playback: the preview reads the video from a local path
        movie.BackgroundColor({0, 0, 0});
        movie.DefineVideo(VideoId, 320, 240, true);
        movie.Place({.depth = 1, .characterId = VideoId, .name = "video"});
        movie.DoAction(FrameScript().Assemble());
        movie.ShowFrame();
        const Bytes bytes = movie.Finish(false);
        for (int i = 1; i < argc; ++i) {
            WriteFile(argv[i], bytes);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
