#!/usr/bin/env bash
# The Wine harness of the Windows tests: a throw-away Wine environment, a virtual screen, and cases that pass or
# fail, counted into one summary.
#
#   source scripts/wine-env.sh
#   wine_env_install              # Wine and what the tests need, only what is missing
#   wine_env_create DIR           # a fresh prefix in DIR (wiped first), with the variables below exported
#   wine_run PROGRAM.exe ARGS...  # runs a program in it, with a time limit
#   wine_display_start WxH        # an Xvfb screen of that size for what follows (DISPLAY exported)
#   wine_wait_window NAME [SECS]  # waits until a window whose title matches NAME is on the screen
#   wine_desktop PROGRAM ARGS...  # starts a program on a virtual desktop (wine_start_maker: the maker, activated)
#   wine_make_project DIR MOVIE KEY=VALUE...  # a project from tessary-make-project (needs wine_suite_args)
#   wine_build_installer PROJECT OUT          # an installer from tessary-build
#   wine_env_stop                 # ends the prefix's programs and the screen
#
# A suite is a script that takes NATIVE_BUILD WINE_PROGRAMS (wine_suite_args) and hands a list of test functions to
# wine_suite, each made of cases:
#   wine_begin NAME; ...; wine_problem TEXT; ...; wine_end    one case, failed by any problem noted in it
#   wine_check NAME COMMAND...                                 a case of one command that must succeed
#   wine_abort TEXT                                            preparation failed: one failed case, and the end
#   wine_gtest_cases LOG PREFIX                                a GoogleTest program's output, a case a test
#   wine_suite test_a test_b ...                               runs them, then prints "N passed, M failed" and
#                                                              exits non-zero when any case failed
#
# or, from a shell:
#   scripts/wine-env.sh DIR     prepares DIR and prints the variables to export
#   scripts/wine-env.sh --arch  installs Wine where missing and prints the architecture of the Windows programs it
#                               runs here (i686 or x86_64): what the Makefile builds the suites' programs for
#
# After wine_env_create:
#   WINEPREFIX, HOME                 the prefix, and the scratch home that its Documents link points into
#   WINE_BITS                        32 or 64: the Windows programs this machine's Wine runs (see below)
#   WINE_DOCS_UNIX, WINE_DOCS_WIN    the user's documents folder ("Personal"), in both path forms
#   WINE_TEMP_UNIX, WINE_TEMP_WIN    the user's temporary folder (TEMP and TMP)
#
# The product is 32-bit. Wine runs 32-bit programs only where the kernel runs 32-bit Linux programs (the wine32
# loader is one); some virtual machines cannot. There WINE_BITS is 64, wine64 is installed as well, and the suites
# test an x86_64 build of the same sources (`make wine-programs`). A 32-bit program started without a working wine32
# prints nothing and exits 0, so callers check results, not exit codes.

WINE_ENV_TIMEOUT=${WINE_ENV_TIMEOUT:-120}

wine_env__missing() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

wine_env__apt() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "wine-env: installing $*" >&2
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Installs what is missing and sets WINE_BITS, WINELOADER and WINE (the loader to start programs with). Also the
# mingw compiler, posix thread model, for the test programs of the architecture that Wine runs here.
wine_env_install() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo dpkg --add-architecture i386
    fi
    local want=()
    read -ra want <<<"$(wine_env__missing wine wine32:i386 fonts-wine xvfb xauth xdotool imagemagick)"
    [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}" || return 1

    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
        WINE_BITS=32
        WINELOADER=/usr/lib/wine/wine
        read -ra want <<<"$(wine_env__missing g++-mingw-w64-i686-posix libz-mingw-w64-dev)"
    else
        # wine32's loader is a 32-bit Linux program; this kernel will not start it.
        WINE_BITS=64
        WINELOADER=/usr/lib/wine/wine64
        read -ra want <<<"$(wine_env__missing wine64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)"
    fi
    [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}" || return 1
    if ! "$WINELOADER" --version >/dev/null 2>&1; then
        echo "wine-env: neither the 32-bit nor the 64-bit Wine loader runs on this machine" >&2
        return 1
    fi
    WINE=$WINELOADER
    export WINE_BITS WINELOADER WINE
}

