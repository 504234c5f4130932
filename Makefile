# Two commands: `make run` builds and starts the application, `make test` builds and runs every test.
# Both install what is missing first (Debian packages, npm assets).
BUILD_DIR    ?= build
RELEASE_DIR  ?= build-release
JOBS         ?= $(shell nproc)
CMAKE_FLAGS  ?=

.PHONY: all setup configure build test run bench release clean gallery screens demo island sanitize

all: build

setup:
	@bash scripts/setup.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

configure: setup $(BUILD_DIR)/build.ninja

# Re-running cmake first refreshes the globbed source lists before AutoMoc looks at them (a new
# file that includes its own .moc would otherwise be missed by an incremental build).
build: configure
	@cmake -S . -B $(BUILD_DIR) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 300 -LE bench

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

release: setup $(RELEASE_DIR)/build.ninja
	@cmake -S . -B $(RELEASE_DIR) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Builds the application alone (no tests, tools or benchmarks) in Release and starts it.
run: setup $(RELEASE_DIR)/build.ninja
	@cmake -S . -B $(RELEASE_DIR) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target verdanel
	exec $(RELEASE_DIR)/src/app/verdanel

# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer (no recovery, leaks
# reported; the suppressions name system libraries only). Not part of `make test`: it takes its own
# build folder and several times the time.
SANITIZE_DIR ?= build-sanitize
$(SANITIZE_DIR)/build.ninja:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERDANEL_SANITIZE=ON $(CMAKE_FLAGS)

sanitize: setup $(SANITIZE_DIR)/build.ninja
	@cmake -S . -B $(SANITIZE_DIR) >/dev/null
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 600 -LE bench

bench: release
	cd $(RELEASE_DIR) && ctest -L bench -V

# The design kit in light and dark and the four seasons, as PNG files in $(BUILD_DIR)/gallery.
gallery: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kit_gallery
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/kit_gallery/kit_gallery $(BUILD_DIR)/gallery

# Every built screen at 1200 x 780 (narrow ones at 400 x 800) in light and dark, as PNG files in $(BUILD_DIR)/screens.
# SCALE=1.5 shows them as a display at 150 % does (QT_SCALE_FACTOR), in $(BUILD_DIR)/screens-1.5.
SCALE ?=
screens: configure
	@cmake -S . -B $(BUILD_DIR) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target screens
	QT_QPA_PLATFORM=offscreen TZ=Europe/Madrid $(if $(SCALE),QT_SCALE_FACTOR=$(SCALE)) \
	  $(BUILD_DIR)/tools/screens/screens $(BUILD_DIR)/screens$(if $(SCALE),-$(SCALE))

# The application against the test server with the demo account (see the README).
demo: configure
	@cmake -S . -B $(BUILD_DIR) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target verdanel verdanel-demo
	$(BUILD_DIR)/tools/demo/verdanel-demo $(BUILD_DIR)/src/app/verdanel

# The island fixtures in every light, their layout views, the palette swatches and a tree sheet per
# season (every species and level, plain, dormant and dimmed), a works sheet in summer and winter
# (every work and level, scaffold phases, animal groups; each picture also alone at 4x in works/),
# as PNG files in $(BUILD_DIR)/island; prints the digests the golden tests pin.
island: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target island
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/island/island $(BUILD_DIR)/island

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR)
