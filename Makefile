# Quick start: `make run` builds in Release and runs the bundled example;
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p $(BUILD)/run
	./$(BUILD)/Vardel -i examples/background.fa -o $(BUILD)/run/background.bg
	@echo "model written to $(BUILD)/run/background.bg"
	./$(BUILD)/Tolvex -i examples/peaks.fa -f $(BUILD)/run/background.bg -o $(BUILD)/run/report.txt
	@cat $(BUILD)/run/report.txt

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