# The Windows form of a Unix path through Wine's Z: drive (the whole Unix file system).
wine_win_path() {
    local p
    p=$(realpath -m "$1")
    echo "Z:${p//\//\\}"
}

# Runs a Windows program (or a Wine builtin such as reg) in the prefix; gives up after WINE_ENV_TIMEOUT seconds.
wine_run() {
    timeout --kill-after=5 "$WINE_ENV_TIMEOUT" "$WINE" "$@"
}

# The registry view of the product's programs: a 32-bit program in a 64-bit prefix sees the 32-bit view.
wine_reg_view() {
    echo "/reg:$WINE_BITS"
}

wine_env_create() {
    local dir=$1
    [ -n "$dir" ] || { echo "wine_env_create: folder missing" >&2; return 1; }
    [ -n "${WINE:-}" ] || wine_env_install || return 1
    # A server left over from an earlier run of this prefix would keep the old registry.
    if [ -d "$dir/prefix" ]; then
        WINEPREFIX=$(realpath "$dir/prefix") wineserver -k 2>/dev/null || true
        WINEPREFIX=$(realpath "$dir/prefix") wineserver -w 2>/dev/null || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/documents" "$dir/temp"
    dir=$(realpath "$dir")

    # HOME first: a fresh prefix links Documents, Desktop and the like into it.
    export HOME=$dir/home
    export WINEPREFIX=$dir/prefix
    export WINEDEBUG=-all
    # No offer to download Mono or Gecko: the tests need neither.
    export WINEDLLOVERRIDES="mscoree,mshtml="

    export WINE_DOCS_UNIX=$dir/documents WINE_TEMP_UNIX=$dir/temp
    WINE_DOCS_WIN=$(wine_win_path "$WINE_DOCS_UNIX")
    WINE_TEMP_WIN=$(wine_win_path "$WINE_TEMP_UNIX")
    export WINE_DOCS_WIN WINE_TEMP_WIN

    wine_run wineboot -i >/dev/null 2>&1 || { echo "wine-env: wineboot failed" >&2; return 1; }
    wineserver -w
    # One server for the whole run: starting one per program costs seconds each time.
    wineserver -p

    # Wine's own Tahoma and Marlett (fonts-wine; the title-bar glyphs), where this Wine does not find its font folder:
    # without them the windows are drawn with a wider fallback font.
    cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
    wine_run reg add "$fonts" /v "Tahoma (TrueType)" /t REG_SZ /d tahoma.ttf /f >/dev/null 2>&1
    wine_run reg add "$fonts" /v "Tahoma Bold (TrueType)" /t REG_SZ /d tahomabd.ttf /f >/dev/null 2>&1
    wine_run reg add "$fonts" /v "Marlett (TrueType)" /t REG_SZ /d marlett.ttf /f >/dev/null 2>&1

    # The shell rewrites "Shell Folders" from "User Shell Folders" whenever it resolves a folder, so both.
    local shell='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
    if ! { wine_run reg add "$shell\\Shell Folders" /v Personal /t REG_SZ /d "$WINE_DOCS_WIN" /f &&
        wine_run reg add "$shell\\User Shell Folders" /v Personal /t REG_EXPAND_SZ /d "$WINE_DOCS_WIN" /f &&
        wine_run reg add 'HKCU\Environment' /v TEMP /t REG_SZ /d "$WINE_TEMP_WIN" /f &&
        wine_run reg add 'HKCU\Environment' /v TMP /t REG_SZ /d "$WINE_TEMP_WIN" /f; } >/dev/null; then
        echo "wine-env: could not set the user's folders" >&2
        return 1
    fi
}

# Ends the prefix's server (and with it every program still running in the prefix), and the screen.
wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    if [ -n "${WINE_XVFB_PID:-}" ]; then
        kill "$WINE_XVFB_PID" 2>/dev/null || true
        WINE_XVFB_PID=""
    fi
}

# ---------------------------------------------------------------------------------------------------------------
# The screen: a virtual one, and windows on it.

