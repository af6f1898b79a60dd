# Entry points: `make demo` builds and runs the host; `make check` builds and runs every test.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build build-asan test test-asan check demo clean

all: build

deps:
	./scripts/deps.sh

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BENCH=OFF $(CMAKE_FLAGS)

build: deps build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

test: build
	ctest --test-dir build -j $(JOBS) --output-on-failure --timeout 300

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan -j $(JOBS) --output-on-failure --timeout 600

check: test test-asan

# Runs the stand-in host once with the example configuration and every plug-in of the build.
demo: build
	@mkdir -p build/plugins
	./build/host/qelhost --config host/examples/qelhost.conf --plugins build/plugins --once

clean:
	rm -rf build build-asan
