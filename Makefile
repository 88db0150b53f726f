# Convenience entry points; the build itself is CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
FILE ?= runtime/sample.txt

.PHONY: all build run test asan test-asan bench soak test-large screen-check install uninstall clean fuzz fuzz-build fuzz-smoke

all: build

# What a fresh machine lacks is installed first (scripts/setup.sh): what
# building needs, and for the test targets the host-test tools too.
SETUP ?= build

build:
	@scripts/setup.sh $(SETUP)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The build tree's help pages are those of the source tree. A user without a
# startup file of their own ($KEZINIT, ~/.kezrc or $KEZ/.kezrc, also with "_")
# gets the shipped runtime/kezrc, as after copying it to ~/.kezrc as the
# README says; "kez" itself starts in 'compatible' mode without one.
# KEZRC=NONE reads none.
OWN_KEZRC = $(KEZINIT)$(wildcard $(HOME)/.kezrc $(HOME)/_kezrc $(if $(KEZ),$(KEZ)/.kezrc $(KEZ)/_kezrc))
KEZRC ?= $(if $(OWN_KEZRC),,$(CURDIR)/runtime/kezrc)

run: build
	KEZRUNTIME="$${KEZRUNTIME:-$(CURDIR)/runtime}" ./$(BUILD)/kez $(if $(KEZRC),-u "$(KEZRC)") $(FILE)

test: SETUP = test
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-smoke

# The fuzz targets (clang, libFuzzer, both sanitizers) in build-fuzz/:
# 'make fuzz' runs each for FUZZ_SECONDS from its seeds and its corpus
# (kept in build-fuzz/fuzz-work/), FUZZ_JOBS at a time, and prints the
# executions per second and the coverage reached; 'make test' runs each on
# its seeds and 300 inputs made from them with a fixed random seed.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS ?=

fuzz-build:
	@scripts/setup.sh fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEZ_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	python3 tests/fuzz/run_fuzz.py --bin build-fuzz/fuzz --work build-fuzz/fuzz-work \
	  --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) $(FUZZ_TARGETS) </dev/null

fuzz-smoke: fuzz-build
	cd build-fuzz && ctest --output-on-failure -j $(JOBS) </dev/null

# The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/setup.sh test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKEZ_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Long random key runs checked against an independent model of the edits,
# under the sanitizers (tests/soak/README.md). Run on demand; not part of
# 'make test'. SEED, RUNS, KEYS (per run) and SIZE (bytes of the file) are
# passed on when given, SOAK_ARGS as it is.
soak:
	@scripts/setup.sh build
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKEZ_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS) --target kez
	python3 tests/soak/soak.py --kez build-asan/kez $(if $(SEED),--seed $(SEED)) \
	  $(if $(RUNS),--runs $(RUNS)) $(if $(KEYS),--keys $(KEYS)) \
	  $(if $(SIZE),--size $(SIZE)) $(SOAK_ARGS)

# Files and swap files past 2 and 4 GB through the whole editor
# (tests/large/large_files.py): a sparse 3 GB file loaded, changed at its end
# and written; a swap file grown past 4 GB and read back. Run on demand, not
# part of 'make test': each writes gigabytes. LARGE_DIR is the folder for
# the files (the temporary folder when not given).
test-large: build
	python3 tests/large/large_files.py --kez $(BUILD)/kez $(if $(LARGE_DIR),--dir $(LARGE_DIR))

# Random command sequences typed into the editor in tmux, in one burst and
# key by key: the screen must equal a full redraw (tests/screen/). RUNS,
# SEED and LENGTH (commands per sequence) are passed on when given.
screen-check: build
	python3 tests/screen/screen_check.py $(BUILD)/kez --runs $(or $(RUNS),200) \
	  $(if $(SEED),--seed $(SEED)) $(if $(LENGTH),--length $(LENGTH))

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target kez_bench
	./$(BUILD)/kez_bench

# make install [PREFIX=dir] [DESTDIR=staging-dir]: the program, its other
# names, the runtime files, the manual page and the desktop entry (the
# prefix is CMake's default unless PREFIX is given). make uninstall removes
# what the last install from $(BUILD) put in place (its install_manifest.txt).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

uninstall:
	@DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

clean:
	rm -rf $(BUILD) build-asan build-fuzz
