# Thin wrapper around CMake and Ninja: `make run` starts Seeker, `make test` runs every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=

.PHONY: all setup build run test asan-test memcheck fuzz bench docs clean

all: build

# Checks the Debian packages the build needs and installs the missing ones.
setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	./$(BUILD)/seeker $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j2

# The user guide's screen pictures: runs docs/scripts, refreshes docs/dumps
# and renders docs/images with seeker-shot.
docs: build
	bash tools/docs.sh $(BUILD)

asan-test: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEEKER_SANITIZE=ON -DSEEKER_WERROR=ON -DSEEKER_SAMPLE_RECORDS=2000 $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j2

# The tests once more under Valgrind's memcheck, with the programs they start.
memcheck: setup
	bash tests/memcheck.sh

# The fuzz targets, each run FUZZ_SECONDS on a copy of its seed corpus.
FUZZ_SECONDS ?= 15

fuzz: setup
	bash tests/fuzz/run.sh $(FUZZ_SECONDS)

# The benchmarks: an optimised build of their own (Release), every bench_*
# program run briefly, and one table of Seeker's time against its peer's.
BENCH_BUILD ?= build-bench
BENCH_MIN_TIME ?= 0.1

$(BENCH_BUILD)/build.ninja: | setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEEKER_SAMPLE=OFF \
	  -DCMAKE_CXX_STANDARD_LIBRARIES=-lmenuw $(CMAKE_FLAGS)

bench: setup $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) --target seeker seeker-build $$(cmake --build $(BENCH_BUILD) --target help | sed -n 's/^\(bench_[a-z_0-9]*\):.*/\1/p')
	sh bench/table.sh $(BENCH_BUILD) $(BENCH_MIN_TIME)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
