# The two commands of the README: `make demo` and `make test`.
# Both install the Debian packages they need (only the missing ones) and build from scratch when needed.
JOBS ?= $(shell nproc)
NATIVE := build
WINDOWS := build-win
DIST := dist

.PHONY: demo test native windows dist deps fuzz clean

deps:
	scripts/deps.sh build win pictures help

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

windows: deps
	cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

dist: native windows
	scripts/assemble-dist.sh $(NATIVE) $(WINDOWS) $(DIST)

demo: dist
	scripts/demo.sh $(NATIVE) $(DIST)

test: dist
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(NATIVE) $(WINDOWS) $(DIST)
