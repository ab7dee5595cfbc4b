# The two everyday commands: `make play` and `make test`. Each installs missing
# Debian packages (tools/install-packages.sh), configures CMake once and builds
# incrementally.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
RELEASE := build/release
ASAN := build/debug-asan

.PHONY: play test test-asan test-package package bench deps release asan clean

deps:
	@tools/install-packages.sh

$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DLETTRIX_SANITIZE=ON

release: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

play: release
	@tools/play.sh $(RELEASE)

test: test-asan test-package

test-asan: asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

# The Debian packages packed from the release tree, unpacked and run (tests/packaging).
test-package: release
	cd $(RELEASE) && ctest --output-on-failure -L package

# The Debian packages lettrix and lettrix-server, in build/release (README.md, "Packages").
package: release
	cd $(RELEASE) && cpack -G DEB

bench: release
	@tools/run-benchmarks.sh $(RELEASE)

clean:
	rm -rf build

# A local game server on loopback (ports 7284 and 7272, HTTP 8284) with its SQLite store in
# SERVER_DATA; stop it with Ctrl-C.
SERVER_DATA ?= build/server-data
.PHONY: server
server: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target lettrix-server
	@mkdir -p $(SERVER_DATA)
	$(RELEASE)/app/lettrix-server serve --config server/lettrix-server.dev.conf --data-dir $(SERVER_DATA)
