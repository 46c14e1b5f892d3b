# The two commands of the README: `make demo` and `make test`.
# Both install the Debian packages they need (only the missing ones) and build from scratch when needed.
JOBS ?= $(shell nproc)
NATIVE := build
WINDOWS := build-win
DIST := dist

ASAN := build-asan
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 10

.PHONY: demo test native windows dist deps test-deps sanitize fuzz fuzz-smoke wine-programs test-wine bench clean

deps:
	scripts/deps.sh build win pictures help npm

native: deps
	scripts/configure.sh . $(NATIVE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(NATIVE) -j $(JOBS)

windows: deps
	scripts/configure.sh . $(WINDOWS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
	cmake --build $(WINDOWS) -j $(JOBS)

# The Ruffle files of the live wallpaper come from npm (package-lock.json pins them).
dist: native windows
	scripts/npm-deps.sh
	scripts/assemble-dist.sh $(NATIVE) $(WINDOWS) $(DIST)

demo: dist
	scripts/demo.sh $(NATIVE) $(DIST)

test-deps:
	scripts/deps.sh build win pictures help fuzz browser signing
	scripts/npm-deps.sh

# The whole native suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: test-deps
	scripts/configure.sh . $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each; a short run of each is part of `make test`.
fuzz: test-deps
	scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: test-deps
	scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

# The Windows programs the Wine suites run: the shipped i686 files of dist/ (32-bit Wine runs them natively or under
# qemu-i386 in a private namespace, scripts/wine-env.sh) with the Windows-only code's test programs and the live
# host's fake shell and runtime built for i686. Only where 32-bit programs cannot run at all, a 64-bit copy of
# everything made from the same sources, and the suites say so.
WINE_PROGRAMS := $(WINDOWS)/wine-programs
wine-programs: dist
	scripts/wine-programs.sh $(DIST) $(WINE_PROGRAMS) $(JOBS)

# The Windows programs under Wine: Windows-only code, silent installs, the wizard and the maker driven as a user.
test-wine: dist wine-programs
	scripts/wine-tests.sh $(NATIVE) $(WINE_PROGRAMS)

# The main suite runs last so that its summary closes the output.
test: test-deps dist sanitize fuzz-smoke test-wine
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# Speed, memory and size against gzip and pigz on generated Flash videos of about 10, 60 and 200 MB (kept in
# build/bench): a measurement that prints one table, not part of `make test`.
bench: dist
	scripts/deps.sh bench
	scripts/bench.sh $(NATIVE) $(DIST)

clean:
	rm -rf $(NATIVE) $(WINDOWS) $(DIST)
