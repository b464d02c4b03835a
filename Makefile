# make run  — installs what is missing, builds Release, writes the sample image, opens it.
# make test — installs what is missing, builds Debug with ASan+UBSan, runs every test, the lint
#             and the fuzzers.
# make windows — tirvol.exe and tirvolx100.exe for Windows, the zip and the installer;
# make test-windows — their tests under wine.

RELEASE := build/release
DEBUG := build/debug
WINDOWS := build/windows
# The Windows programs are built with the toolchain of Qt for MinGW (built once into a cache
# outside the clone by scripts/build-qt-windows.sh), which loads the project's own toolchain.
QT_WINDOWS = $(shell bash scripts/build-qt-windows.sh --print)
WINDOWS_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=$(QT_WINDOWS)/lib/cmake/Qt6/qt.toolchain.cmake \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
# A build folder configured before with another toolchain is configured anew.
fresh_windows = grep -qs 'qt.toolchain.cmake' $(1)/CMakeCache.txt || rm -rf $(1)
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
	@$(MAKE) --no-print-directory lint
	@bash scripts/install-deps.sh --fuzz
	bash fuzz/run 30

fuzz:
	@bash scripts/install-deps.sh --fuzz
	bash fuzz/run 30

# The two Debian packages, built as Debian builds them (dpkg-buildflags with every hardening
# feature: fortify, stack protector, relro and bindnow, PIE) in build/package:
# build/package/package/tirvol_VERSION_amd64.deb (the command line, no Qt) and
# tirvolx100_VERSION_amd64.deb (the window), then lintian on both (errors and warnings fail).
PACKAGE := build/package
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIRVOL_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE) -j $(JOBS)
	cmake --build $(PACKAGE) --target package
	lintian --allow-root --info --fail-on error,warning $(PACKAGE)/package/*.deb

# Every C++ file laid out as .clang-format says, and clang-tidy with the checks in .clang-tidy
# over the program's sources (about a minute); a finding fails.
lint: build-debug
	@bash scripts/install-deps.sh --lint
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
	run-clang-tidy -p $(DEBUG) -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
	  '^$(CURDIR)/src/'

# For 64-bit Windows, cross-built with MinGW-w64 against Qt for MinGW: tirvol.exe (linked
# statically) and tirvolx100.exe (the window, with Qt's DLLs), then in build/windows
#   tirvolx100-VERSION-windows-x86_64.zip  the programs, the DLLs they load, the sample map;
#   tirvolx100-setup.exe                   the installer.
windows:
	@bash scripts/install-deps.sh --windows
	@$(call fresh_windows,$(WINDOWS))
	cmake -S . -B $(WINDOWS) -G Ninja $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DTIRVOL_TESTS=OFF
	cmake --build $(WINDOWS) -j $(JOBS) --target windows-zip windows-installer

windows-zip: windows

# The core's, the command line's and the window's tests (GoogleTest, the golden cases, Qt
# Test offscreen) built with the cross compiler and run under wine; every command of
# tests/windows/compare.sh run by both builds with their outputs and files compared; the
# shipped window driven under wine beside the Linux one (tests/windows/real_window.sh); the
# installer installed and removed (tests/windows/installer.sh).
test-windows: build-debug
	@bash scripts/install-deps.sh --windows
	@$(call fresh_windows,$(WINDOWS)-tests)
	cmake -S . -B $(WINDOWS)-tests -G Ninja $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DTIRVOL_TESTS=ON -DTIRVOL_LINUX_TIRVOL=$(CURDIR)/$(DEBUG)/tirvol \
	  -DTIRVOL_LINUX_TIRVOLX100=$(CURDIR)/$(DEBUG)/tirvolx100
	cmake --build $(WINDOWS)-tests -j $(JOBS)
	ctest --test-dir $(WINDOWS)-tests --output-on-failure -j $(JOBS)

clean:
	rm -rf build
