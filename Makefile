# The two commands a fresh Debian machine needs: `make demo` and `make test`.
# Each installs, configures and builds whatever is missing first.
PRESET := mingw-i686
BUILD  := build

.PHONY: all setup configure build demo test clean

all: build

setup:
	bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build --preset $(PRESET) --parallel

# The build runs while with-wine.sh makes the displays and the prefixes.
test: configure
	bash scripts/with-wine.sh --meanwhile 'cmake --build --preset $(PRESET) --parallel' ctest --preset $(PRESET)

demo: build
	bash scripts/with-wine.sh bash scripts/demo.sh

clean:
	rm -rf $(BUILD) $(CHECKED_BUILD) $(TRACE_BUILD) $(CLANG_BUILD)

# The whole suite in a build folder and Wine prefix of its own: $(1) the
# preset, $(2) its folder.
define suite_in
	@if [ ! -f $(2)/CMakeCache.txt ]; then cmake --preset $(1); fi
	VARNEL_BUILD_DIR=$(CURDIR)/$(2) bash scripts/with-wine.sh \
	  --meanwhile 'cmake --build --preset $(1) --parallel' ctest --preset $(1)
endef

# The checked build: Debug, with libstdc++'s assertions and GCC's trapping
# undefined-behaviour checks, in a folder and Wine prefix of its own; its own
# Varnel.exe runs the end-to-end tests.
CHECKED_BUILD := build-checked
.PHONY: test-checked
test-checked: setup
	$(call suite_in,checked,$(CHECKED_BUILD))

# The same suite built by clang and lld instead of GCC (preset `clang`), in
# a folder and Wine prefix of its own; its own Varnel.exe runs the
# end-to-end tests. The exe that ships stays GCC's.
CLANG_BUILD := build-clang
.PHONY: test-clang
test-clang: setup
	$(call suite_in,clang,$(CLANG_BUILD))

# The test kit for Windows itself: build/varnel-tests-VERSION.zip, with the
# exe that ships; test-kit-wine unpacks it into a fresh Wine prefix and runs
# it there as a Windows user would.
.PHONY: test-kit test-kit-wine
test-kit: build
	cmake --build --preset $(PRESET) --target test_kit kit_planted_failure

test-kit-wine: test-kit
	bash scripts/kit-under-wine.sh $(BUILD)

# Release tooling: start-up benchmark and its step-by-step breakdown, static
# checks, the zip for users.
.PHONY: bench bench-trace lint dist
bench: build
	bash scripts/with-wine.sh bash scripts/bench.sh

# The traced program is a build of its own (preset `trace`), in build-trace/.
TRACE_BUILD := build-trace
bench-trace: setup
	@if [ ! -f $(TRACE_BUILD)/CMakeCache.txt ]; then cmake --preset trace; fi
	cmake --build --preset trace --parallel
	VARNEL_BUILD_DIR=$(CURDIR)/$(TRACE_BUILD) bash scripts/with-wine.sh bash scripts/bench.sh --trace

# The lint tests alone (tests/lint), from their own folder, so that no test
# program is run under Wine to list its tests.
lint: configure
	ctest --test-dir $(BUILD)/tests/lint --output-on-failure --parallel $$(nproc)

dist: configure
	cmake --build --preset $(PRESET) --target dist

# Two builds of the program and the zip in two fresh folders, compared byte
# for byte; it builds from copies of the tree, so build/ is left alone.
.PHONY: repro-check
repro-check: setup
	bash scripts/repro-check.sh
