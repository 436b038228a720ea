# The two set-up commands: `make run` and `make test`.
BUILD ?= build
.DEFAULT_GOAL := build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test deps build clean bench

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/ovu.dev

test: build
	scripts/run-tests $(BUILD)

# Benchmarks under a private X server; never part of `make test`.
bench: build
	cmake --build $(BUILD) --target bench_gui -j$(JOBS)
	xvfb-run -a $(BUILD)/bench_gui

clean:
	rm -rf $(BUILD)
