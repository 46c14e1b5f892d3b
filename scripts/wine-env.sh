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
#   scripts/wine-env.sh --describe   one line: which build the suites run here, and how
#   scripts/wine-env.sh --enter COMMAND...   (internal) COMMAND inside the namespace described below
#
# A script that runs Windows programs calls `wine_env_namespace "$0" "$@"` first: where 32-bit programs need the
# emulator, that runs the script again inside a namespace of its own (below) and does not return.
#
# After wine_env_create:
#   WINEPREFIX, HOME                 the prefix, and the scratch home that its Documents link points into
#   WINE_BITS                        32 or 64: the Windows programs this machine's Wine runs (see below)
#   WINE_DOCS_UNIX, WINE_DOCS_WIN    the user's documents folder ("Personal"), in both path forms
#   WINE_TEMP_UNIX, WINE_TEMP_WIN    the user's temporary folder (TEMP and TMP)
#
# The product is 32-bit, and the suites run the shipped i686 programs. Wine's 32-bit half (the wine32 loader) is a
# 32-bit Linux program, and some kernels start none. There it runs under qemu-i386 in user mode:
# - qemu 10 from the backports suite of the machine's own Debian archive, unpacked into build-win/qemu with a private
#   apt configuration (its own sources list, state and cache); nothing is installed or registered machine-wide.
#   Debian 12's own qemu 7.2 also works but scans the whole guest address space at every process start (minutes).
# - binfmt_misc in a private user and mount namespace (Linux 6.7 and later give each user namespace its own): there
#   i386 ELF programs are handed to that qemu-i386 (flag F: the emulator is opened when registered). Nothing outside
#   the namespace changes.
# - A WoW64 prefix made by the 64-bit Wine inside the namespace: wineserver, services, explorer and Wine's own tools
#   (reg) stay native 64-bit; only the 32-bit programs run emulated. (A prefix made outside the namespace has an empty
#   syswow64, and 32-bit programs then fail with "could not load kernel32.dll".)
# qemu reports an alignment fault (movaps on a misaligned stack) as c000001d, an illegal instruction, instead of
# c0000005: a crash all the same.
# Only where neither works (no namespace binfmt_misc, no qemu 10 to be had) WINE_BITS is 64 and the suites test an
# x86_64 copy made from the same sources (`make wine-programs`), and say so. A 32-bit program started without a
# working wine32 prints nothing and exits 0, so callers check results, not exit codes.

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

# ---------------------------------------------------------------------------------------------------------------
# 32-bit programs through qemu-i386 where the kernel starts none.

WINE_ENV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINE_QEMU_DIR=${WINE_QEMU_DIR:-$WINE_ENV_ROOT/build-win/qemu}
# The version from which a process start takes a second or two instead of minutes.
WINE_QEMU_MIN_MAJOR=10

wine_env__qemu_major() { # qemu-i386 path: its major version, or nothing
    "$1" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9]*\)\..*/\1/p'
}

# The machine's own main Debian archive (the first URI serving the release's codename), from its apt sources.
wine_env__archive() {
    local codename=$1 f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822 stanzas: a URIs line and a Suites line holding the bare codename.
        awk -v want="$codename" '
            /^[ \t]*$/ { if (uri != "" && ok) { print uri; exit } uri = ""; ok = 0; next }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) ok = 1 }
            END { if (uri != "" && ok) print uri }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        # deb [options] URI SUITE COMPONENTS...
        sed -e 's/\[[^]]*\]//' "$f" | awk -v want="$codename" '$1 == "deb" && $3 == want { print $2 }'
    done
}

