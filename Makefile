# Entry points: `make demo` builds and runs the host; `make check` builds and runs every test.
JOBS ?= $(shell nproc)
# Warnings in the product's own code are errors where CI builds (cmake/QelWarnings.cmake);
# `make build WERROR=ON` does the same here.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=

.PHONY: all deps build build-tree build-headers build-asan build-asan-tree build-asan-headers build-tsan test test-asan test-asan-units test-asan-hosts tsan fuzz check demo clean

all: build

deps:
	./scripts/deps.sh

# Configuring every time is cheap and picks up modules that appeared since the last run.
# `make build` makes the tree and then compiles each product header alone
# (cmake/QelHeaderCheck.cmake); `make check` makes the two apart, the headers beside the
# sanitized tests.
build: build-tree build-headers

build-tree: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

build-headers: build-tree
	cmake --build build -j $(JOBS) --target qel_headers_alone

# The sanitized tree is clang's (it compiles a unit in about half g++'s time), and so the tree
# where clang's warnings and clang's check of each header alone are made (QEL_HEADER_CHECK,
# which the sanitizers' trees otherwise leave out): every product source and header goes through
# the fuzz build's compiler too. `make build-asan` makes the tree and then its header check;
# `make check` makes the two apart, as for build/. A tree that another compiler configured is
# made anew, since CMake keeps a tree's first compiler.
build-asan: build-asan-tree build-asan-headers

build-asan-tree: deps
	@if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$$' build-asan/CMakeCache.txt; then \
	  echo "build-asan/ was configured with another compiler: removing it"; rm -rf build-asan; fi
	CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_HEADER_CHECK=ON -DQEL_BENCH=OFF -DQEL_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)

build-asan-headers: build-asan-tree
	cmake --build build-asan -j $(JOBS) --target qel_headers_alone

test: build-tree
	ctest --test-dir build -j $(JOBS) --output-on-failure --timeout 300

# intercept_tls_get_addr=0: where the sanitizer runtime cannot find a dynamic TLS block among its
# allocations and the block starts 16 bytes past a page, it guesses the block's extent from a
# header that glibc no longer writes, and records a made-up range that the leak check's tracer
# crashes reading at exit ("Tracer caught signal 11"), as a database engine module's blocks
# showed. Without the record, the blocks stay reachable through each thread's own table, so what
# they hold is still not taken for a leak.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The two-host tests start two or three hosts of many threads each, several times slower under
# the sanitizer and hold 0.4 to 0.8 GB each: each test that runs hosts counts as two of the jobs
# (SANITIZED_PROCESSORS and SANITIZED_TESTS in host/replication/CMakeLists.txt) and takes a slot
# of the resource `hosts`, of which SANITIZED_HOST_TESTS (half of JOBS, rounded up) run at once,
# so that they run beside the other tests within one budget and the build's time factor covers
# their waits. (Without the cap, twelve of them at once could run the memory and disk short.)
# Even so the sanitized tests wait far more than they compute: at JOBS jobs they kept about 11
# of 15 cores busy, so they run SANITIZED_JOBS, eight fifths of JOBS (24 on 15 cores), which
# keeps the processor busy with them and the builds beside them.
# test-asan-units and test-asan-hosts run one part alone.
SANITIZED_JOBS ?= $(shell echo $$(( $(JOBS) * 8 / 5 )))
SANITIZED_HOST_TESTS ?= $(shell echo $$(( ($(JOBS) + 1) / 2 )))
SANITIZED_CTEST = printf '{"version": {"major": 1, "minor": 0}, "local": [{"hosts": [{"id": "0", "slots": %d}]}]}\n' \
  $(SANITIZED_HOST_TESTS) > build-asan/hosts.json && $(ASAN_ENV) ctest --test-dir build-asan \
  -j $(SANITIZED_JOBS) --resource-spec-file $(CURDIR)/build-asan/hosts.json --output-on-failure --timeout 600
test-asan: build-asan-tree
	$(SANITIZED_CTEST)
test-asan-units: build-asan-tree
	$(SANITIZED_CTEST) -LE '^host_replication$$'
test-asan-hosts: build-asan-tree
	$(SANITIZED_CTEST) -L '^host_replication$$'

# ThreadSanitizer over every label of the tree's programs (not `layering` and `scripts`, which
# check the tree and its scripts); not part of `make check`. The labels whose programs load the
# database engine run without deadlock detection: the engine holds more than the 64 locks at once
# that the sanitizer can track.
TSAN_LABELS ?= standard platform exp_eval security ace_ext extended extended_plugins \
  rconsole_base dhcp_base prst_generic dhcp_database host_dhcp loadsplit pulsewire tallyhook fanshare
TSAN_ENGINE_LABELS ?= oodb oodb_persistence oodb_persistence_firebird prst_generic_firebird \
  dhcp_database_firebird host host_db bindprobe leasecast host_replication
# The engine labels' tests run one or two hosts of many threads each, several times slower under
# the sanitizer: half as many run at once, so that the build's time factor covers their waits.
TSAN_ENGINE_JOBS ?= $(shell echo $$(( ($(JOBS) + 1) / 2 )))
TSAN_OPTIONS_BASE = suppressions=$(CURDIR)/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1
tsan_labels = '^($(subst $(eval) ,|,$(strip $(1))))$$'

build-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_TSAN=ON -DQEL_BENCH=OFF -DQEL_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j $(JOBS)

tsan: build-tsan
	TSAN_OPTIONS="$(TSAN_OPTIONS_BASE)" \
	  ctest --test-dir build-tsan -j $(JOBS) -L $(call tsan_labels,$(TSAN_LABELS)) --output-on-failure --timeout 900
	TSAN_OPTIONS="$(TSAN_OPTIONS_BASE) detect_deadlocks=0" \
	  ctest --test-dir build-tsan -j $(TSAN_ENGINE_JOBS) -L $(call tsan_labels,$(TSAN_ENGINE_LABELS)) --output-on-failure --timeout 900

# A short bounded run of every fuzz target (libFuzzer with ASan and UBSan); each packet target
# runs FUZZ_PACKET_INPUTS inputs, or FUZZ_PACKET_SECONDS if that comes first, and each reader
# target FUZZ_READER_INPUTS inputs, or FUZZ_SECONDS.
FUZZ_SECONDS ?= 10
FUZZ_PACKET_SECONDS ?= 40
FUZZ_PACKET_INPUTS ?= 10000
FUZZ_READER_INPUTS ?= 20000
fuzz: deps
	@for script in fuzz/run*.sh; do echo "== $$script"; \
	  case $$script in */run_packets.sh) args="$(FUZZ_PACKET_SECONDS) $(FUZZ_PACKET_INPUTS)" ;; \
	    */run_readers.sh) args="$(FUZZ_SECONDS) $(FUZZ_READER_INPUTS)" ;; *) args="$(FUZZ_SECONDS)" ;; esac; \
	  $$script $$args >/dev/null 2>fuzz-$$(basename $$script .sh).log || { tail -40 fuzz-$$(basename $$script .sh).log; exit 1; }; done

# Each test stage runs beside the next stages' builds, which take the processor time the tests
# leave idle (scripts/check.sh); the stages are those of `make test test-asan fuzz`.
check:
	./scripts/check.sh

# Runs the stand-in host once with the example configuration and every plug-in of the build.
demo: build
	@mkdir -p build/plugins
	./build/host/qelhost --config host/examples/qelhost.conf --plugins build/plugins --once

clean:
	rm -rf build build-asan build-clang build-tsan build-logs
