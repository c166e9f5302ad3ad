# The two commands of the README: `make run` and `make test`.
# Everything else here is a step of those two.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
export RDROOT := $(CURDIR)

.PHONY: run test deps build build-asan clean

run: deps build
	@scripts/run.sh $(BUILD)

test: deps build build-asan
	@status=0; \
	echo "== sanitizer tree (ASan+UBSan, fuzz smoke runs) =="; \
	ctest --test-dir $(ASAN_BUILD) -j$(JOBS) --output-on-failure || status=1; \
	echo "== main tree =="; \
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure || status=1; \
	exit $$status

deps:
	@scripts/install-deps.sh

build:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The headless libraries and their tests again, built by clang with AddressSanitizer
# and UndefinedBehaviorSanitizer; this tree also builds the libFuzzer targets.
build-asan:
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_APP=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
