# One entry point for building and testing. `make test` is what CI runs.
BUILD_DIR      ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
BENCH_BUILD_DIR ?= build-release
# `make fuzz`: seconds per target, and which targets (all when empty).
FUZZ_SECONDS   ?= 600
FUZZ_TARGETS   ?=
JOBS           ?= $(shell nproc)
BREVLOK_PROGRAM := tesmarin-brevlok

.PHONY: deps configure build build-asan test test-plain test-asan run gallery install clean format format-check build-fuzz test-fuzz fuzz bench

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON -DSANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)

# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan, in a build of their own.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DFUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_targets

test-plain: build
	bash scripts/run-tests.sh $(BUILD_DIR)

test-asan: build-asan
	bash scripts/run-tests.sh $(ASAN_BUILD_DIR)

# A short run of every fuzz target: a few seconds each, from the kept corpora.
# Starts from the tree's corpora alone, not from what long runs collected.
test-fuzz: build-fuzz
	rm -rf $(FUZZ_BUILD_DIR)/fuzz-corpus-short
	FUZZ_CORPUS_DIR=$(FUZZ_BUILD_DIR)/fuzz-corpus-short bash scripts/run-fuzz.sh $(FUZZ_BUILD_DIR) 4

# Long fuzzing runs: FUZZ_SECONDS per target, e.g. `make fuzz FUZZ_SECONDS=3600
# FUZZ_TARGETS=history_file`. What a run learns stays in $(FUZZ_BUILD_DIR)/fuzz-corpus.
fuzz: build-fuzz
	bash scripts/run-fuzz.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Checks that every source is formatted as .clang-format says, builds and runs the whole
# suite twice, plain and under AddressSanitizer and UBSan, and runs each fuzz target for a
# few seconds.
test: format-check test-plain test-fuzz test-asan

# Benchmarks against a bare Qt program, on a private desktop, from a Release build. Not
# part of `make test`; takes 15 to 20 minutes (BENCH_ROUNDS, BENCH_IDLE_SECONDS ... in
# bench/bench_main.cpp shorten it).
bench: deps
	cmake -S . -B $(BENCH_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target $(BREVLOK_PROGRAM) App brevlok-reference brevlok-bench
	tests/integration/with-desktop.sh $(BENCH_BUILD_DIR)/bin/brevlok-bench \
	    $(BENCH_BUILD_DIR)/bin/$(BREVLOK_PROGRAM) $(BENCH_BUILD_DIR)/bin/brevlok-reference

# Builds the program alone (no tests) and starts it on the current desktop. The build tree
# is laid out as an installation (bin/, lib/<program>/, share/<program>/), so it runs from there.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tesmarin-brevlok App
	$(BUILD_DIR)/bin/tesmarin-brevlok

# Draws every screen state in the light and the dark appearance to PNG files in
# $(BUILD_DIR)/gallery/.
gallery: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target gallery
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/gallery $(BUILD_DIR)/gallery

# Installs the program, the App library, the engine and the assets below PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The tree's C++ sources: what git tracks, or every source below the code folders where the
# tree is not a git checkout.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || \
    find app engine plugins host tests fuzz bench -name '*.cpp' -o -name '*.h')

format:
	clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run -Werror $(SOURCES) && echo "Every source is formatted."

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(BENCH_BUILD_DIR)
