# The README's two commands, `make run` and `make test`, and `make package`
# for the Debian package build/httpsms_VERSION_ARCH.deb.
.PHONY: run test build deps package

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

test: build
	@ctest --preset default

run: build
	@scripts/run-window

package: build
	@cmake --build --preset default --target package
