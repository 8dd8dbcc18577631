# The README's two commands, `make run` and `make test`, and `make package`
# for the Debian package build/httpsms_VERSION_ARCH.deb.
.PHONY: run test build deps package

# `make test PRESET=ci` is CI's build: the same tests, warnings as errors.
PRESET ?= default

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

# Only the window and what it links, not every test and benchmark.
run: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) --target httpsms
	@scripts/run-window

package: build
	@cmake --build --preset $(PRESET) --target package
