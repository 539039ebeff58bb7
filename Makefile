# make run: install what is missing, build, start the program.
# make test: install what is missing, build, run every test headless.
# make test-fresh: make test in a freshly made Debian 12 root, then make deb
# there and the package installed and started in a second fresh root
# (scripts/fresh-root-test.sh).
# make deb: the Debian package morvik_<version>_amd64.deb in DEB_DIR, an
# optimised, hardened and stripped build, checked with lintian (a warning
# fails it; packaging/lintian-overrides says why each override is there), its
# AppStream metadata with appstreamcli and its menu entries with
# desktop-file-validate.
# make fuzz: the libFuzzer targets (fuzz/) built with clang, ASan and UBSan in
# a build folder of their own (FUZZ_DIR), each run for FUZZ_SECONDS.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR := $(CURDIR)
# Every object that uses the precompiled header would otherwise hash its
# 150 MB file again, a cache hit then costing most of a compile.
export CCACHE_INODECACHE := true
# A miss is compiled once, not preprocessed first; the compiler's -MD list
# of headers keys the object instead.
export CCACHE_DEPEND := true

.PHONY: all deps configure build run test test-fresh deb-configure deb bench fuzz stress clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja; \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	install -d -m 770 $(BUILD_DIR)/run-folder
	[ -e $(BUILD_DIR)/run-folder/Keys.ini ] || install -m 600 data/Keys.ini $(BUILD_DIR)/run-folder/Keys.ini
	MORVIK_PROGRAM_FOLDER=$(abspath $(BUILD_DIR))/run-folder $(BUILD_DIR)/app/morvik

# The tests run with a private PostgreSQL server (tests/pg/with-pg.sh).
test: build
	QT_QPA_PLATFORM=offscreen tests/pg/with-pg.sh ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j$(JOBS)

test-fresh:
	JOBS=$(JOBS) bash scripts/fresh-root-test.sh

# Debian's build flags (hardening, -O2) without -g: the files are stripped.
DEB_DIR ?= build-deb
DEB_FLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
deb-configure: deps
	@if [ ! -f $(DEB_DIR)/build.ninja ]; then \
	  export $(DEB_FLAGS); \
	  CFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
	  CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(DEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG \
	    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
	    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON; \
	fi

# CPack's archive writer reads the staged files' names through the locale:
# in the C locale of a shell with no LANG it cannot read
# "Dokument/Följebrev.vxb". The package is made in a UTF-8 locale whatever
# the caller's (C.UTF-8 is part of Debian's C library).
deb: deb-configure
	cmake --build $(DEB_DIR) -j $(JOBS) --target deb_contents
	rm -f $(DEB_DIR)/morvik_*.deb
	cd $(DEB_DIR) && LC_ALL=C.UTF-8 cpack -G DEB
	lintian --fail-on warning $(DEB_DIR)/morvik_*.deb
	appstreamcli validate --no-net packaging/example.dravonic.morvik.metainfo.xml
	desktop-file-validate packaging/morvik.desktop packaging/morvik-designer.desktop

# make bench: the card list's figures and the heavy commands' beside the
# engines' own tools, for the `make run` build and the package's optimised
# build (bench/run.sh, one table), then the printing figures beside glabels
# (bench/print.sh); BENCH_SIZES picks the register sizes, BENCH_CARDS the
# card batch.
BENCH_SIZES ?= 10000 100000 1000000
BENCH_CARDS ?= 1000
bench: build deb-configure
	cmake --build $(DEB_DIR) -j $(JOBS) --target bench_programs
	BENCH_SIZES="$(BENCH_SIZES)" BENCH_BUILDS="$(BUILD_DIR) $(DEB_DIR)" tests/pg/with-pg.sh bash bench/run.sh
	BENCH_CARDS="$(BENCH_CARDS)" BUILD_DIR=$(BUILD_DIR) bash bench/print.sh

# Every source is compiled with the sanitizers and libFuzzer's coverage
# hooks; only the fuzz programs link libFuzzer's driver.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS := -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link
fuzz: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVIK_FUZZ=ON \
	    -DBUILD_TESTING=OFF -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"; \
	fi
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_DIR)

# make stress: 8 workers x 500 saves with 2 list readers on each engine (SQLite
# in WAL and in rollback-journal mode, with Debian's sqlite3 writing the file
# beside them; the private PostgreSQL server, also through a relay that
# breaks connections at random), each followed by a kill run of 100 kill -9
# during saves (tests/stress/run.sh).
STRESS_RUN ?= 8 500 2 100
stress: build
	for engine in sqlite-wal sqlite-rollback postgresql; do \
	  STRESS_WORKER=$(BUILD_DIR)/tests/stress/stress_worker STRESS_RELAY=$(BUILD_DIR)/tests/support/pg_relay \
	  STRESS_SQLITE_EXTENSION=$(BUILD_DIR)/database/sqlite_extension/morvik-sqlite tests/pg/with-pg.sh \
	    bash tests/stress/run.sh $$engine $(STRESS_RUN) || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR)
