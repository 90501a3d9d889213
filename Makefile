# Entry points: `make test` (set-up, build, the whole test suite, which
# replays every fuzz target's corpus), `make fuzz` (each fuzz target run under
# the fuzzer for FUZZ_S seconds; needs clang 16) and, once the console engine
# exists, `make demo`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FUZZ_DIR ?= build-fuzz
FUZZ_S ?= 60
FUZZ_CC ?= clang-16
FUZZ_CXX ?= clang++-16

.PHONY: all deps configure build test fuzz clean

all: build

deps:
	@bash scripts/install_deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLVR_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@bash scripts/install_fuzz_deps.sh
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=$(FUZZ_CC) \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DTLVR_FUZZ=ON -DTLVR_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target tlvr_fuzz_targets
	@bash scripts/run_fuzz_targets.sh $(FUZZ_DIR) $(FUZZ_S) $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)
