# Convenience entry points; the build itself is CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
FILE ?= runtime/sample.txt

.PHONY: all build run test asan test-asan bench soak clean

all: build

# What a fresh machine lacks is installed first (scripts/setup.sh): what
# building needs, and for the test targets the host-test tools too.
SETUP ?= build

build:
	@scripts/setup.sh $(SETUP)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kez $(FILE)

test: SETUP = test
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target kez_bench
	./$(BUILD)/kez_bench

clean:
	rm -rf $(BUILD) build-asan
