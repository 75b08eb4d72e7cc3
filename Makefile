# Front door: `make demo` and `make test`. Everything builds with CMake presets and Ninja.
FUZZ_SECONDS ?= 60
# ccache keys on paths below the checkout, not on where the checkout is, so a second clone (as CI
# makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Without allocation stacks ASan spends far less per allocation, and the targets run 1.3-1.6 times
# as many inputs; a finding replays under the full-stack suite build (FuzzReplay) for its stacks.
FUZZ_ASAN_OPTIONS ?= malloc_context_size=0

.PHONY: all bootstrap build test test-windows demo demo-windows bench bench-windows fuzz windows format clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

# The suite runs under ASan and UBSan; the embedded browser cannot, so its test runs in a plain
# build as well.
test: build
	@cmake --preset plain >/dev/null
	@cmake --build build/plain --target shell_ui_web_tests
	@cd build/plain && ctest --output-on-failure --timeout 300 -R 'TuWebBrowser'
	@cd build/dev && ctest --output-on-failure --timeout 600 -j2
	@if scripts/windows-toolchain --ready; then $(MAKE) --no-print-directory test-windows; \
	else echo "make test: the Windows suite was skipped: no MinGW-w64 prefix here (scripts/windows-toolchain makes one)"; fi

demo: bootstrap
	@scripts/demo

# The Windows launcher under Wine against the same demo publisher.
demo-windows: bootstrap windows
	@scripts/demo --windows

bench: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@for b in $$(find build/release/bench -maxdepth 1 -type f -executable -name 'bench_*'); do echo "== $$b"; "$$b"; done

# Start to first paint of ZelLogin.exe under Wine beside the Linux launcher, on a virtual display.
bench-windows: bootstrap windows
	@cmake --preset plain >/dev/null
	@cmake --build build/plain --target ZelLogin demo_skin
	@xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/launcher_wine.py build/windows/dist/ZelLogin \
	  build/plain/src/shell/app/ZelLogin build/plain/demo/ZelLogin.dat demo/deploy.json

fuzz: bootstrap
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@for f in $$(find build/fuzz/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' | sort); do \
	  t=$$(basename $$f); \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  mkdir -p build/fuzz/corpus/$$t; \
	  ASAN_OPTIONS="$(FUZZ_ASAN_OPTIONS)" "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build/fuzz/corpus/$$t \
	    $$(for d in fuzz/corpus/$$t fuzz/regressions/$$t; do [ -d $$d ] && echo $$d; done) || exit 1; \
	done

# The Windows cross-build (MinGW-w64) against the prefix scripts/windows-toolchain makes or
# unpacks; the script prints its path.
WINDOWS_JOBS ?= 2
windows:
	@prefix=$$(scripts/windows-toolchain) && cmake --preset windows -DZEL_WINDOWS_PREFIX="$$prefix" >/dev/null
	@cmake --build --preset windows -j $(WINDOWS_JOBS)

# The cross-built test programs under Wine, beside the Linux publisher and demo data file of the
# dev build.
test-windows: bootstrap windows
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev --target zel-publisher zelpack zel-screenshot demo_skin demo_publisher
	@cd build/windows && ctest --output-on-failure --timeout 600

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
