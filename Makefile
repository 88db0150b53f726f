# Convenience entry points; the build itself is CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
FILE ?= runtime/sample.txt

.PHONY: all build run test asan test-asan bench install uninstall clean

all: build

# What a fresh machine lacks is installed first (scripts/setup.sh): what
# building needs, and for the test targets the host-test tools too.
SETUP ?= build

build:
	@scripts/setup.sh $(SETUP)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The build tree's help pages are those of the source tree.
run: build
	KEZRUNTIME="$${KEZRUNTIME:-$(CURDIR)/runtime}" ./$(BUILD)/kez $(FILE)

test: SETUP = test
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/setup.sh test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKEZ_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) build-asan
