# Thin wrapper over CMake: `make run` builds and starts kov, `make test` builds and runs every test.
BUILD ?= build
PREFIX ?= /usr/local
ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test install uninstall clean prerequisites sanitize

all: build

prerequisites:
	@command -v cmake >/dev/null || { echo "cmake is missing: apt-get install cmake"; exit 1; }
	@command -v g++ >/dev/null || { echo "g++ is missing: apt-get install g++"; exit 1; }
	@{ test -f /usr/include/ncursesw/curses.h || test -f /usr/include/ncurses.h; } || { echo "the ncursesw headers are missing: apt-get install libncurses-dev"; exit 1; }
	@{ test -d /usr/include/gtest || test -d /usr/local/include/gtest; } || { echo "GoogleTest is missing: apt-get install libgtest-dev"; exit 1; }

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: prerequisites $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kov $(ARGS)

test: build
	@command -v tmux >/dev/null || echo "note: tmux is missing (apt-get install tmux); the end-to-end tests are skipped"
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize: prerequisites
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKOV_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

install: build
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes exactly what `make install PREFIX=...` put there: the two programs and their pages.
INSTALLED = $(PREFIX)/bin/kov $(PREFIX)/bin/kovset $(patsubst doc/%,$(PREFIX)/share/man/man1/%,$(wildcard doc/*.1))
uninstall:
	rm -f $(INSTALLED)

clean:
	rm -rf $(BUILD) build-sanitize
