# Entry points: `make test` (set-up, build, the whole test suite, which
# replays every fuzz target's corpus), `make fuzz` (each fuzz target run under
# the fuzzer for FUZZ_S seconds; needs clang 16), `make demo` (the console
# engine refines the bundled silicon pattern in a scratch directory) and
# `make docs-pictures` (the pictures of the windowed programs' pages in docs/,
# drawn headless through the GUI kit's test driver).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FUZZ_DIR ?= build-fuzz
FUZZ_S ?= 60
FUZZ_CC ?= clang-16
FUZZ_CXX ?= clang++-16
DEMO_DIR ?= $(BUILD_DIR)/demo
DEMO_FILES = engine/console/demo/silicon.pcr engine/console/demo/silicon.dat

.PHONY: all deps configure build test fuzz demo docs-pictures clean

all: build

deps:
	@bash scripts/install_deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLVR_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The bundled files are copied, never run in place: the run rewrites its
# control file.
demo: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target px2k
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR) && cp $(DEMO_FILES) $(DEMO_DIR)/
	@cd $(DEMO_DIR) && $(abspath $(BUILD_DIR))/engine/console/px2k silicon
	@echo "The demo's results are in $(DEMO_DIR) (silicon.out is the run's listing):" && ls $(DEMO_DIR)

docs-pictures: build
	@bash scripts/generate_docs_pictures.sh $(BUILD_DIR)

fuzz: deps
	@bash scripts/install_fuzz_deps.sh
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=$(FUZZ_CC) \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DTLVR_FUZZ=ON -DTLVR_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target tlvr_fuzz_targets
	@bash scripts/run_fuzz_targets.sh $(FUZZ_DIR) $(FUZZ_S) $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)
