# Two entry points for a fresh Debian or Ubuntu machine: `make run` and `make test`.
PRESET ?= dev
BUILD_DIR = build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test asan bench screenshot format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@scripts/run-demo

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan: deps
	@test -f build-asan/build.ninja || cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	@test -f build-release/build.ninja || cmake --preset release
	cmake --build --preset release -j $(JOBS)
	build-release/bin/orvendel-bench

screenshot: build
	@scripts/screenshot

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-release build-asan
