# Two entry points for a fresh Debian or Ubuntu machine: `make run` and `make test`.
PRESET ?= dev
BUILD_DIR = build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test asan bench fuzz screenshot format clean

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

# Each fuzzer runs briefly on its committed seeds; new finds go to build-fuzz/corpus,
# crashing inputs to build-fuzz/artifacts. FUZZ_SECONDS sets the time per fuzzer.
FUZZ_SECONDS ?= 20
FUZZERS = fuzz_sim_decoder fuzz_encoders fuzz_laser_file

fuzz:
	@scripts/install-deps --fuzz
	@test -f build-fuzz/build.ninja || cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p build-fuzz/artifacts
	@set -e; for f in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$f; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp build-fuzz/bin/$$f \
	    -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/artifacts/$$f- \
	    build-fuzz/corpus/$$f fuzz/corpus/$$f; \
	done

screenshot: build
	@scripts/screenshot

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-release build-asan
