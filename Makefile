# loopcalc: a thin wrapper around CMake.  `make run` and `make test` are all a newcomer needs.

PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
PRINTER_FILE := $(BUILD)/printer-output.prn

# Debian packages the build and the tests need; each is installed when its check fails.
REQUIRED := g++:g++ cmake:cmake tmux:tmux
REQUIRED_FILES := /usr/include/gtest/gtest.h:googletest:libgtest-dev \
                  /usr/include/gmock/gmock.h:googletest:libgmock-dev

.PHONY: all build run test unit e2e asan install bench exhaustive fuzz clean deps

all: build

deps:
	@missing=""; \
	for pair in $(REQUIRED); do \
	    tool=$${pair%%:*}; pkg=$${pair##*:}; \
	    command -v $$tool >/dev/null 2>&1 || missing="$$missing $$pkg"; \
	done; \
	for entry in $(REQUIRED_FILES); do \
	    file=$${entry%%:*}; pkgs=$${entry#*:}; \
	    [ -e $$file ] || missing="$$missing $$(echo $$pkgs | tr ':' ' ')"; \
	done; \
	command -v make >/dev/null 2>&1 || missing="$$missing make"; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        echo "Installing:$$missing"; \
	        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	    else \
	        echo "Missing packages. Run:"; \
	        echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
	        exit 1; \
	    fi; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@echo "The printer is the file $(PRINTER_FILE)"
	./$(BUILD)/loopcalc --printer $(PRINTER_FILE)

unit: build
	ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

e2e: build
	ctest --test-dir $(BUILD) -L e2e --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLOOPCALC_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests
	ctest --test-dir $(ASAN_BUILD) -L unit --output-on-failure -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) asan

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

exhaustive: build
	./$(BUILD)/format_single_exhaustive

# libFuzzer targets; clang 16 is the first whose libstdc++ support has std::source_location.
# The key decoder never holds more than one unfinished sequence of at most 32 bytes, so
# inputs of 128 bytes reach every state it has; the line input needs room for a full line
# of 255 characters and the edits around it.
FUZZ_CXX ?= clang++-16
fuzz: deps
	@command -v $(FUZZ_CXX) >/dev/null 2>&1 || { \
	    if [ "$$(id -u)" = 0 ]; then \
	        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y clang-16 libclang-rt-16-dev; \
	    else \
	        echo "Missing packages. Run:"; \
	        echo "  sudo apt-get update && sudo apt-get install -y clang-16 libclang-rt-16-dev"; \
	        exit 1; \
	    fi; }
	CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPCALC_FUZZ=ON \
	    -DLOOPCALC_BENCH=OFF -DLOOPCALC_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target line_input_fuzz key_decoder_fuzz
	@echo "Run each in a corpus folder of its own (created first; .fuzz*/ stays out of git):"
	@echo "  mkdir -p .fuzz-line-input .fuzz-key-decoder"
	@echo "  $(FUZZ_BUILD)/line_input_fuzz -max_total_time=600 -max_len=2048 .fuzz-line-input"
	@echo "  $(FUZZ_BUILD)/key_decoder_fuzz -max_total_time=600 -max_len=128 \\"
	@echo "      -dict=tests/fuzz/key_decoder.dict \\"
	@echo "      .fuzz-key-decoder tests/fuzz/key_decoder"
	@echo "Add -jobs=N -workers=N to either to run N at once."

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
