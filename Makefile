# The README's two commands, `make run` and `make test`, and `make package`
# for the Debian package build/httpsms_VERSION_ARCH.deb; `make windows` for
# build-windows/httpsms-VERSION-windows-x64.zip and httpsms-VERSION-setup.exe
# (VERSION with "+" and hex digits for other built-in settings), and
# `make windows-test` for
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

# `make windows` builds with the built-in settings given to it, e.g.
# `make windows HTTPSMS_GATEWAY_URL=https://sms.example/send`, and with the
# defaults for those not given, so that a build-windows/ configured once for
# another gateway does not keep it unseen; it prints the settings it builds
# with, then the zip and the installer it made.
WINDOWS_SETTINGS = $(foreach setting,HTTPSMS_GATEWAY_URL HTTPSMS_SIGNUP_URL HTTPSMS_CA_FILE,\
  $(if $($(setting)),'-D$(setting)=$($(setting))',-U$(setting)))

windows:
	@scripts/install-deps --windows
	@out=$$(cmake --preset windows $(WINDOWS_SETTINGS) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }; \
	  printf '%s\n' "$$out" | grep -E '^-- (Built-in|Windows package version|Signing)'
	@cmake --build --preset windows
	@cd build-windows && cpack -C Release >/dev/null
	@while read -r file; do \
	  test -f "$$file" || { echo "make windows: $$file was not made" >&2; exit 1; }; \
	  echo "$$file"; \
	done < build-windows/windows-packages.txt

windows-test: windows-build
	@ctest --preset windows
