# Thin wrapper over CMake: `make run` builds and starts kov, `make test` builds and runs every test.
# `make run` (and `make build`, `make install`) builds only the two programs: it needs a
# C++ compiler, CMake and the ncurses headers (and, where cairo's headers are installed, the
# label sheets' PDF helper kov-sheet is built beside them). `make test` also needs GoogleTest (and tmux
# for the end-to-end tests); `make bench` needs Google Benchmark.
BUILD ?= build
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Extra CMake settings for the first configuration of $(BUILD) (CI hides GoogleTest this way)
CMAKE_FLAGS ?=
# KOV_WERROR=ON (here or in the environment): warnings stop the build, as in CI; a user's build leaves it off
KOV_WERROR ?= OFF

.PHONY: all build run test bench install uninstall clean prerequisites test-prerequisites sanitize

all: build

prerequisites:
	@command -v cmake >/dev/null || { echo "cmake is missing: apt-get install cmake"; exit 1; }
	@command -v g++ >/dev/null || { echo "g++ is missing: apt-get install g++"; exit 1; }
	@{ test -f /usr/include/ncursesw/curses.h || test -f /usr/include/ncurses.h; } || { echo "the ncursesw headers are missing: apt-get install libncurses-dev"; exit 1; }

test-prerequisites: prerequisites
	@{ test -d /usr/include/gtest || test -d /usr/local/include/gtest; } || { echo "GoogleTest is missing (the tests need it; make run does not): apt-get install libgtest-dev"; exit 1; }

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DKOV_WERROR=$(KOV_WERROR) $(CMAKE_FLAGS)

build: prerequisites $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target programs

run: build
	$(BUILD)/kov $(ARGS)

# The tests and the benchmarks are switched on in the same build directory; `make run`
# afterwards still builds only the programs.
test: test-prerequisites $(BUILD)/CMakeCache.txt
	@command -v tmux >/dev/null || echo "note: tmux is missing (apt-get install tmux); the end-to-end tests are skipped"
	cmake -S . -B $(BUILD) -DKOV_TESTS=ON -DKOV_BENCH=ON -DKOV_WERROR=$(KOV_WERROR)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: prerequisites $(BUILD)/CMakeCache.txt
	@{ test -d /usr/include/benchmark || test -d /usr/local/include/benchmark; } || { echo "Google Benchmark is missing: apt-get install libbenchmark-dev"; exit 1; }
	cmake -S . -B $(BUILD) -DKOV_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target kov kovset kov_bench
	./$(BUILD)/bench/kov_bench

sanitize: test-prerequisites
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKOV_SANITIZE=ON -DKOV_TESTS=ON -DKOV_WERROR=$(KOV_WERROR)
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

install: build
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes exactly what `make install PREFIX=...` put there: the programs and their pages.
INSTALLED = $(PREFIX)/bin/kov $(PREFIX)/bin/kovset $(PREFIX)/bin/kov-interchange $(PREFIX)/bin/kov-sheet $(patsubst doc/%,$(PREFIX)/share/man/man1/%,$(wildcard doc/*.1))
uninstall:
	rm -f $(INSTALLED)

clean:
	rm -rf $(BUILD) build-sanitize build-user