# Sets WINE_QEMU to a qemu-i386 of version 10 or later: one found before, or qemu-user from the backports suite,
# downloaded with a private apt configuration and unpacked into WINE_QEMU_DIR.
wine_env__qemu() {
    local candidate
    for candidate in "$WINE_QEMU_DIR/usr/bin/qemu-i386" "$(command -v qemu-i386 2>/dev/null)" \
        "$(command -v qemu-i386-static 2>/dev/null)"; do
        [ -n "$candidate" ] && [ -x "$candidate" ] || continue
        if [ "$(wine_env__qemu_major "$candidate")" -ge "$WINE_QEMU_MIN_MAJOR" ] 2>/dev/null; then
            WINE_QEMU=$candidate
            return 0
        fi
    done
    local codename archive apt_dir
    codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    archive=$(wine_env__archive "$codename" | head -1)
    if [ -z "$codename" ] || [ -z "$archive" ]; then
        echo "wine-env: no Debian archive in this machine's apt sources to take qemu-user from" >&2
        return 1
    fi
    apt_dir=$WINE_QEMU_DIR.apt
    rm -rf "$apt_dir" "$WINE_QEMU_DIR"
    mkdir -p "$apt_dir"/{lists/partial,archives/partial,parts,prefs} "$WINE_QEMU_DIR"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $codename-backports main" \
        >"$apt_dir/sources.list"
    local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::Etc::Preferences=$apt_dir/prefs/none" -o "Dir::Etc::PreferencesParts=$apt_dir/prefs"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Dir::Cache::Archives=$apt_dir/archives"
        -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)
    echo "wine-env: fetching qemu-user from $codename-backports into $WINE_QEMU_DIR" >&2
    if ! apt-get "${apt_options[@]}" update >&2 ||
        ! (cd "$apt_dir" && apt-get "${apt_options[@]}" download qemu-user >&2) ||
        ! dpkg-deb -x "$(ls "$apt_dir"/qemu-user_*.deb | head -1)" "$WINE_QEMU_DIR"; then
        echo "wine-env: could not fetch qemu-user from $codename-backports" >&2
        rm -rf "$apt_dir"
        return 1
    fi
    rm -rf "$apt_dir"
    # Only the i386 emulator is used; the other targets would be 300 MB of nothing.
    find "$WINE_QEMU_DIR/usr/bin" -mindepth 1 ! -name qemu-i386 -delete
    rm -rf "$WINE_QEMU_DIR/usr/share"
    candidate=$WINE_QEMU_DIR/usr/bin/qemu-i386
    if [ "$(wine_env__qemu_major "$candidate")" -ge "$WINE_QEMU_MIN_MAJOR" ] 2>/dev/null; then
        WINE_QEMU=$candidate
        return 0
    fi
    echo "wine-env: the qemu-i386 of $codename-backports is older than $WINE_QEMU_MIN_MAJOR" >&2
    return 1
}

# Inside the namespace: its own binfmt_misc, with i386 ELF programs (type 2 = executable, 3 = shared object, the
# loader's own kind; machine 3 = i386) handed to WINE_QEMU.
wine_env__register() {
    local fs=/proc/sys/fs/binfmt_misc
    mount -t binfmt_misc binfmt_misc "$fs" 2>/dev/null || return 1
    printf '%s' ":tessary-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$WINE_QEMU:F" \
        >"$fs/register" 2>/dev/null || return 1
}

wine_env__packages() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo dpkg --add-architecture i386
    fi
    local want=()
    # wine64 as well: where 32-bit programs are emulated, the prefix and Wine's own tools are 64-bit.
    read -ra want <<<"$(wine_env__missing wine wine32:i386 wine64 fonts-wine xvfb xauth xdotool imagemagick \
        g++-mingw-w64-i686-posix libz-mingw-w64-dev)"
    [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}"
}

wine_env__runs32() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# How 32-bit programs run here, in WINE_I386: native (the kernel starts them, or this is inside the namespace),
# qemu (only inside a namespace of qemu-i386: wine_env_namespace) or none (the 64-bit copy is tested instead).
# Checked once: the namespace and the emulator are tried for real.
wine_env__mode() {
    [ -z "${WINE_I386:-}" ] || return 0
    if wine_env__runs32; then
        WINE_I386=native
    elif [ -z "${WINE_NO_QEMU:-}" ] && wine_env__qemu &&
        unshare --user --map-root-user --mount -- bash -c \
            "source '$WINE_ENV_ROOT/scripts/wine-env.sh'; WINE_QEMU='$WINE_QEMU'; wine_env__register && wine_env__runs32" \
            2>/dev/null; then
        WINE_I386=qemu
    else
        [ -n "${WINE_NO_QEMU:-}" ] || echo "wine-env: no way to run 32-bit programs here: the 64-bit copy is tested" >&2
        WINE_I386=none
    fi
    export WINE_I386 WINE_QEMU
}

