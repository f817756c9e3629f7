# make run   : installs what is missing, builds, starts KORVELAN in this terminal
# make test  : installs what is missing, builds, runs every test
# make install [PREFIX=/usr/local] : builds the program, installs it in PREFIX
PRESET ?= default
WORKDIR ?= work
PREFIX ?= /usr/local

.PHONY: all deps configure build program run test asan-test install format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Only the program (not the tests and benchmarks), so a first start is quick.
program: configure
	@cmake --build --preset $(PRESET) --target korvelan

# The program keeps its state files in the folder it starts in: a working
# folder that git ignores, never the source tree.
run: program
	@mkdir -p $(WORKDIR)
	@cd $(WORKDIR) && ../build/$(PRESET)/korvelan $(ARGS)

# PREFIX/bin/korvelan, a link to PREFIX/lib/korvelan/korvelan beside its help
# file; DESTDIR stages the whole tree elsewhere.
install: configure
	@cmake --build --preset $(PRESET) --target korvelan
	@# The Python module, where the build has it (the sanitizer and fuzz builds do not).
	@if grep -q 'build korvelan_python:' build/$(PRESET)/build.ninja; then \
	  cmake --build --preset $(PRESET) --target korvelan_python; fi
	@cmake --install build/$(PRESET) --prefix $(PREFIX)

test: build
	@ctest --preset $(PRESET)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

format:
	@f=$$(tools/clang-format-command.sh); find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs $${f:-clang-format} -i

clean:
	@rm -rf build
