# Two commands: `make test` builds and runs every test; `make run` builds and starts the program.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
BENCH_DIR := build/bench
RUN_DIR := build/run
# The program keeps everything below its working directory: a private data directory per user.
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/ostrail

RELEASE_DIR := build/release

.PHONY: test deps bench run clean release

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOSTR_SANITIZE=ON -DOSTR_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTR_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target ostr
	scripts/seed-data-dir "$(DATA_DIR)"
	cd "$(DATA_DIR)" && exec "$(CURDIR)/$(RUN_DIR)/src/app/ostr"

# The configuration a packager builds: Release, tests on, nothing else set.
release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

bench:
	@scripts/install-deps scripts/deps/bench/*.txt
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTR_TESTS=OFF -DOSTR_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
