#!/usr/bin/env bash
# The Windows programs under Wine: the unit tests of the Windows-only code, then real installers made by
# tessary-build, run silently (/S /LOG=) in a throw-away prefix whose Active Desktop object is our recording
# stand-in, and checked from the outside: files, log, exit code, temporary folder, the recorded calls.
#
# Usage: tests/e2e/run.sh NATIVE_BUILD WINE_PROGRAMS
#   NATIVE_BUILD   the native build: tessary-build, tessary-make-project, package-tool and the data files
#   WINE_PROGRAMS  the Windows build this machine's Wine runs, with its test programs in win32-tests/ (`make
#                  wine-programs`); the Wine prefix and the work files go below it, in wine-e2e/
# Ends with the line "N passed, M failed"; exits non-zero when anything failed.
# shellcheck disable=SC2317 # the test functions are called through wine_suite
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_env_namespace "$0" "$@" || wine_abort "cannot prepare the 32-bit Wine"
wine_suite_args "$@"

builder=$native/tools/builder/tessary-build
helper=$native/tests/installer/package-tool
examples=$native/data/examples
stub=$programs/installer/installer.exe
tests_build=$programs/win32-tests
for f in "$builder" "$native/tools/project/tessary-make-project" "$helper" "$examples/demo.swf" "$stub" "$tests_build/win32_tests.exe"; do
    [ -f "$f" ] || wine_abort "no $f (make native wine-programs)"
done

env_dir=$programs/wine-e2e
wine_env_create "$env_dir" || wine_abort "cannot create the Wine prefix"
trap wine_env_stop EXIT
if [ "$WINE_BITS" = 64 ]; then
    echo "NOTE  this machine's Wine runs only 64-bit programs: testing an x86_64 build of the Windows programs made"
    echo "      from the same sources (the product itself is the i686 build)"
fi
work=$env_dir/work
mkdir -p "$work/logs" "$work/installers" "$work/projects"

# Runs a command, showing its output only when it fails.
quiet() {
    local out
    out=$("$@" 2>&1) || {
        echo "$out" | tail -30 >&2
        return 1
    }
}

# ---------------------------------------------------------------------------------------------------------------
# The unit tests of the Windows-only code; each GoogleTest test counts as one case.

test_windows_code() {
    wine_run "$tests_build/win32_tests.exe" >"$work/win32_tests.log" 2>&1
    local rc=$?
    wine_gtest_cases "$work/win32_tests.log" "win32_tests: " ||
        wine_abort "win32_tests.exe ran no tests (exit code $rc; log: $work/win32_tests.log)"
}

# ---------------------------------------------------------------------------------------------------------------
# The Active Desktop object: our stand-in, the stock one, or none.

clsid='{75048700-EF1F-11D0-9888-006097DEACF9}'
class_key="HKLM\\Software\\Classes\\CLSID\\$clsid"
view=$(wine_reg_view)
calls=$work/desktop-calls.log
export TESSARY_FAKE_DESKTOP_LOG
TESSARY_FAKE_DESKTOP_LOG=$(wine_win_path "$calls")

