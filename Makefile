# make run  — installs what is missing, builds Release, writes the sample image, opens it.
# make test — installs what is missing, builds Debug with ASan+UBSan, runs every test.
# make windows — tirvol.exe for Windows; make test-windows — its tests under wine.

RELEASE := build/release
DEBUG := build/debug
WINDOWS := build/windows
WINDOWS_TOOLCHAIN := -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
SAMPLE := $(RELEASE)/sample/x100demo.bin
JOBS ?= $(shell nproc)

.PHONY: deps run test build-release build-debug bench fuzz lint package clean windows test-windows windows-zip

deps:
	@bash scripts/install-deps.sh

build-release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIRVOL_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

build-debug: deps
	cmake -S . -B $(DEBUG) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRVOL_SANITIZE=ON
	cmake --build $(DEBUG) -j $(JOBS)

run: build-release
	@bash scripts/run-sample.sh $(RELEASE)

test: build-debug
	ctest --test-dir $(DEBUG) --output-on-failure -j $(JOBS)
	@bash scripts/install-deps.sh --fuzz
	bash fuzz/run 30

fuzz:
	@bash scripts/install-deps.sh --fuzz
	bash fuzz/run 30

# The Debian package of the Release build: build/release/package/tirvolx100_VERSION_amd64.deb.
package: build-release
	cmake --build $(RELEASE) --target package

# clang-tidy with the checks in .clang-tidy over the program's sources (about a minute).
lint: build-debug
	@bash scripts/install-deps.sh --lint
	run-clang-tidy -p $(DEBUG) -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
	  '^$(CURDIR)/src/'

# tirvol.exe for 64-bit Windows, cross-built with MinGW-w64 and linked statically:
# build/windows/tirvol.exe. The window is not built for Windows (no Qt for MinGW here).
windows:
	@bash scripts/install-deps.sh --windows
	cmake -S . -B $(WINDOWS) -G Ninja $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DTIRVOL_TESTS=OFF
	cmake --build $(WINDOWS) -j $(JOBS) --target tirvol

# build/windows/tirvol-VERSION-windows-x86_64.zip: tirvol.exe, the sample map, a README.
windows-zip: windows
	cmake --build $(WINDOWS) --target windows-zip

# The core's and the command line's tests (GoogleTest and the golden cases) built with the
# cross compiler and run under wine, and every command of tests/windows/compare.sh run by both
# builds with their outputs and files compared.
test-windows: build-debug
	@bash scripts/install-deps.sh --windows
	cmake -S . -B $(WINDOWS)-tests -G Ninja $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DTIRVOL_TESTS=ON -DTIRVOL_LINUX_TIRVOL=$(CURDIR)/$(DEBUG)/tirvol
	cmake --build $(WINDOWS)-tests -j $(JOBS)
	ctest --test-dir $(WINDOWS)-tests --output-on-failure -j $(JOBS)

clean:
	rm -rf build
