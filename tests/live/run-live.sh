#!/usr/bin/env bash
# TessaryLive.exe under Wine, between a fake shell desktop (tests/live/wine/FakeShell.cpp, both window trees) and a
# recording stand-in for the WebView2 runtime registered where the real one records itself. Checked from the calls
# the stand-in wrote down: where the host put its window, that it mapped the folder and added the script before it
# navigated, the bounds, pausing under a full-screen window, reloading, quitting, and rebuilding after the shell
# restarts; and the exit codes of --check. Then what real desktops do to it: a desktop without the icons' window, the
# shell raising its wallpaper window, a widget in the foreground, a refused suspend, a failing environment and a
# crashed renderer.
#
#   tests/live/run-live.sh NATIVE_BUILD WINE_PROGRAMS      (ends with "N passed, M failed")
#
# WINE_PROGRAMS is the Windows build this machine's Wine runs, with the fake shell and runtime in live-fakes/ (`make
# wine-programs`).
set -uo pipefail
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_env_namespace "$0" "$@" || wine_abort "cannot prepare the 32-bit Wine"
wine_suite_args "$@"
wine_env_install || wine_abort "Wine could not be installed"
runtime_arch=x86
if [ "$WINE_BITS" = 64 ]; then
    runtime_arch=x64
    echo "NOTE  testing the 64-bit copy of TessaryLive.exe (the product is the i686 build)"
fi
host_build=$programs
fakes=$programs/live-fakes
[ -f "$host_build/live/TessaryLive.exe" ] && [ -f "$fakes/fake-shell.exe" ] ||
    wine_abort "no TessaryLive.exe or fake shell in $programs (make wine-programs)"

wine_env_create "$programs/wine-live" || wine_abort "cannot create the Wine prefix"
trap wine_env_stop EXIT
work=$programs/wine-live/work
mkdir -p "$work"
shell_exe=$fakes/fake-shell.exe

# The runtime stand-in where the runtime's client-state key says its version folder is.
runtime_dir=$WINEPREFIX/drive_c/fake-webview/Application/120.0.1.0
mkdir -p "$runtime_dir/EBWebView/$runtime_arch"
cp "$fakes/EmbeddedBrowserWebView.dll" "$runtime_dir/EBWebView/$runtime_arch/"
client_state='HKLM\SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
register_runtime() {
    wine_run reg add "$client_state" /v EBWebView /t REG_SZ /d 'C:\fake-webview\Application\120.0.1.0' \
        /reg:32 /f >/dev/null
}
register_runtime || wine_abort "cannot register the runtime stand-in"

# The installed layout: the host in the base folder, two wallpapers below it.
base="$WINE_DOCS_UNIX/Zizid Averovozos"
mkdir -p "$base/Sea Waves" "$base/Caf$(printf '\xc3\xa9') 2"
cp "$host_build/live/TessaryLive.exe" "$base/"
echo '<html><body bgcolor="#203040">sea</body></html>' >"$base/Sea Waves/Sea Waves.html"
base_win="$WINE_DOCS_WIN\\Zizid Averovozos"
host_exe=$base/TessaryLive.exe
set_page() { wine_run reg add 'HKCU\Software\Tessary\Live' /v Page /t REG_SZ /d "$base_win\\$1" /f >/dev/null; }
url1='https://wallpapers.tessary.example/Sea%20Waves/Sea%20Waves.html'

log=$work/calls.log
export TESSARY_FAKE_RUNTIME_LOG
TESSARY_FAKE_RUNTIME_LOG=$(wine_win_path "$log")
read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

