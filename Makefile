# Quick start on a fresh machine: `make run` installs what the build and the
# tests need when it is missing, builds in Release and runs the bundled
# example; `make test` installs the same and builds and runs every test.
#
# Only those two, `make deps` (the installs alone) and `make fuzz` (for its
# own extras) install anything. Every other target first checks with
# `scripts/deps.sh --check` that what it needs is there, and stops with one
# line naming what is missing.
BUILD ?= build
# Cores for the compiler and for CTest: `make JOBS=2 test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The product built with clang++ and -Werror (the project's -Wall -Wextra),
# every target included; `make test` builds it before running the tests. It
# is there for its warnings, which clang's front end gives the same at every
# optimisation level, so it compiles at -O0 (three times faster), with
# NDEBUG as in Release.
CLANG_BUILD ?= build-clang

# `make test` runs the whole suite a second time on a build with the address
# and undefined-behaviour sanitizers. A sanitizer report exits 86, a status no
# test expects, so it fails its test even where exit 1 is the expected outcome.
ASAN_BUILD ?= build-asan
# The sanitizer and fuzz builds keep line tables only (GCC's -g1, clang's
# -gline-tables-only): every frame of a report still has its file and line,
# inlined ones included, and the heavy files compile in two thirds to four
# fifths of the time full debug information takes. Neither builds the
# benchmarks.
ASAN_CONFIG = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DTOLVEX_SANITIZE=ON -DTOLVEX_BENCH=OFF
# Leaks are checked everywhere: the unit tests free what they make. Only
# HTSlib's own, listed in tests/support/lsan.supp, are let pass.
SANITIZER_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1 UBSAN_OPTIONS=exitcode=86:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0

# `make tsan` builds with ThreadSanitizer in build-tsan/ what the tests of
# threads need and runs them (TSAN_TESTS): the thread pool's unit tests, the
# finder's unit tests of its multi-threaded stages (the reading and scan
# mode's first pass, seeds, the motif statistics, the known motifs'
# enrichment and comparison), the fast stages against the reference on 1 and
# 8 threads, the command-line runs on 8 and 64 threads (scan mode's and the
# enrichment's too), a run of several widths on 4, the analysis of several
# widths on 8 held to one thread's, and Vardel's reading in
# stretches (unit tests, the four-letter reading's too, and command-line
# runs). docs/developer.md names every family, and layout.tsan_tests checks
# that it does and that each still matches a test. A race report exits 66, a
# status no test expects, and halt_on_error stops the program at the first
# one. The one test of the reading that runs on one thread alone (14 s under
# TSAN) is left out.
TSAN_BUILD ?= build-tsan
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:exitcode=66
TSAN_TARGETS = Tolvex Tolvex-ref common_tests finder_tests Vardel builder_tests
TSAN_TESTS = ^(common\.Threads\.|finder\.(FastRead|SeedStageFast|CandidateStats|Enrichment|EnrichControls|MotifCompare|BaseCounts)\.|finder\.fast_matches_reference$$|cli\.tolvex_threads\.|cli\.tolvex_scan\.threads_|cli\.tolvex_enrich\.threads_|builder\.(ParallelRead|FourLetterRead)\.|cli\.vardel_threads\.|cli\.tolvex_widths\.widths_fast|cli\.tolvex_widths\.widths_same_on_any_threads)
TSAN_SKIPPED = ^finder\.FastRead\.BackgroundCountedBlockByBlockLikeAPlainReading$$

# `make fuzz` runs each libFuzzer target (built with clang) for FUZZ_SECONDS,
# JOBS of them at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_vardel_reader fuzz_bgfile fuzz_vardel_args fuzz_tolvex_reader fuzz_tolvex_args \
               fuzz_motif_reader fuzz_bed fuzz_vardel_four_letter

# `make install` puts both programs in PREFIX/bin and their manual pages in
# PREFIX/share/man/man1 (DESTDIR is honoured for staged installs).
PREFIX ?= /usr/local

# CMake's generated makefiles run make again: without this each of those
# prints "Entering directory" and "Leaving directory".
MAKEFLAGS += --no-print-directory

.PHONY: fuzz-build check-fuzz all deps check-build check-clang check-test build asan tsan clang run test install fuzz clean

all: build

deps:
	@bash scripts/deps.sh

# `make run`, `make test` and `make deps build` (or asan, ...): the installs
# come first, even under -j.
AFTER_DEPS = $(if $(filter deps run test,$(MAKECMDGOALS)),deps)

