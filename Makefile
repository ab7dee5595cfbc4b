# The two everyday commands: `make play` and `make test`. Each installs missing
# Debian packages (tools/install-packages.sh), configures CMake once and builds
# incrementally. `make test` runs three builds in turn: every suite under AddressSanitizer
# and UBSan, the unit suites optimised, the threaded suites under ThreadSanitizer, then the
# Debian packages packed from the optimised build and run from where they unpack.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
RELEASE := build/release
ASAN := build/debug-asan
TSAN := build/debug-tsan

.PHONY: play test test-asan test-tsan test-release test-package package bench deps release asan tsan clean

deps:
	@tools/install-packages.sh

$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DLETTRIX_SANITIZE=ON

$(TSAN)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DLETTRIX_SANITIZE=thread

release: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# The ThreadSanitizer build configures only the threaded suites (client, protocol, online,
# server) and what they start; any report fails the run (tests/CMakeLists.txt).
tsan: deps $(TSAN)/CMakeCache.txt
	cmake --build $(TSAN) -j $(JOBS)

play: release
	@tools/play.sh $(RELEASE)

test: test-asan test-release test-tsan test-package

test-asan: asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

test-tsan: tsan
	cd $(TSAN) && ctest --output-on-failure -j $(JOBS)

# The unit suites once more as `make play` builds them: optimised code can show faults the
# -O1 sanitizer builds do not.
test-release: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target lettrix-unit-tests
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS) -L unit

# The Debian packages packed from the release tree, unpacked and run (tests/packaging): only
# what the packages hold is built for it.
PACKAGED := lettrix lettrix-engine lettrix-server lettrix-icons lettrix-package-files
test-package: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS) --target $(PACKAGED)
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