# Starts Xvfb at the given size (800x600) on a display of its own and exports DISPLAY; wine_env_stop ends it.
wine_display_start() {
    local size=$1 number
    for number in $(seq $((100 + RANDOM % 400)) 600); do
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || break
    done
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    WINE_XVFB_PID=$!
    export DISPLAY=:$number
    # Ready when it answers.
    local _
    for _ in $(seq 1 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    echo "wine-env: Xvfb did not start on $DISPLAY" >&2
    return 1
}

# Waits until a window whose title matches NAME (a regular expression) is shown, at most SECONDS (60); prints its
# id. A busy machine takes long to start a program, so no fixed pause serves.
wine_wait_window() {
    local name=$1 seconds=${2:-60} id _
    for _ in $(seq 1 $((seconds * 4))); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.25
    done
    echo "wine-env: no window '$name' after $seconds s" >&2
    return 1
}

# Starts a Windows program on an 800 x 600 virtual desktop, which gives its windows their frames (no window manager
# runs on the screen). WINE_DESKTOP_PID is the starting process; the output is added to the file WINE_DESKTOP_LOG
# (default: none).
wine_desktop() { # program, arguments...
    "$WINE" explorer /desktop=shot,800x600 "$@" >>"${WINE_DESKTOP_LOG:-/dev/null}" 2>&1 &
    WINE_DESKTOP_PID=$!
}

# The maker started as wine_desktop does and, once its window is up, activated by a click on its caption (the
# window opens in the desktop's top left corner), ready for the keyboard.
wine_start_maker() { # Tessary.exe, arguments...
    wine_desktop "$@"
    wine_wait_window "Quorvex Tessary" >/dev/null || return 1
    sleep 1
    xdotool mousemove 250 12 click 1
    sleep 1
}
wine_stop_maker() {
    xdotool key alt+F4
    sleep 2
    kill "$WINE_DESKTOP_PID" 2>/dev/null || true
}

# ---------------------------------------------------------------------------------------------------------------
# Installers as an author makes them, with the native tools of NATIVE_BUILD (wine_suite_args).

# A project from readable parts: its folder DIR, the MOVIE's path, then KEY=VALUE settings over the defaults below
# (FileTitle: the folder's name); the licence and the overlay text come from LICENCE_TEXT and OVERLAY_TEXT. Texts are
# written in the ANSI code page (Windows-1252), as the maker writes them. Prints the path of DIR/project.qvtx.
wine_make_project() { # folder, movie, KEY=VALUE...
    local dir=$1 movie=$2
    shift 2
    mkdir -p "$dir"
    local -A settings=([FileTitle]=$(basename "$dir") [BackgroundColor]=clBlack [TransparentBackground]=0
        [ShowLicense]=0 [ShowText]=0 [URL]="" [TextColor]=clWhite [TextBGColor]=clBlack [TextBGTransparent]=1
        [OutputFile]=out.exe [Loop]=1)
    local pair
    for pair in "$@"; do
        settings[${pair%%=*}]=${pair#*=}
    done
    {
        # A GUID of its own for each project, the same in every run.
        printf '[MetaData]\r\nVersion=3\r\nGUID={0F6B3A52-7C1D-4E8A-9B20-%012X}\r\n' \
            "$(cksum <<<"$(basename "$dir")" | cut -d' ' -f1)"
        printf '[FlashFiles]\r\nCount=1\r\nFlash0=%s\r\n[Settings]\r\n' "$movie"
        local key
        for key in FileTitle BackgroundColor TransparentBackground ShowLicense ShowText URL TextColor TextBGColor \
            TextBGTransparent OutputFile Loop; do
            printf '%s=%s\r\n' "$key" "${settings[$key]}"
        done
    } | iconv -f UTF-8 -t CP1252 >"$dir/settings.ini"
    printf '%s' "${LICENCE_TEXT:-}" | iconv -f UTF-8 -t CP1252 >"$dir/license.txt"
    printf '%s' "${OVERLAY_TEXT:-}" | iconv -f UTF-8 -t CP1252 >"$dir/text.txt"
    "$native/tools/project/tessary-make-project" "$dir/project.qvtx" "$dir/settings.ini" "$dir/license.txt" \
        "$dir/text.txt" >&2 || return 1
    echo "$dir/project.qvtx"
}

# Builds the installer OUT from PROJECT with tessary-build, the installer program of WINE_PROGRAMS and the native
# build's player files; its output goes to OUT.build.log.
wine_build_installer() { # project, out
    "$native/tools/builder/tessary-build" "$1" -o "$2" --stub "$programs/installer/installer.exe" \
        --data "$native/data/out" >"$2.build.log" 2>&1
}

# ---------------------------------------------------------------------------------------------------------------
# Cases and their count. A case collects its problems while it runs and is judged at its end.

wine_passed=0
wine_failed=0
wine_failed_names=()
wine_case=""
wine_problems=()

wine_begin() {
    wine_case=$1
    wine_problems=()
}
wine_problem() { wine_problems+=("$*"); }
wine_end() {
    if [ ${#wine_problems[@]} -eq 0 ]; then
        wine_passed=$((wine_passed + 1))
        echo "PASS  $wine_case"
    else
        wine_failed=$((wine_failed + 1))
        wine_failed_names+=("$wine_case")
        echo "FAIL  $wine_case"
        printf '        %s\n' "${wine_problems[@]}"
    fi
}
wine_check() { # name, then a command that must succeed
    wine_begin "$1"
    shift
    "$@" || wine_problem "failed: $*"
    wine_end
}

wine_finish() {
    echo
    if [ "$wine_failed" -gt 0 ]; then
        echo "Failed:"
        printf '  %s\n' "${wine_failed_names[@]}"
    fi
    echo "$wine_passed passed, $wine_failed failed"
    [ "$wine_failed" -eq 0 ]
    exit
}

# Preparation that the tests cannot do without: a failure ends the suite as one failed case.
wine_abort() {
    echo "ABORT $*" >&2
    wine_failed=$((wine_failed + 1))
    wine_failed_names+=("preparation: $*")
    wine_finish
}

# Reads a GoogleTest program's output (a file) as cases, one a test, named PREFIX and the test's name; a failed
# test's output is its problems, and a test the program never finished fails. Fails when no test ran.
wine_gtest_cases() { # log file, prefix
    local line name="" ran=0
    local -a output=()
    while IFS= read -r line; do
        case $line in
        '[ RUN      ] '*)
            name=${line#'[ RUN      ] '}
            output=()
            ran=$((ran + 1))
            ;;
        '[       OK ] '*)
            [ -n "$name" ] && { wine_begin "$2$name"; wine_end; }
            name=""
            ;;
        '[  SKIPPED ] '*) name="" ;;
        '[  FAILED  ] '*)
            if [ -n "$name" ]; then
                wine_begin "$2$name"
                [ ${#output[@]} -gt 0 ] || output=("failed")
                wine_problems=("${output[@]}")
                wine_end
            fi
            name=""
            ;;
        *) [ -z "$name" ] || output+=("$line") ;;
        esac
    done < <(tr -d '\r' <"$1")
    if [ -n "$name" ]; then
        wine_begin "$2$name"
        wine_problems=("${output[@]}" "the program ended before the test did")
        wine_end
    fi
    [ "$ran" -gt 0 ]
}

# A suite's arguments, NATIVE_BUILD and WINE_PROGRAMS (the Windows build this machine's Wine runs, made by `make
# wine-programs`), as the absolute paths native and programs.
wine_suite_args() {
    [ $# -eq 2 ] || { echo "Usage: $0 NATIVE_BUILD WINE_PROGRAMS" >&2; exit 2; }
    native=$(realpath -m "$1")
    programs=$(realpath -m "$2")
}

# Runs the test functions in turn, then ends the suite with its count.
wine_suite() {
    local test
    for test in "$@"; do
        echo "== ${test#test_}"
        "$test"
    done
    wine_finish
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ "${1:-}" = --arch ]; then
        wine_env_install >&2
        [ "$WINE_BITS" = 32 ] && echo i686 || echo x86_64
        exit
    fi
    [ $# -eq 1 ] || { echo "Usage: $0 DIR | --arch" >&2; exit 2; }
    wine_env_install
    wine_env_create "$1"
    wine_env_stop
    for v in HOME WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINELOADER WINE WINE_BITS WINE_DOCS_UNIX WINE_DOCS_WIN \
        WINE_TEMP_UNIX WINE_TEMP_WIN; do
        printf 'export %s=%q\n' "$v" "${!v}"
    done
fi