check-build: $(AFTER_DEPS)
	@bash scripts/deps.sh --check build
check-clang: $(AFTER_DEPS)
	@bash scripts/deps.sh --check build clang
# Everything `make test` uses, checked before anything is built.
check-test: $(AFTER_DEPS)
	@bash scripts/deps.sh --check build clang test fuzz
check-fuzz: $(AFTER_DEPS)
	@bash scripts/deps.sh --check build fuzz

# Each build's own make takes JOBS jobs; under `make test` (SHARED_JOBS) the
# four builds run at once and share JOBS through make's job server (the `+`
# hands it down).
BUILD_JOBS = $(if $(SHARED_JOBS),,-j $(JOBS))

build: check-build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	+@cmake --build $(BUILD) $(BUILD_JOBS)

asan: check-build
	@cmake -S . -B $(ASAN_BUILD) $(ASAN_CONFIG) >/dev/null
	+@cmake --build $(ASAN_BUILD) $(BUILD_JOBS)

tsan: check-build
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)' \
	  -E '$(TSAN_SKIPPED)'

clang: check-clang
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-Werror \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" >/dev/null
	+@cmake --build $(CLANG_BUILD) $(BUILD_JOBS)

# `make run` is the first thing a new user sees: the build's own output goes
# to $(BUILD)/build.log (shown only when the build fails), then the commands
# run and the distinct motifs of each example, the most significant first.
RUN = $(BUILD)/run
run: check-build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >$(BUILD).log 2>&1 || { cat $(BUILD).log; exit 1; }
	@cmake --build $(BUILD) -j $(JOBS) >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log; exit 1; }
	@rm -f $(BUILD).log
	@echo "Built Tolvex and Vardel in $(BUILD)/ (compiler output: $(BUILD)/build.log)."
	@mkdir -p $(RUN)
	$(BUILD)/Vardel -i examples/background.fa -o $(RUN)/background.bg
	$(BUILD)/Tolvex -i examples/peaks.fa -f $(RUN)/background.bg -g 1 --seed 1 -o $(RUN)/report.txt \
	  --known examples/motifs/known.jaspar --summary $(RUN)/summary.tsv --html $(RUN)/report.html
	$(BUILD)/Tolvex --peaks examples/peaks.narrowPeak --genome examples/genome.fa -t 10 -g 1 --seed 1 \
	  -f $(RUN)/background.bg --known examples/motifs/known.jaspar -o $(RUN)/peaks_report.txt \
	  --summary $(RUN)/peaks_summary.tsv --html $(RUN)/peaks_report.html --sites-bed $(RUN)/peaks_sites.bed
	@echo "Reports: $(RUN)/report.txt, $(RUN)/peaks_report.txt; pages: $(RUN)/report.html,"
	@echo "$(RUN)/peaks_report.html; the peaks' sites on the genome: $(RUN)/peaks_sites.bed."
	@echo
	@echo "Distinct motifs of examples/peaks.fa ($(RUN)/summary.tsv):"
	@awk -f scripts/distinct.awk $(RUN)/summary.tsv
	@echo
	@echo "Distinct motifs of examples/peaks.narrowPeak ($(RUN)/peaks_summary.tsv):"
	@awk -f scripts/distinct.awk $(RUN)/peaks_summary.tsv

# The four builds at once, sharing JOBS; then the suite on the Release and
# the sanitizer builds, and the fuzz targets' corpora replayed. The clang
# build is only built, not tested: it is there for its warnings. The tests
# that run no program of the build (labelled `sources`: the checks of the
# layout, the scripts' own tests) run in the Release pass only.
test: check-test
	@$(MAKE) --no-print-directory -j $(JOBS) SHARED_JOBS=1 build asan clang fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE '^sources$$'
	cd $(FUZZ_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Fuzzing is asked for explicitly, so it installs its own extras (clang and
# libFuzzer's runtime) when they are missing.
fuzz: $(AFTER_DEPS)
	@bash scripts/deps.sh fuzz
	@$(MAKE) --no-print-directory fuzz-build
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The fuzz targets built (they alone); `make test` replays each one's
# committed corpus (no fuzzing), so they keep compiling and passing.
fuzz-build: check-fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
	  -DTOLVEX_FUZZ=ON -DTOLVEX_TESTS=OFF -DTOLVEX_BENCH=OFF >/dev/null
	+@cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
