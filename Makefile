# The README's two commands: `make run` and `make test`.
.PHONY: run test build deps

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

test: build
	@ctest --preset default

run: build
	@scripts/run-window
