# make run   : installs what is missing, builds, starts KORVELAN in this terminal
# make test  : installs what is missing, builds, runs every test
PRESET ?= default
WORKDIR ?= work

.PHONY: all deps build run test asan-test format clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

# The program keeps its state files in the folder it starts in: a working
# folder that git ignores, never the source tree.
run: build
	@mkdir -p $(WORKDIR)
	@cd $(WORKDIR) && ../build/$(PRESET)/korvelan $(ARGS)

test: build
	@ctest --preset $(PRESET)

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

format:
	@find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf build
