# make run  — installs what is missing, builds Release, writes the sample image, opens it.
# make test — installs what is missing, builds Debug with ASan+UBSan, runs every test.

RELEASE := build/release
DEBUG := build/debug
SAMPLE := $(RELEASE)/sample/x100demo.bin
JOBS ?= $(shell nproc)

.PHONY: deps run test build-release build-debug bench fuzz lint package clean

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

clean:
	rm -rf build
