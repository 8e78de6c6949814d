# loopcalc: a thin wrapper around CMake.  `make run` and `make test` are all a newcomer needs.

PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
CLANG_BUILD := build-clang
RELEASE_BUILD := build-release
PRINTER_FILE := $(BUILD)/printer-output.prn

# Debian packages, each installed when its check (a program on PATH, or a file) fails: as
# root with apt-get, otherwise the exact apt-get command is printed and make stops.
# The build: the compiler and CMake; the CUPS client library's headers (the program loads the
# library itself); cairo (found through pkg-config), which draws the templates; NLopt, the
# optimiser's search; GoogleTest, as the build compiles the unit tests beside the program.
BUILD_REQUIRED := g++:g++ cmake:cmake pkg-config:pkg-config
BUILD_REQUIRED_FILES := /usr/include/gtest/gtest.h:googletest:libgtest-dev \
                        /usr/include/gmock/gmock.h:googletest:libgmock-dev \
                        /usr/include/cups/cups.h:libcups2-dev \
                        /usr/include/cairo/cairo-pdf.h:libcairo2-dev \
                        /usr/include/nlopt.hpp:libnlopt-cxx-dev
# The tests: they run the program in tmux and nec2c; check the check's SVG and JSON with
# xmllint and python3 (every command's JSON against its schema with python3-jsonschema); run a
# scheduler of their own with the text filters and read PDF pages back with pdftotext; draw the
# templates in DejaVu Sans; hold a write or a sync of the program's output file with strace,
# so that a test can signal it there; and lint the man page with mandoc.
TEST_REQUIRED := tmux:tmux nec2c:nec2c xmllint:libxml2-utils python3:python3 lpstat:cups-client \
                 pdftotext:poppler-utils strace:strace mandoc:mandoc
TEST_REQUIRED_FILES := /usr/sbin/cupsd:cups-daemon \
                       /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd:cups-filters \
                       /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fonts-dejavu-core \
                       /usr/lib/python3/dist-packages/jsonschema/__init__.py:python3-jsonschema
# The Debian package: its shared-library dependencies and hardening flags (dpkg-dev), the
# check of its ELF files (file) and lintian.
PACKAGE_REQUIRED := dpkg-shlibdeps:dpkg-dev file:file lintian:lintian

# $(call install_missing,TOOL:PACKAGE ...,FILE:PACKAGE[:PACKAGE] ...)
define install_missing
	@missing=""; \
	for pair in $(1); do \
	    tool=$${pair%%:*}; pkg=$${pair##*:}; \
	    command -v $$tool >/dev/null 2>&1 || missing="$$missing $$pkg"; \
	done; \
	for entry in $(2); do \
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
endef

.PHONY: all build run test unit e2e asan install uninstall install-test man-lint deb deb-test \
        clang-build clang-deps bench exhaustive fuzz clean deps test-deps package-deps

all: build

deps:
	$(call install_missing,$(BUILD_REQUIRED),$(BUILD_REQUIRED_FILES))

test-deps: deps
	$(call install_missing,$(TEST_REQUIRED),$(TEST_REQUIRED_FILES))

package-deps: deps
	$(call install_missing,$(PACKAGE_REQUIRED),)

# The project's own builds treat warnings as errors; a plain CMake build does not. Configured
# each time (a tenth of a second), so that the setting holds whatever configured the folder.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPCALC_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@echo "The printer is the file $(PRINTER_FILE)"
	./$(BUILD)/loopcalc --printer $(PRINTER_FILE)

unit: build test-deps
	ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

e2e: build test-deps
	ctest --test-dir $(BUILD) -L e2e --output-on-failure -j $(JOBS)

asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLOOPCALC_SANITIZE=ON -DLOOPCALC_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests cups_tests
	ctest --test-dir $(ASAN_BUILD) -L 'unit|cups' --output-on-failure -j $(JOBS)

test: build test-deps
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) man-lint
	$(MAKE) install-test
	$(MAKE) asan
	$(MAKE) deb-test DEB_WERROR=ON
	$(MAKE) clang-build

# Everything, tests and tools included, built once more with clang 16 and warnings as errors:
# clang warns of things GCC lets pass.
clang-build: clang-deps
	CXX=$(CLANG_CXX) cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DLOOPCALC_WERROR=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what `make install` put under PREFIX: the files a staged install of the same build
# lists, then the folders of the program's own (its documents, the templates' module) that
# are left empty. Folders shared with other programs (bin, man1) stay.
UNINSTALL_STAGE := $(BUILD)/uninstall-stage
uninstall: build
	rm -rf $(UNINSTALL_STAGE)
	DESTDIR=$(abspath $(UNINSTALL_STAGE)) cmake --install $(BUILD) --prefix $(abspath $(PREFIX)) \
	    >/dev/null
	cd $(UNINSTALL_STAGE) && find . ! -type d | sed 's|^\.||' | while read -r file; do \
	    rm -f "$$file" && echo "Removed $$file"; done
	cd $(UNINSTALL_STAGE) && find . -depth -type d -name '*loopcalc*' | sed 's|^\.||' | \
	    while read -r folder; do rmdir "$$folder" 2>/dev/null || true; done
	rm -rf $(UNINSTALL_STAGE)

