# make run   : installs what is missing, builds, starts KORVELAN in this terminal
# make test  : installs what is missing, builds, runs every test
PRESET ?= default
WORKDIR ?= work

.PHONY: all deps configure build program run test asan-test format clean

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

test: build
	@ctest --preset $(PRESET)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

format:
	@f=$$(tools/clang-format-command.sh); find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs $${f:-clang-format} -i

clean:
	@rm -rf build