stock_server=$(wine_run reg query "$class_key\\InprocServer32" /ve "$view" 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
[ -n "$stock_server" ] || wine_abort "Wine has no Active Desktop object of its own to replace"

fake_dll=$env_dir/prefix/drive_c/tessary-test/fake-desktop.dll
mkdir -p "$(dirname "$fake_dll")"
cp "$tests_build/fake-desktop/fake-desktop.dll" "$fake_dll"

register_desktop() {
    local server=$1
    wine_run reg add "$class_key" /ve /d ActiveDesktop /f "$view" >/dev/null &&
        wine_run reg add "$class_key\\InprocServer32" /ve /d "$server" /f "$view" >/dev/null &&
        wine_run reg add "$class_key\\InprocServer32" /v ThreadingModel /d Apartment /f "$view" >/dev/null
}
use_fake_desktop() {
    restore_desktop64
    register_desktop 'C:\tessary-test\fake-desktop.dll' || wine_abort "cannot register the stand-in"
}
use_stock_desktop() {
    restore_desktop64
    register_desktop "$stock_server" || wine_abort "cannot register Wine's own object again"
}
# In a WoW64 prefix the class is in both registry views, and a 32-bit program that finds it only in the 64-bit one
# is told REGDB_E_KEYMISSING: none registered means neither view.
stock_server64=""
[ "$view" != /reg:32 ] ||
    stock_server64=$(wine_run reg query "$class_key\\InprocServer32" /ve /reg:64 2>/dev/null |
        tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
desktop64_removed=0
use_no_desktop() {
    wine_run reg delete "$class_key" /f "$view" >/dev/null || wine_abort "cannot remove the class"
    if [ -n "$stock_server64" ]; then
        wine_run reg delete "$class_key" /f /reg:64 >/dev/null || wine_abort "cannot remove the 64-bit class"
        desktop64_removed=1
    fi
}
# The 64-bit view's class as Wine had it, after use_no_desktop.
restore_desktop64() {
    [ "$desktop64_removed" = 1 ] || return 0
    {
        wine_run reg add "$class_key" /ve /d ActiveDesktop /f /reg:64 >/dev/null &&
            wine_run reg add "$class_key\\InprocServer32" /ve /d "$stock_server64" /f /reg:64 >/dev/null &&
            wine_run reg add "$class_key\\InprocServer32" /v ThreadingModel /d Apartment /f /reg:64 >/dev/null
    } || wine_abort "cannot register Wine's own 64-bit object again"
    desktop64_removed=0
}

# ---------------------------------------------------------------------------------------------------------------
# Installers and how to check what they did.

docs=$WINE_DOCS_UNIX
base_unix="$docs/Zizid Averovozos"
base_win="$WINE_DOCS_WIN\\Zizid Averovozos"

# A project in work/projects/NAME (see wine_make_project); prints its path.
make_project() {
    local name=$1
    shift
    wine_make_project "$work/projects/$name" "$@"
}

# What the package holds, as tessary-build --extract writes it, and the page to expect; sets expect_dir, title (as
# UTF-8 here) and video (1 for a Flash video).
inspect() {
    local installer=$1
    expect_dir=$installer.expected
    rm -rf "$expect_dir"
    quiet "$builder" --extract "$installer" "$expect_dir" || return 1
    local info
    info=$("$helper" page "$installer" "$expect_dir/page.htm") || return 1
    title=$(echo "$info" | sed -n 's/^title=//p' | iconv -f CP1252 -t UTF-8)
    video=$(echo "$info" | sed -n 's/^video=//p')
}

# Runs an installer silently with an empty documents folder and an empty call log; sets rc, log and log_text.
# The log and the console output are kept in work/logs under NAME (default: the installer's name).
run_silent() {
    local installer=$1 name=${2:-$(basename "$1" .exe)}
    log=$work/logs/$name.log
    rm -f "$log" "$calls" "$calls.wallpaper"
    rm -rf "${docs:?}"/*
    ls -A "$WINE_TEMP_UNIX" >"$work/temp-before"
    (cd "$work" && wine_run "$installer" /S "/LOG=$(wine_win_path "$log")" >"$work/logs/$name.out" 2>&1)
    rc=$?
    ls -A "$WINE_TEMP_UNIX" >"$work/temp-after"
    [ -f "$log" ] && log_text=$(iconv -f CP1252 -t UTF-8 "$log" | tr -d '\r') || log_text=""
}

check_exit_code() {
    local expected=$1
    [ "$rc" = "$expected" ] || wine_problem "exit code $rc, expected $expected"
    [ -f "$log" ] || { wine_problem "no log file written"; return; }
    grep -qx "Exit code: $rc" <<<"$log_text" || wine_problem "the log does not end with 'Exit code: $rc'"
}

check_temp_unchanged() {
    cmp -s "$work/temp-before" "$work/temp-after" ||
        wine_problem "left in the temporary folder: $(comm -13 "$work/temp-before" "$work/temp-after" | tr '\n' ' ')"
}

check_no_calls() {
    [ ! -s "$calls" ] || wine_problem "the Active Desktop stand-in was called: $(tr -d '\r' <"$calls" | tr '\n' ';')"
}

check_documents_empty() {
    local left
    left=$(cd "$docs" && find . -mindepth 1 | sort | tr '\n' ' ')
    [ -z "$left" ] || wine_problem "written into the documents folder: $left"
}

# The system's text for a code, as the installer is to quote it; empty where the system has none.
system_text() { wine_run "$tests_build/system-text.exe" "$1" | tr -d '\r' | iconv -f CP1252 -t UTF-8; }

log_line() { sed -n "s/^$1: //p" <<<"$log_text" | head -1; }

# The wallpaper folder holds exactly the page, the movie files and the uninstaller with its record, each byte for byte
# what the package holds.
check_files_in_place() {
    local folder="$base_unix/$title"
    [ -d "$folder" ] || { wine_problem "no folder '$folder'"; return; }
    local expected
    if [ "$video" = 1 ]; then
        expected=$(printf '%s\n' "$title.htm" FLVPlayer.swf Wallpaper.flv swfobject.js Uninstall.exe Uninstall.ini |
            LC_ALL=C sort)
    else
        expected=$(printf '%s\n' "$title.htm" Wallpaper.swf Uninstall.exe Uninstall.ini | LC_ALL=C sort)
    fi
    local found
    found=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
    [ "$found" = "$expected" ] || wine_problem "files in the folder: $(tr '\n' '|' <<<"$found"), expected: $(tr '\n' '|' <<<"$expected")"

    same "$expect_dir/page.htm" "$folder/$title.htm" "the page"
    same "$stub" "$folder/Uninstall.exe" "Uninstall.exe"
    if [ "$video" = 1 ]; then
        same "$expect_dir/Wallpaper.flv" "$folder/Wallpaper.flv" "Wallpaper.flv"
        same "$expect_dir/FLVPlayer.swf" "$folder/FLVPlayer.swf" "FLVPlayer.swf"
        same "$expect_dir/swfobject.js" "$folder/swfobject.js" "swfobject.js"
    else
        same "$expect_dir/Wallpaper.swf" "$folder/Wallpaper.swf" "Wallpaper.swf"
    fi
}

same() {
    local expected=$1 actual=$2 what=$3
    [ -f "$actual" ] || { wine_problem "$what is missing"; return; }
    cmp -s "$expected" "$actual" || wine_problem "$what differs from the package: $(cmp "$expected" "$actual" 2>&1 | head -1)"
}

# ---------------------------------------------------------------------------------------------------------------
# Silent installs that succeed.

declare -A projects
# The movie kind goes by the extension in any letter case: one project names the video in capitals.
ln -sf "$examples/demo.flv" "$work/projects/demo.FLV"
projects[movie]=$(make_project movie "$examples/demo.swf" "FileTitle=Sea Movie" 'BackgroundColor=$00804020' \
    TransparentBackground=1) || wine_abort "cannot make the movie project"
projects[video]=$(make_project video "$examples/demo.flv" "FileTitle=River Video" Loop=0) ||
    wine_abort "cannot make the video project"
projects[licence]=$(LICENCE_TEXT=$'Licence of the café wallpaper\r\nUse it freely.\r\n' make_project licence \
    "$examples/demo.swf" "FileTitle=Café Licence" BackgroundColor=clWhite ShowLicense=1) ||
    wine_abort "cannot make the licence project"
projects[overlay]=$(OVERLAY_TEXT=$'Made with <b>Tessary</b> & friends\r\nSecond line\r\n' make_project overlay \
    "$work/projects/demo.FLV" "FileTitle=Overlay Video" 'BackgroundColor=$000000FF' ShowText=1 \
    'URL=http://www.tessary.example/?a=1&b=2' TextColor=clYellow 'TextBGColor=$00102030' TextBGTransparent=0) ||
    wine_abort "cannot make the overlay project"

movie_installer=$work/installers/movie.exe

test_silent_installs() {
    use_fake_desktop
    for kind in movie video licence overlay; do
        installer=$work/installers/$kind.exe
        wine_begin "silent install: $kind"
        if ! wine_build_installer "${projects[$kind]}" "$installer"; then
            wine_problem "tessary-build failed: $(tail -3 "$installer.build.log")"
            wine_end
            continue
        fi
        inspect "$installer" || wine_problem "the package helper cannot read $installer"
        kind_ext=$([ "$video" = 1 ] && echo flv || echo swf)
        same "$examples/demo.$kind_ext" "$expect_dir/Wallpaper.$kind_ext" "the packed movie"
        run_silent "$installer"
        check_exit_code 0
        check_files_in_place
        check_temp_unchanged
        page_win="$base_win\\$title\\$title.htm"
        [ "$(log_line Wallpaper)" = "$title" ] || wine_problem "log names the wallpaper '$(log_line Wallpaper)'"
        [ "$(log_line Page)" = "$page_win" ] || wine_problem "log names the page '$(log_line Page)', expected '$page_win'"
        if grep -q '^\(Error\|Warning\): ' <<<"$log_text"; then
            wine_problem "the log reports: $(grep '^\(Error\|Warning\): ' <<<"$log_text" | head -2)"
        fi
        progress=$(sed -n 's/^Progress: \([0-9]*\)%$/\1/p' <<<"$log_text" | tr '\n' ' ')
        expected_progress=$([ "$video" = 1 ] && echo "10 20 50 80 100 " || echo "10 20 80 100 ")
        [ "$progress" = "$expected_progress" ] || wine_problem "progress went '$progress', expected '$expected_progress'"
        expected_calls=$(printf 'GetWallpaper(0)\nSetWallpaper("%s", 0)\nApplyChanges(15)' "$page_win")
        actual_calls=$(tr -d '\r' <"$calls" 2>/dev/null)
        [ "$actual_calls" = "$expected_calls" ] ||
            wine_problem "Active Desktop calls: '$(tr '\n' '|' <<<"$actual_calls")', expected '$(tr '\n' '|' <<<"$expected_calls")'"
        # A few facts of the page checked on their own, so that a wrong page builder cannot hide behind itself.
        page="$base_unix/$title/$title.htm"
        if [ -f "$page" ]; then
            first=$(head -1 "$page" | iconv -f CP1252 -t UTF-8)
            [ "$first" = "<HTML><TITLE>$title</TITLE>"$'\r' ] || wine_problem "the page begins '$first'"
            [ "$(tail -c 9 "$page" | od -An -c | tr -d ' ')" = '</HTML>\r\n' ] ||
                wine_problem "the page does not end with </HTML> CR LF"
            movie_name=$([ "$video" = 1 ] && echo 'file=Wallpaper.flv' || echo 'value="Wallpaper.swf"')
            grep -q "$movie_name" "$page" || wine_problem "the page does not name $movie_name"
        fi
        wine_end
    done
}

# ---------------------------------------------------------------------------------------------------------------
# Failures.

test_failures() {
    if [ -f "$movie_installer" ]; then
        inspect "$movie_installer"

        wine_begin "damaged installer: cut in half"
        damaged=$work/installers/truncated.exe
        # The program itself whole, or Windows would not start it; the package after it cut in half.
        stub_size=$(stat -L -c %s "$stub")
        head -c $((stub_size + ($(stat -c %s "$movie_installer") - stub_size) / 2)) "$movie_installer" >"$damaged"
        run_silent "$damaged"
        check_exit_code 1
        [ -n "$(log_line Error)" ] || wine_problem "the log gives no error"
        check_documents_empty
        check_temp_unchanged
        check_no_calls
        wine_end

        wine_begin "damaged installer: entry count in the trailer"
        damaged=$work/installers/bad-count.exe
        "$helper" damage "$movie_installer" "$damaged" count
        run_silent "$damaged"
        check_exit_code 1
        damaged_text="The installer file is damaged and cannot be used (Stream read error). Please obtain the installer again."
        [ "$(log_line Error)" = "$damaged_text" ] || wine_problem "error '$(log_line Error)', expected '$damaged_text'"
        check_documents_empty
        check_temp_unchanged
        check_no_calls
        wine_end

        wine_begin "damaged installer: the movie's size in the trailer"
        damaged=$work/installers/bad-movie-size.exe
        "$helper" damage "$movie_installer" "$damaged" size:2
        run_silent "$damaged"
        check_exit_code 1
        # Every entry is checked before anything is written: the one damaged-installer message.
        [ "$(log_line Error)" = "$damaged_text" ] || wine_problem "error '$(log_line Error)', expected '$damaged_text'"
        check_documents_empty
        check_temp_unchanged
        check_no_calls
        wine_end

        wine_begin "Wine's own Active Desktop object (E_NOTIMPL)"
        use_stock_desktop
        run_silent "$movie_installer" stock-desktop
        [ "$rc" != 0 ] || wine_problem "exit code 0 although the wallpaper was not set"
        check_exit_code "$rc"
        warning=$(log_line Warning)
        [ -n "$warning" ] || wine_problem "the log gives no warning"
        grep -qF "$(system_text 0x80004001)" <<<"$warning" ||
            wine_problem "the warning lacks the system's text for E_NOTIMPL ('$(system_text 0x80004001)'): '$warning'"
        [ -z "$(log_line Error)" ] || wine_problem "the log gives an error: $(log_line Error)"
        check_files_in_place
        check_temp_unchanged
        check_no_calls
        wine_end

        wine_begin "no Active Desktop object registered"
        use_no_desktop
        run_silent "$movie_installer" no-desktop
        check_exit_code 1
        error=$(log_line Error)
        grep -q ", ClassID: $clsid\$" <<<"$error" || wine_problem "error '$error' does not end with ', ClassID: $clsid'"
        # The system's text for REGDB_E_CLASSNOTREG; where the system has none (Wine), the installer's own words.
        reason=$(system_text 0x80040154)
        grep -qF "${reason:-Class not registered}" <<<"$error" ||
            wine_problem "error '$error' lacks '${reason:-Class not registered}'"
        check_files_in_place
        check_temp_unchanged
        wine_end
        use_fake_desktop
    else
        wine_begin "failures of a damaged installer"
        wine_problem "no movie installer to damage"
        wine_end
    fi
}

test_title_out_of_the_folder() {
    wine_begin "a title that leads out of the wallpaper folder"
    escape_project=$(make_project escape "$examples/demo.swf" 'FileTitle=..\..\Escaped')
    if [ -z "$escape_project" ]; then
        wine_problem "tessary-make-project refused the project"
    else
        if wine_build_installer "$escape_project" "$work/installers/escape-by-builder.exe"; then
            wine_problem "tessary-build accepted the title ..\\..\\Escaped"
        fi
        escape=$work/installers/escape.exe
        "$helper" pack "$escape" "$stub" "$escape_project" "$examples/demo.swf"
        run_silent "$escape"
        check_exit_code 1
        grep -qF '..\..\Escaped' <<<"$(log_line Error)" || wine_problem "error '$(log_line Error)' does not name the title"
        check_documents_empty
        escaped=$(find "$env_dir" -path "$work" -prune -o -name 'Escaped*' -print | head -3)
        [ -z "$escaped" ] || wine_problem "written outside the documents folder: $escaped"
        check_temp_unchanged
        check_no_calls
    fi
    wine_end
}

# ---------------------------------------------------------------------------------------------------------------
# Uninstall: the registration a silent install leaves, and the quiet uninstall it names.

uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# One value of a registry key as reg prints it; empty when the key or the value is not there (reg prints its
# complaint on standard output, but never in the form of a value line).
reg_value() { wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

test_uninstall() {
    if [ -f "$movie_installer" ]; then
        inspect "$movie_installer"
        key="$uninstall_root\\Tessary-$title"
        folder_win="$base_win\\$title"
        previous='C:\Wallpapers\before the install.bmp'

        wine_begin "uninstall: a silent install registers it"
        use_fake_desktop
        run_silent "$movie_installer" uninstall-install
        # Run once more with a wallpaper set before, as a user has one: installing the same title again updates its
        # registration and records the wallpaper it replaces.
        rm -f "$calls"
        printf '%s' "$previous" >"$calls.wallpaper"
        (cd "$work" && wine_run "$movie_installer" /S "/LOG=$(wine_win_path "$log")" >>"$work/logs/uninstall-install.out" 2>&1)
        rc=$?
        log_text=$(iconv -f CP1252 -t UTF-8 "$log" 2>/dev/null | tr -d '\r')
        check_exit_code 0
        check_files_in_place
        wine_run reg query "$key" >/dev/null 2>&1 || wine_problem "no registration $key"
        [ "$(reg_value "$key" DisplayName)" = "$title" ] || wine_problem "DisplayName '$(reg_value "$key" DisplayName)'"
        [ "$(reg_value "$key" InstallLocation)" = "$folder_win" ] ||
            wine_problem "InstallLocation '$(reg_value "$key" InstallLocation)', expected '$folder_win'"
        [ "$(reg_value "$key" DisplayIcon)" = "$folder_win\\Uninstall.exe,0" ] ||
            wine_problem "DisplayIcon '$(reg_value "$key" DisplayIcon)'"
        [ "$(reg_value "$key" NoModify)" = 0x1 ] || wine_problem "NoModify '$(reg_value "$key" NoModify)'"
        [ "$(reg_value "$key" NoRepair)" = 0x1 ] || wine_problem "NoRepair '$(reg_value "$key" NoRepair)'"
        size_kb=$(( ($(du -cb "$base_unix/$title"/* | tail -1 | cut -f1) + 1023) / 1024 ))
        [ "$(( $(reg_value "$key" EstimatedSize) ))" = "$size_kb" ] ||
            wine_problem "EstimatedSize '$(reg_value "$key" EstimatedSize)', expected $size_kb KB"
        [ "$(reg_value "$key" UninstallString)" = "\"$folder_win\\Uninstall.exe\" /UNINSTALL" ] ||
            wine_problem "UninstallString '$(reg_value "$key" UninstallString)'"
        quiet_command=$(reg_value "$key" QuietUninstallString)
        [ "$quiet_command" = "\"$folder_win\\Uninstall.exe\" /UNINSTALL /S" ] ||
            wine_problem "QuietUninstallString '$quiet_command'"
        grep -qx 'GetWallpaper(0)' <(tr -d '\r' <"$calls") || wine_problem "the earlier wallpaper was not asked for"
        wine_end

        wine_begin "uninstall: the quiet uninstall removes it and puts the earlier wallpaper back"
        rm -f "$calls"
        ls -A "$WINE_TEMP_UNIX" >"$work/temp-before"
        uninstall_log=$work/logs/uninstall.log
        # The program the registered command line names, with its switches and a log.
        quiet_program=$(sed -n 's/^"\(.*\)" \/UNINSTALL \/S$/\1/p' <<<"$quiet_command")
        (cd "$work" && wine_run "$quiet_program" /UNINSTALL /S "/LOG=$(wine_win_path "$uninstall_log")" \
            >"$work/logs/uninstall.out" 2>&1)
        rc=$?
        [ "$rc" = 0 ] || wine_problem "exit code $rc, expected 0 ($(tr -d '\r' <"$uninstall_log" 2>/dev/null | tr '\n' '|'))"
        # The uninstaller cannot delete itself while it runs: a helper does, right after it has ended.
        for _ in $(seq 1 30); do
            [ -e "$base_unix" ] || break
            sleep 0.5
        done
        [ ! -e "$base_unix" ] || wine_problem "left behind: $(cd "$docs" && find . -mindepth 1 | tr '\n' ' ')"
        ! wine_run reg query "$key" >/dev/null 2>&1 || wine_problem "the registration is still there"
        expected_calls=$(printf 'GetWallpaper(0)\nSetWallpaper("%s", 0)\nApplyChanges(15)' "$previous")
        actual_calls=$(tr -d '\r' <"$calls" 2>/dev/null)
        [ "$actual_calls" = "$expected_calls" ] ||
            wine_problem "Active Desktop calls: '$(tr '\n' '|' <<<"$actual_calls")', expected '$(tr '\n' '|' <<<"$expected_calls")'"
        # What stays is the helper's own copy, which the system's clean-up of the temporary folder takes.
        ls -A "$WINE_TEMP_UNIX" >"$work/temp-after"
        left=$(comm -13 "$work/temp-before" "$work/temp-after" | grep -v '^Tessary-Uninstall-{[0-9A-F-]*}\.exe$')
        [ -z "$left" ] || wine_problem "left in the temporary folder: $(tr '\n' ' ' <<<"$left")"
        wine_end
    else
        wine_begin "uninstall"
        wine_problem "no movie installer to install and uninstall"
        wine_end
    fi
}

# ---------------------------------------------------------------------------------------------------------------
# The live wallpaper: installers made from a data folder with live/ (a stand-in host that records how it is run,
# and the real Ruffle files) write the host and ruffle\ once into the base folder, name the page, ask the host and
# start it; uninstalling the last wallpaper takes all of it away again.

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
live_key='HKCU\Software\Tessary\Live'
repo=$(realpath "$(dirname "$0")/../..")

test_live_wallpaper() {
    live_data=$work/data-live
    rm -rf "$live_data"
    mkdir -p "$live_data"
    cp "$native/data/out"/* "$live_data"/
    if "$repo/scripts/assemble-live.sh" "$live_data/live" "$tests_build/live-standin.exe"; then
        live_ready=1
    else
        live_ready=0
    fi
    export TESSARY_LIVE_STANDIN_LOG
    standin_log=$work/live-standin.log
    TESSARY_LIVE_STANDIN_LOG=$(wine_win_path "$standin_log")

    wine_begin "live wallpaper: silent install writes the host and Ruffle, names the page and starts the host"
    if [ "$live_ready" = 1 ]; then
        use_no_desktop # Windows 10 and later: no Active Desktop, and yet a success
        live_project=$(make_project live "$examples/demo.swf" "FileTitle=Live Sea") || wine_problem "cannot make the project"
        live_installer=$work/installers/live.exe
        "$builder" "$live_project" -o "$live_installer" --stub "$stub" --data "$live_data" >"$live_installer.build.log" 2>&1 ||
            wine_problem "tessary-build failed: $(tail -3 "$live_installer.build.log")"
        rm -f "$standin_log"
        run_silent "$live_installer"
        check_exit_code 0
        same "$live_data/live/TessaryLive.exe" "$base_unix/TessaryLive.exe" "TessaryLive.exe"
        while IFS= read -r name; do
            case "$name" in '' | '#'*) continue ;; esac
            same "$live_data/live/ruffle/$name" "$base_unix/ruffle/$name" "ruffle/$name"
        done <"$repo/live/ruffle-files.txt"
        [ "$(reg_value "$run_key" TessaryLive)" = "\"$base_win\\TessaryLive.exe\"" ] ||
            wine_problem "Run value '$(reg_value "$run_key" TessaryLive)'"
        [ "$(reg_value "$live_key" Page)" = "$base_win\\Live Sea\\Live Sea.htm" ] ||
            wine_problem "Page '$(reg_value "$live_key" Page)'"
        grep -qx 'Live wallpaper: The wallpaper now plays on your desktop, and starts again each time you log on.' \
            <<<"$log_text" || wine_problem "the log does not say the wallpaper plays: $(tr '\n' '|' <<<"$log_text")"
        # The host was asked, then started (without waiting for it, so its line may come a moment later).
        for _ in $(seq 1 20); do
            [ "$(tr -d '\r' <"$standin_log" 2>/dev/null | tr '\n' ' ')" = "--check (none) " ] && break
            sleep 0.5
        done
        [ "$(tr -d '\r' <"$standin_log" 2>/dev/null | tr '\n' ' ')" = "--check (none) " ] ||
            wine_problem "the host was run as: '$(tr -d '\r' <"$standin_log" 2>/dev/null | tr '\n' ' ')', expected '--check (none) '"
        use_fake_desktop
    else
        wine_problem "no Ruffle files (npm ci) to pack"
    fi
    wine_end

    wine_begin "live wallpaper: uninstalling the last wallpaper removes the host, Ruffle, the Run value and the Live key"
    if [ "$live_ready" = 1 ] && [ -f "$base_unix/Live Sea/Uninstall.exe" ]; then
        rm -f "$standin_log"
        (cd "$work" && wine_run "$base_unix/Live Sea/Uninstall.exe" /UNINSTALL /S \
            "/LOG=$(wine_win_path "$work/logs/live-uninstall.log")" >"$work/logs/live-uninstall.out" 2>&1)
        rc=$?
        [ "$rc" = 0 ] || wine_problem "exit code $rc ($(tr -d '\r' <"$work/logs/live-uninstall.log" 2>/dev/null | tr '\n' '|'))"
        [ "$(tr -d '\r' <"$standin_log" 2>/dev/null | tr '\n' ' ')" = "--quit " ] ||
            wine_problem "the host was run as: '$(tr -d '\r' <"$standin_log" 2>/dev/null | tr '\n' ' ')', expected '--quit '"
        [ ! -e "$base_unix/TessaryLive.exe" ] || wine_problem "TessaryLive.exe is still there"
        [ ! -e "$base_unix/ruffle" ] || wine_problem "ruffle is still there: $(ls "$base_unix/ruffle" | tr '\n' ' ')"
        [ -z "$(reg_value "$run_key" TessaryLive)" ] || wine_problem "the Run value is still there"
        ! wine_run reg query "$live_key" >/dev/null 2>&1 || wine_problem "the Live key is still there"
        for _ in $(seq 1 30); do
            [ -e "$base_unix" ] || break
            sleep 0.5
        done
        [ ! -e "$base_unix" ] || wine_problem "left behind: $(cd "$docs" && find . -mindepth 1 | tr '\n' ' ')"
    else
        wine_problem "nothing installed to uninstall"
    fi
    wine_end
}

# ---------------------------------------------------------------------------------------------------------------
# A signed installer: what authors ship. Signed with a throw-away certificate; the package in front of the
# certificate table installs exactly as the unsigned one would.

test_signed_installer() {
    wine_begin "signed installer: silent install"
    if [ -f "$movie_installer" ] && command -v osslsigncode >/dev/null && command -v openssl >/dev/null; then
        inspect "$movie_installer" || wine_problem "the package helper cannot read $movie_installer"
        keys=$(mktemp -d /tmp/tessary-signing-XXXXXX)
        signed_installer=$work/installers/signed.exe
        rm -f "$signed_installer"
        if ! quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" -days 2 \
            -subj "/CN=Tessary signing test" -addext extendedKeyUsage=codeSigning; then
            wine_problem "openssl could not make a certificate"
        elif ! quiet osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -in "$movie_installer" \
            -out "$signed_installer"; then
            wine_problem "osslsigncode could not sign $movie_installer"
        else
            # Captured whole first: grep -q stops reading at its match, and under pipefail the writer's broken pipe
            # would count as a failure.
            verified=$(osslsigncode verify -CAfile "$keys/cert.pem" -in "$signed_installer" 2>&1)
            grep -qx 'Signature verification: ok' <<<"$verified" || wine_problem "the signature does not verify"
            listing=$("$builder" --list "$signed_installer" 2>&1)
            grep -qx 'Signed: yes' <<<"$listing" || wine_problem "--list does not say 'Signed: yes': $(head -3 <<<"$listing")"
            use_fake_desktop
            run_silent "$signed_installer"
            check_exit_code 0
            # The page and the movie as the unsigned installer would write them. (Uninstall.exe is left out: it is the
            # program entry, whose header the signing tool changed.)
            same "$expect_dir/page.htm" "$base_unix/$title/$title.htm" "the page"
            same "$expect_dir/Wallpaper.swf" "$base_unix/$title/Wallpaper.swf" "Wallpaper.swf"
            check_temp_unchanged
        fi
        rm -rf "$keys"
    else
        wine_problem "needs the movie installer, osslsigncode and openssl (scripts/deps.sh signing)"
    fi
    wine_end
}

wine_suite test_windows_code test_silent_installs test_failures test_title_out_of_the_folder test_uninstall \
    test_live_wallpaper test_signed_installer