wait_for() { # pattern, seconds: waits until the call log has a line matching it
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -qE "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
line_of() { grep -nE "$1" "$log" | head -1 | cut -d: -f1; }
# Ready once its desktop window is on the screen (an emulated start takes seconds on a busy machine).
start_shell() {
    "$WINE" "$shell_exe" "$1" >/dev/null 2>&1 &
    wine_wait_window '^Program Manager$' 60 >/dev/null
    sleep 0.5
}
stop_shell() { wine_run "$shell_exe" quit >/dev/null 2>&1; }
start_host() { "$WINE" "$host_exe" >>"$work/host.log" 2>&1 & host_pid=$!; }

# ---------------------------------------------------------------------------------------------------------------
wine_begin "--check: exit 3 without a desktop tree, 0 with one, 2 without a runtime"
set_page "Sea Waves\\Sea Waves.html"
wine_run "$host_exe" --check; rc=$?
[ $rc -eq 3 ] || wine_problem "no shell: exit $rc, expected 3"
start_shell new
wine_run "$host_exe" --check; rc=$?
[ $rc -eq 0 ] || wine_problem "shell and runtime: exit $rc, expected 0"
wine_run reg delete "$client_state" /f /reg:32 >/dev/null 2>&1
wine_run "$host_exe" --check; rc=$?
[ $rc -eq 2 ] || wine_problem "no runtime: exit $rc, expected 2"
register_runtime
[ ! -e "$log" ] || wine_problem "--check started the runtime: $(head -3 "$log")"
wine_end

wine_begin "new tree: the view in Progman between the icons and the WorkerW, mapped and scripted before it navigates"
: >"$log"
start_host
if wait_for "view1 navigate" 20; then
    grep -q "^environment check=1 type=0 data=.*Tessary\\\\Live options=arguments=--autoplay-policy=no-user-gesture-required version=[0-9.]*$" "$log" ||
        wine_problem "environment: $(grep '^environment' "$log")"
    grep -q "^view1 controller layered transparent disabled parent=Progman(Program Manager) siblings=SHELLDLL_DefView>TessaryLiveView>WorkerW " "$log" ||
        wine_problem "placement: $(grep 'view1 controller' "$log")"
    grep -q "^view1 background 255,32,48,64$" "$log" || wine_problem "view colour: $(grep 'view1 background' "$log")"
    grep -q "^view1 process-failed handler$" "$log" || wine_problem "no ProcessFailed handler"
    grep -q "^view1 bounds 0,0,$screen_w,$screen_h$" "$log" || wine_problem "bounds: $(grep 'view1 bounds' "$log")"
    grep -qF "view1 map wallpapers.tessary.example $base_win access=1" "$log" ||
        wine_problem "mapping: $(grep 'view1 map' "$log")"
    grep -q "^view1 add-script [1-9][0-9]* bytes, ruffle.js named" "$log" ||
        wine_problem "script: $(grep 'view1 add-script' "$log")"
    grep -qF "view1 navigate $url1" "$log" || wine_problem "address: $(grep 'view1 navigate' "$log")"
    [ "$(line_of 'view1 map')" -lt "$(line_of 'view1 navigate')" ] || wine_problem "navigated before mapping"
    [ "$(line_of 'view1 add-script')" -lt "$(line_of 'view1 navigate')" ] || wine_problem "navigated before the script"
    sleep 1 # the view paints once the host is back in its message loop
    import -window root "$work/new-tree.png" 2>/dev/null
else
    wine_problem "no navigation; calls: $(tr '\n' '|' <"$log")"
fi
wine_end

wine_begin "a second start asks the running host to reload the page"
mkdir -p "$base/Caf$(printf '\xc3\xa9') 2"
echo '<html></html>' >"$base/Caf$(printf '\xc3\xa9') 2/p.html"
set_page "Caf$(printf '\xc3\xa9') 2\\p.html"
wine_run "$host_exe"; rc=$?
[ $rc -eq 0 ] || wine_problem "second start: exit $rc"
wait_for "view1 navigate https://wallpapers.tessary.example/Caf%C3%A9%202/p.html" 10 ||
    wine_problem "no reload; calls: $(tail -3 "$log" | tr '\n' '|')"
[ "$(grep -c 'controller' "$log")" -eq 1 ] || wine_problem "a second host started its own views"
set_page "Sea Waves\\Sea Waves.html"
wine_end

wine_begin "a full-screen window pauses the view, its end resumes it"
"$WINE" "$shell_exe" cover 4 >/dev/null 2>&1 &
wait_for "view1 try-suspend" 8 || wine_problem "not suspended; calls: $(tail -3 "$log" | tr '\n' '|')"
wait_for "view1 resume" 10 || wine_problem "not resumed; calls: $(tail -3 "$log" | tr '\n' '|')"
if [ -n "$(line_of 'view1 try-suspend')" ]; then
    [ "$(line_of 'view1 visible 0')" -lt "$(line_of 'view1 try-suspend')" ] ||
        wine_problem "suspended while still visible"
fi
wine_end

wine_begin "the shell restarts: the views are built again in the new desktop"
stop_shell
sleep 2
start_shell new
wait_for "view2 navigate" 15 || wine_problem "not rebuilt; calls: $(tail -4 "$log" | tr '\n' '|')"
grep -q "^view2 controller layered transparent disabled parent=Progman(Program Manager) siblings=SHELLDLL_DefView>TessaryLiveView>WorkerW " "$log" ||
    wine_problem "placement after the restart: $(grep 'view2 controller' "$log")"
[ "$(grep -c ' controller ' "$log")" -eq 2 ] ||
    wine_problem "$(grep -c ' controller ' "$log") controllers, expected 2: $(grep -E 'controller|close' "$log" | tr '\n' '|')"
wine_end

wine_begin "--quit ends the running host and closes its views"
wine_run "$host_exe" --quit; rc=$?
[ $rc -eq 0 ] || wine_problem "--quit: exit $rc"
sleep 1
kill -0 "$host_pid" 2>/dev/null && wine_problem "the host still runs"
grep -q "^view2 close" "$log" || wine_problem "the view was not closed"
wine_run "$host_exe" --quit; rc=$?
[ $rc -eq 0 ] || wine_problem "--quit with none running: exit $rc"
stop_shell
wine_end

wine_begin "old tree: the view in the WorkerW right behind the window holding the icons"
: >"$log"
start_shell old
start_host
if wait_for "view1 navigate" 20; then
    grep -q "^view1 controller transparent disabled parent=WorkerW(spawned) siblings=TessaryLiveView " "$log" ||
        wine_problem "placement: $(grep 'view1 controller' "$log")"
else
    wine_problem "no navigation; calls: $(tr '\n' '|' <"$log")"
fi
wine_run "$host_exe" --quit
sleep 1
kill -0 "$host_pid" 2>/dev/null && wine_problem "--quit did not end the host"
stop_shell
wine_end

wine_begin "the wallpaper uninstalled: a second start makes the host quit"
: >"$log"
start_shell new
start_host
wait_for "view1 navigate" 20 || wine_problem "did not start"
wine_run reg delete 'HKCU\Software\Tessary\Live' /v Page /f >/dev/null
wine_run "$host_exe"
sleep 2
kill -0 "$host_pid" 2>/dev/null && wine_problem "the host still runs"
stop_shell
wine_end

wine_begin "new tree without the icons' window: --check exit 3, the host places nothing and ends with exit 3"
: >"$log"
start_shell no-icons
set_page "Sea Waves\\Sea Waves.html"
wine_run "$host_exe" --check; rc=$?
[ $rc -eq 3 ] || wine_problem "--check: exit $rc, expected 3"
timeout 40 "$WINE" "$host_exe" >>"$work/host.log" 2>&1; rc=$?
[ $rc -eq 3 ] || wine_problem "the host: exit $rc, expected 3"
grep -q "controller" "$log" && wine_problem "a view was placed: $(grep controller "$log")"
stop_shell
wine_end

wine_begin "the shell raises its wallpaper window: the view goes back below the icons"
: >"$log"
start_shell new
start_host
wait_for "view1 navigate" 20 || wine_problem "did not start"
"$WINE" "$shell_exe" raise >/dev/null 2>&1
order=$("$WINE" "$shell_exe" order 2>/dev/null | tr -d '\r')
for ((i = 0; i < 20; i++)); do
    [ "$order" = "SHELLDLL_DefView>TessaryLiveView>WorkerW" ] && break
    sleep 0.5
    order=$("$WINE" "$shell_exe" order 2>/dev/null | tr -d '\r')
done
[ "$order" = "SHELLDLL_DefView>TessaryLiveView>WorkerW" ] || wine_problem "order after the change: $order"
wine_end

wine_begin "a desktop widget in the foreground pauses nothing; a refused suspend is asked again"
"$WINE" "$shell_exe" cover 3 WindowsDashboard >/dev/null 2>&1
grep -q "try-suspend" "$log" && wine_problem "paused under a widget: $(grep -c try-suspend "$log") suspends"
wine_run "$host_exe" --quit
stop_shell
: >"$log"
start_shell new
TESSARY_FAKE_SUSPEND_REFUSALS=1 start_host
wait_for "view1 navigate" 20 || wine_problem "did not start"
"$WINE" "$shell_exe" cover 4 >/dev/null 2>&1 &
wait_for "view1 try-suspend$" 8 || wine_problem "not asked again: $(grep try-suspend "$log" | tr '\n' '|')"
grep -q "view1 try-suspend refused" "$log" || wine_problem "the refusal was not met"
wait_for "view1 resume" 10 || wine_problem "not resumed"
wine_run "$host_exe" --quit
stop_shell
wine_end

wine_begin "environment creation fails once, then succeeds; a crashed renderer is rebuilt once"
: >"$log"
start_shell new
TESSARY_FAKE_ENVIRONMENT_FAILURES=1 TESSARY_FAKE_CRASHES=1 start_host
wait_for "view1 navigate" 20 || wine_problem "not started after the failure: $(tr '\n' '|' <"$log")"
[ "$(grep -c '^environment check' "$log")" -ge 2 ] || wine_problem "environment not tried again"
wait_for "view1 crash" 5 || wine_problem "no crash"
wait_for "view2 navigate" 15 || wine_problem "not rebuilt after the crash: $(tail -4 "$log" | tr '\n' '|')"
sleep 2
[ "$(grep -c ' navigate ' "$log")" -eq 2 ] || wine_problem "rebuilt more than once: $(grep -c ' navigate ' "$log")"
host_log=$(find "$WINEPREFIX/drive_c/users" -name TessaryLive.log 2>/dev/null | head -1)
grep -q "The browser failed (kind 1): starting again in 1 s." "$host_log" 2>/dev/null ||
    wine_problem "no line in the host's log: $(cat "$host_log" 2>/dev/null | tr '\r\n' '||')"
wine_run "$host_exe" --quit
stop_shell
wine_end

echo "Screenshot: $work/new-tree.png"
wine_finish