# `make install` into a folder of its own, then `make uninstall`: nothing may be left.
install-test: build
	@prefix=$$(mktemp -d) && trap 'rm -rf "$$prefix"' EXIT && \
	$(MAKE) --no-print-directory install PREFIX="$$prefix/usr" >/dev/null && \
	test -x "$$prefix/usr/bin/loopcalc" && test -n "$$(find "$$prefix/usr" -name 'loopcalc.1.gz')" && \
	test -f "$$prefix/usr/share/loopcalc/sheet.schema.json" && \
	$(MAKE) --no-print-directory uninstall PREFIX="$$prefix/usr" >/dev/null && \
	left=$$(find "$$prefix/usr" ! -type d; find "$$prefix/usr" -type d -name '*loopcalc*') && \
	if [ -n "$$left" ]; then echo "make uninstall left:"; echo "$$left"; exit 1; fi && \
	echo "install-test: make install put the program in place and make uninstall removed it all"

# The man page, warnings and worse being failures.
man-lint: test-deps
	mandoc -T lint -W warning doc/loopcalc.1

# The Debian package, from a Release build (-O3) of the program alone: the tests are not
# built there, and CPack installs what is built. A packager's compiler may warn where ours
# does not, so warnings stop it only under `make test`, which checks the -O3 build this way.
# Debian's hardening flags come from dpkg-buildflags: fortify, the stack protector, relro and
# (asked for, as it is not on by default) bind-now, for the program and the templates' module
# alike; -O3 of the Release build comes after -O2.
DEB_WERROR ?= OFF
DEB_HARDENING := DEB_BUILD_MAINT_OPTIONS=hardening=+all
deb: package-deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	    -DLOOPCALC_WERROR=$(DEB_WERROR) -DLOOPCALC_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	    -DCMAKE_CXX_FLAGS="$$($(DEB_HARDENING) dpkg-buildflags --get CPPFLAGS) \
	        $$($(DEB_HARDENING) dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_HARDENING) dpkg-buildflags --get LDFLAGS)" \
	    -DCMAKE_MODULE_LINKER_FLAGS="$$($(DEB_HARDENING) dpkg-buildflags --get LDFLAGS)"
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target loopcalc man_page changelog
	rm -f $(RELEASE_BUILD)/loopcalc_*.deb
	cd $(RELEASE_BUILD) && cpack -G DEB
	cp $(RELEASE_BUILD)/loopcalc_*.deb .

deb-test: deb
	tests/package/deb_test.sh $(RELEASE_BUILD)/loopcalc_*.deb

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

exhaustive: build
	./$(BUILD)/format_single_exhaustive

# The newest clang of Debian 12, with its fuzzer and sanitizer runtimes.
CLANG_CXX ?= clang++-16
clang-deps: deps
	@command -v $(CLANG_CXX) >/dev/null 2>&1 || { \
	    if [ "$$(id -u)" = 0 ]; then \
	        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y clang-16 libclang-rt-16-dev; \
	    else \
	        echo "Missing packages. Run:"; \
	        echo "  sudo apt-get update && sudo apt-get install -y clang-16 libclang-rt-16-dev"; \
	        exit 1; \
	    fi; }

# libFuzzer targets, built with clang.
# The key decoder never holds more than one unfinished sequence of at most 32 bytes, so
# inputs of 128 bytes reach every state it has; the line input needs room for a full line
# of 255 characters and the edits around it; the sweep reader needs room for a header and
# the eleven points a sweep must have at least; the JSON reader (of --design) as much, for
# a program's output nested a few levels deep, its seeds the schemas.
fuzz: clang-deps
	CXX=$(CLANG_CXX) cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOPCALC_FUZZ=ON \
	    -DLOOPCALC_BENCH=OFF -DLOOPCALC_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target line_input_fuzz key_decoder_fuzz \
	    measurement_reader_fuzz json_reading_fuzz
	@echo "Run each in a corpus folder of its own (created first; .fuzz*/ stays out of git):"
	@echo "  mkdir -p .fuzz-line-input .fuzz-key-decoder .fuzz-measurement .fuzz-json"
	@echo "  $(FUZZ_BUILD)/line_input_fuzz -max_total_time=600 -max_len=2048 .fuzz-line-input"
	@echo "  $(FUZZ_BUILD)/key_decoder_fuzz -max_total_time=600 -max_len=128 \\"
	@echo "      -dict=tests/fuzz/key_decoder.dict \\"
	@echo "      .fuzz-key-decoder tests/fuzz/key_decoder"
	@echo "  $(FUZZ_BUILD)/measurement_reader_fuzz -max_total_time=600 -max_len=4096 \\"
	@echo "      .fuzz-measurement tests/fuzz/measurement"
	@echo "  $(FUZZ_BUILD)/json_reading_fuzz -max_total_time=600 -max_len=4096 \\"
	@echo "      .fuzz-json doc/json"
	@echo "Add -jobs=N -workers=N to any of them to run N at once."

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD)
