# Two entry points for a fresh Debian or Ubuntu machine: `make run` and `make test`.
PRESET ?= dev
JOBS ?= $(shell nproc)
# ccache speeds up rebuilds when it is there; nothing needs it.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build_dir = $(if $(filter dev,$(1)),build,build-$(1))
BUILD_DIR = $(call build_dir,$(PRESET))

.PHONY: all deps configure build run run-tango test asan tsan bench fuzz fuzz-long screenshot format format-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake --preset $(PRESET) $(LAUNCHER)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# `make run` looks for a display first, then builds only the three programs
# it runs (the panel file is copied when the build folder is configured).
# RUN_ARGS go to the panel, e.g. RUN_ARGS="-platform offscreen".
RUN_ARGS ?=
RUN_TARGETS = orvendel orvendel-sim orvendelctl
run:
	@scripts/run-demo --check-display -- $(RUN_ARGS)
	@$(MAKE) --no-print-directory configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target $(RUN_TARGETS)
	@scripts/run-demo -- $(RUN_ARGS)

# The demo lasers as Tango devices: the simulator and orvendel-tango, no
# Tango database (scripts/run-tango; TANGO_PORT sets the port).
TANGO_PORT ?= 45450
run-tango: build
	@scripts/run-tango $(TANGO_PORT)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan: deps
	@test -f build-asan/build.ninja || cmake --preset asan $(LAUNCHER)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The tests of actions on many threads (label "threads") under ThreadSanitizer;
# only their programs are built.
TSAN_TARGETS = core_threads_test sim_pipeline_test
tsan: deps
	@test -f build-tsan/build.ninja || cmake --preset tsan $(LAUNCHER)
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j $(JOBS)

# The measurement table (bench/table): each figure of ours beside its bare
# baseline, measured in the same run on a release build. BENCH_ARGS passes
# options to the driver, e.g. BENCH_ARGS="--runs 41 --only panel".
# BENCH_PRESET=dev with BENCH_ARGS="$(BENCH_CHECK)" is the short check CI runs
# on the build its tests used: every figure measured, no target enforced.
# Configured every time, so that a release tree made before Google Benchmark
# was installed gains its benchmarks.
BENCH_ARGS ?=
BENCH_PRESET ?= release
BENCH_CHECK = --runs 3 --sim-seconds 2 --check-only
bench:
	@scripts/install-deps --bench
	cmake --preset $(BENCH_PRESET) $(LAUNCHER) >/dev/null
	cmake --build --preset $(BENCH_PRESET) -j $(JOBS)
	$(call build_dir,$(BENCH_PRESET))/bin/orvendel-bench-table $(BENCH_ARGS)

# Each fuzzer runs briefly on its committed seeds; new finds go to build-fuzz/corpus,
# crashing inputs to build-fuzz/artifacts. FUZZ_SECONDS sets the time per fuzzer;
# every fuzz/fuzz_*.cpp is a fuzzer. Each runs even after one failed.
FUZZ_SECONDS ?= 20
FUZZERS = $(sort $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp))))

fuzz:
	@scripts/install-deps --fuzz
	@test -f build-fuzz/build.ninja || cmake --preset fuzz $(LAUNCHER)
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZERS)
	@mkdir -p build-fuzz/artifacts
	@failed=; for f in $(FUZZERS); do \
	  mkdir -p build-fuzz/corpus/$$f; \
	  seeds=; [ -d fuzz/corpus/$$f ] && seeds=fuzz/corpus/$$f; \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp build-fuzz/bin/$$f \
	    -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/artifacts/$$f- \
	    build-fuzz/corpus/$$f $$seeds || failed="$$failed $$f"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failed:$$failed"; exit 1; fi

# The long run for a quiet machine: an hour per fuzzer unless FUZZ_SECONDS
# (given on the command line or in the environment) says otherwise.
FUZZ_LONG_SECONDS = $(if $(filter command line environment,$(origin FUZZ_SECONDS)),$(FUZZ_SECONDS),3600)
fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_LONG_SECONDS)

screenshot: build
	@scripts/install-deps --screenshot
	@scripts/screenshot

# C and C++ sources under version control, formatted by .clang-format.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.c')

format:
	@command -v clang-format >/dev/null || scripts/install-deps --format
	clang-format -i $(FORMAT_FILES)

format-check:
	@command -v clang-format >/dev/null || scripts/install-deps --format
	@clang-format --dry-run -Werror $(FORMAT_FILES) && echo "format-check: every file as clang-format has it"

clean:
	rm -rf build build-release build-asan build-tsan build-fuzz