# Runs the calling script again inside a user and mount namespace where i386 programs go to qemu-i386, when this
# machine needs that and this is not already inside; otherwise returns. Call it first: `wine_env_namespace "$0" "$@"`.
wine_env_namespace() { # script, its arguments
    [ -z "${WINE_IN_NAMESPACE:-}" ] || return 0
    wine_env__packages || return 1
    wine_env__mode
    [ "$WINE_I386" = qemu ] || return 0
    export WINE_IN_NAMESPACE=1
    exec unshare --user --map-root-user --mount -- bash "$WINE_ENV_ROOT/scripts/wine-env.sh" --enter bash "$@"
}

# Installs what is missing and sets WINE_BITS, WINELOADER and WINE (the loader to start programs with), and WINE64,
# the 64-bit loader for Wine's own tools and desktop where 32-bit programs are emulated (else WINE).
wine_env_install() {
    wine_env__packages || return 1
    wine_env__mode
    if wine_env__runs32; then
        WINE_BITS=32
        WINELOADER=/usr/lib/wine/wine
        WINE64=$WINELOADER
        [ "$WINE_I386" != qemu ] || WINE64=/usr/lib/wine/wine64
    else
        [ "$WINE_I386" != qemu ] || echo "wine-env: call wine_env_namespace first: 32-bit programs need it" >&2
        WINE_BITS=64
        WINELOADER=/usr/lib/wine/wine64
        WINE64=$WINELOADER
        local want=()
        read -ra want <<<"$(wine_env__missing g++-mingw-w64-x86-64-posix)"
        [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}" || return 1
    fi
    if ! "$WINELOADER" --version >/dev/null 2>&1; then
        echo "wine-env: neither the 32-bit nor the 64-bit Wine loader runs on this machine" >&2
        return 1
    fi
    WINE=$WINELOADER
    export WINE_BITS WINELOADER WINE WINE64
}

# One line for a summary: which build the suites run here.
wine_env_describe() {
    wine_env__mode
    case $WINE_I386 in
    native) echo "Wine ran the shipped i686 build" ;;
    qemu) echo "Wine ran the shipped i686 build (32-bit Wine under $("$WINE_QEMU" --version | head -1 |
        sed 's/ (.*//'), private namespace)" ;;
    *) echo "WARNING: the 64-bit copy was tested, not what ships (this machine runs no 32-bit Windows programs)" ;;
    esac
}

# The Windows form of a Unix path through Wine's Z: drive (the whole Unix file system).
wine_win_path() {
    local p
    p=$(realpath -m "$1")
    echo "Z:${p//\//\\}"
}

# Runs a Windows program (or a Wine builtin such as reg) in the prefix; gives up after WINE_ENV_TIMEOUT seconds.
# Wine's own tools run on WINE64 (native where our programs are emulated); reg then works on the 32-bit view, the
# one our programs see, unless told otherwise.
wine_run() {
    local loader=$WINE
    case $1 in
    reg)
        loader=$WINE64
        [ "$WINE64" = "$WINE" ] || [[ " $* " == *" /reg:"* ]] || set -- "$@" /reg:32
        ;;
    wineboot | regedit) loader=$WINE64 ;;
    esac
    timeout --kill-after=5 "$WINE_ENV_TIMEOUT" "$loader" "$@"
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
    "$WINE64" explorer /desktop=shot,800x600 "$@" >>"${WINE_DESKTOP_LOG:-/dev/null}" 2>&1 &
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
    case ${1:-} in
    --arch)
        wine_env__packages >&2
        wine_env__mode >&2
        [ "$WINE_I386" = none ] && echo x86_64 || echo i686
        exit
        ;;
    --describe)
        wine_env_describe
        exit
        ;;
    --enter)
        shift
        [ -n "${WINE_QEMU:-}" ] || { echo "wine-env: --enter without WINE_QEMU" >&2; exit 2; }
        wine_env__register || { echo "wine-env: cannot register qemu-i386 in this namespace" >&2; exit 1; }
        exec "$@"
        ;;
    esac
    [ $# -eq 1 ] || { echo "Usage: $0 DIR | --arch | --describe" >&2; exit 2; }
    wine_env_install
    wine_env_create "$1"
    wine_env_stop
    for v in HOME WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINELOADER WINE WINE_BITS WINE_DOCS_UNIX WINE_DOCS_WIN \
        WINE_TEMP_UNIX WINE_TEMP_WIN; do
        printf 'export %s=%q\n' "$v" "${!v}"
    done
fi
