# VeskGame: `make run` to play, `make test` to run every test.
#
# Both install what they need on a Debian machine first (as root, or through
# sudo), so a fresh machine needs nothing else: `make run` only what building
# and playing the game take, `make test` the tools of the tests on top.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
# The game: compiler, Qt, SDL's headers for gamepads, the fonts its levels name.
RUN_PACKAGES  = cmake g++ make qt6-base-dev libsdl2-dev fonts-wine fonts-urw-base35 fonts-dejavu-core
# The tests and benchmarks on top: the reader's reference YAML library, the
# test and benchmark libraries, the private X server and its drivers, the
# desktop entry's and metainfo's validators, the accessibility bus and its
# client library, a window manager that frames windows.
TEST_PACKAGES = libyaml-cpp-dev libgtest-dev libgmock-dev libbenchmark-dev \
                xvfb xauth xdotool x11-utils x11-apps openbox python3 desktop-file-utils appstream \
                python3-pyatspi at-spi2-core dbus
PACKAGES      = $(RUN_PACKAGES) $(TEST_PACKAGES)
# What `make package` needs on top: CPack's shared-library scan, and lintian.
PACKAGE_TOOLS = dpkg-dev file lintian

# The page: emscripten for the build, fontTools for its fonts, headless
# Chromium with its driver for the tests.
WEB_BUILD    ?= build-web
# The game for browsers without JSPI, built apart; its module joins build-web/.
WEB_ASYNCIFY_BUILD ?= build-web-asyncify
WEB_PACKAGES  = emscripten binaryen nodejs python3-fonttools chromium chromium-driver python3-selenium python3-pil
# Debian's emscripten finds its node modules (acorn) only here.
WEB_ENV       = NODE_PATH=/usr/share/nodejs

FUZZ_BUILD    ?= build-fuzz
FUZZ_PACKAGES  = clang-14 libclang-rt-14-dev llvm-14
FUZZ_TARGETS   = level_file description compiled_records sim_script replay_script
FUZZ_SECONDS  ?= 1200
SOAK_STEPS    ?= 1000000

.PHONY: all run test deps configure build build-asan bench package clean build-fuzz fuzz soak web serve-web

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

# `make run` and `make test` share $(BUILD): each states every option, so
# either may follow the other; switching only regenerates the build files.
GAME_CONFIGURE = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_GUI=ON -DVESK_PICTURE_DIR=$(CURDIR)/levels/pictures

configure: deps
	cmake -S . -B $(BUILD) $(GAME_CONFIGURE) -DVESK_TESTS=ON -DVESK_BENCH=ON -DVESK_WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_GUI=OFF -DVESK_TESTS=ON \
	  -DVESK_BENCH=OFF -DVESK_PICTURE_DIR=$(CURDIR)/levels/pictures
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only what the game needs; tests, benchmarks and tools wait for `make test`.
run:
	@$(MAKE) --no-print-directory deps PACKAGES="$(RUN_PACKAGES)"
	cmake -S . -B $(BUILD) $(GAME_CONFIGURE) -DVESK_TESTS=OFF -DVESK_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target veskgame
	./$(BUILD)/veskgame

# build/veskgame_<version>_<arch>.deb, checked by lintian.
package: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGE_TOOLS)"
	rm -f $(BUILD)/veskgame_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error,warning --info $(BUILD)/veskgame_*.deb

test: build build-asan build-fuzz web
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN_BUILD)/vesk-soak --steps 5000
	fuzz/run.sh $(FUZZ_BUILD) 10 $(FUZZ_TARGETS)

# Fuzzing needs clang with libFuzzer; its build has the sanitizers on.
build-fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_FUZZ=ON \
	  -DVESK_GUI=OFF -DVESK_TESTS=OFF -DVESK_BENCH=OFF -DVESK_PICTURE_DIR=$(CURDIR)/levels/pictures
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Random play over every level under the sanitizers, checked after every command.
soak: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ./$(ASAN_BUILD)/vesk-soak --steps $(SOAK_STEPS)

bench: build
	./$(BUILD)/bench/vesk_bench

# The game in a browser: $(WEB_SITE)/ holds the page, its scripts, the game
# as .js and .wasm (twice: for browsers with JSPI, and vesk-asyncify for the
# others), the fonts, the icons, the manifest and the service worker, and
# nothing else, for any static web server. The build runs the description's
# tools of the native build.
WEB_SITE      = $(WEB_BUILD)/site
WEB_CONFIGURE = -DCMAKE_BUILD_TYPE=Release -DVESK_GUI=OFF -DVESK_TESTS=OFF -DVESK_BENCH=OFF \
                -DVESK_HOST_TOOLS=$(CURDIR)/$(BUILD) -DVESK_PICTURE_DIR=$(CURDIR)/levels/pictures \
                -DVESK_WEB_OUT=$(CURDIR)/$(WEB_SITE)
web: configure
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(WEB_PACKAGES)"
	cmake --build $(BUILD) -j $(JOBS) --target vesk_embed vesk-levels
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(WEB_CONFIGURE) -DVESK_WEB_WAIT=JSPI
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target vesk-web vesk-floor
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_ASYNCIFY_BUILD) $(WEB_CONFIGURE) -DVESK_WEB_WAIT=ASYNCIFY
	$(WEB_ENV) cmake --build $(WEB_ASYNCIFY_BUILD) -j $(JOBS) --target vesk-web
	python3 web/make_site.py $(WEB_SITE) levels/pictures/PicHero.bmp web/sw.js

serve-web: web
	@echo "VeskGame at http://127.0.0.1:8000/"
	cd $(WEB_SITE) && python3 -m http.server 8000 --bind 127.0.0.1

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WEB_ASYNCIFY_BUILD)
