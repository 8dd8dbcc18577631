# The README's two commands, `make run` and `make test`, and `make package`
# for the Debian package build/httpsms_VERSION_ARCH.deb; `make windows` for
# build-windows/httpsms-VERSION-windows-x64.zip and `make windows-test` for
# the Windows tests under Wine.
.PHONY: run test build deps package windows windows-build windows-test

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

windows-build:
	@scripts/install-deps --windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows

windows: windows-build
	@test -f build-windows/CPackConfig.cmake || { echo "make windows: build-windows has no package rules; run cmake --preset windows" >&2; exit 1; }
	@cd build-windows && cpack -C Release >/dev/null && ls "$$PWD"/httpsms-*-windows-x64.zip

windows-test: windows-build
	@ctest --preset windows
