#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/fuzz.sh SECONDS_PER_TARGET [TARGET...]   (targets: Package PackageEnd Project Lines Movie Inflate
# LiveManifest UninstallRecord)
set -euo pipefail
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(Package PackageEnd Project Lines Movie Inflate LiveManifest UninstallRecord)
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

CC=clang CXX=clang++ "$root/scripts/configure.sh" "$root" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON \
    -DTESSARY_SKIP="maker;tools;data;maker/generation"
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus" "$build/findings/$t"
    log="$build/fuzz_$t.log"
    # New inputs go to the build folder's corpus; the committed seeds are read only.
    if "$build/tests/fuzz/fuzz_$t" "$corpus" "$root/tests/fuzz/corpus/$t" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t/" >"$log" 2>&1; then
        execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
        echo "fuzz $t: ${seconds}s, $execs runs, coverage $cov edges, no finding"
    else
        echo "fuzz $t: FINDING (see $log and $build/findings/$t/)"
        tail -40 "$log"
        status=1
    fi
done
exit $status
