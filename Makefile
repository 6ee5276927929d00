# Two commands: `make test` builds and runs every test; `make run` builds and starts the program.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
BENCH_DIR := build/bench
RUN_DIR := build/run
FUZZ_DIR := build/fuzz
# Seconds each harness runs in `make fuzz`, and how many run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
# The program keeps everything below its working directory: a private data directory per user.
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/ostrail

.PHONY: test deps bench run fuzz fuzz-corpus clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTR_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTR_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target ostr
	scripts/seed-data-dir "$(DATA_DIR)"
	cd "$(DATA_DIR)" && exec "$(CURDIR)/$(RUN_DIR)/src/app/ostr"

bench:
	@scripts/install-deps scripts/deps/bench/*.txt
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTR_TESTS=OFF -DOSTR_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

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
