# Two commands: `make test` builds and runs every test; `make run` builds and starts the program.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
BENCH_DIR := build/bench
RUN_DIR := build/run
TSAN_DIR := build/tsan
RELEASE_DIR := build/release
INSTALL_DIR := build/install
FUZZ_DIR := build/fuzz
# Seconds each harness runs in `make fuzz`, and how many run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
# The program keeps everything below its working directory: a private data directory per user.
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/ostrail

# Where `make install` puts the program; DESTDIR stages the whole tree below another root.
PREFIX ?= /usr/local

.PHONY: test deps bench run tsan fuzz fuzz-corpus clean release install

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTR_SANITIZE=ON -DOSTR_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The spelling checker and the thesaurus find the word lists built beside the program through
# OSTDATA, unless the user names a directory of their own.
run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTR_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target ostr ostr_dictionaries
	scripts/seed-data-dir "$(DATA_DIR)"
	cd "$(DATA_DIR)" && OSTDATA="$${OSTDATA:-$(CURDIR)/$(RUN_DIR)/data}" exec "$(CURDIR)/$(RUN_DIR)/src/app/ostr"

# The configuration a packager builds: Release, tests on, nothing else set. Its tests run too: a
# fault that only optimisation shows (uninitialised state, a race the sanitizers slow away) fails here.
release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

install: deps
	cmake -S . -B $(INSTALL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTR_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build $(INSTALL_DIR) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_DIR)

bench:
	@scripts/install-deps scripts/deps/bench/*.txt
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTR_TESTS=OFF -DOSTR_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# The tests of the background threads, once, under ThreadSanitizer: a build of their own (ASan and
# TSan do not mix). Not part of `make test`: the build alone takes minutes. The fault-injection
# fetches are left out: they run a program under fiu-run's preload, which a TSan runtime does not
# survive, and they test I/O failures, not threads.
TSAN_ENV := TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1" QT_QPA_PLATFORM=offscreen
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTR_TSAN=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target kit_tests shell_tests work_tests shell_ui_tests
	cd $(TSAN_DIR)/tests/kit && $(TSAN_ENV) ./kit_tests
	cd $(TSAN_DIR)/tests/shell && $(TSAN_ENV) ./shell_tests
	cd $(TSAN_DIR)/tests/work && $(TSAN_ENV) ./work_tests --gtest_filter='-FetchFaults.*'
	cd $(TSAN_DIR)/tests/shell/ui && $(TSAN_ENV) ./shell_ui_tests --gtest_filter='ThreadWiringTest.*:BackgroundCountTest.*'

fuzz:
	@scripts/install-deps scripts/deps/fuzz/*.txt
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTR_TESTS=OFF -DOSTR_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	scripts/run-fuzzers run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Folds what the last `make fuzz` found into the committed seeds, pruned to the inputs that add coverage.
fuzz-corpus:
	scripts/run-fuzzers merge $(FUZZ_DIR)

clean:
	rm -rf build
