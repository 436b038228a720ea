# The two set-up commands: `make run` and `make test`.
BUILD ?= build
.DEFAULT_GOAL := build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test deps build clean bench fuzz fake-service

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/ovu.dev

test: build
	scripts/run-tests $(BUILD)

# Benchmarks (never part of `make test`): a build of their own in build-bench/.
bench:
	scripts/install-deps bench
	scripts/run-bench build-bench

# Fuzzing (never part of `make test`): FUZZ_SECONDS per harness (default 60), findings and the
# commands that replay them under build-fuzz/findings/.
fuzz:
	scripts/install-deps fuzz
	scripts/run-fuzz build-fuzz

# A fake service on 127.0.0.1 (gv4 ports) for trying the client without one; a test tool.
# Options through FAKE_ARGS, e.g. make fake-service FAKE_ARGS="--form 4 --site Lab".
FAKE_ARGS ?=
fake-service: build
	$(BUILD)/fake_service $(FAKE_ARGS)

clean:
	rm -rf $(BUILD)
