# Building and running the libFuzzer targets, for scripts/fuzz and scripts/test: sourced after
# common.sh, not run.

FUZZ_TARGETS=$(sed -n 's/^set(LIFENET_FUZZ_TARGETS \(.*\))$/\1/p' "$ROOT/fuzz/CMakeLists.txt")

# build_fuzz_targets DIR: clang 14, every library instrumented; fails on a build error or a
# warning.
build_fuzz_targets() {
  local dir="$1"
  CC=clang-14 CXX=clang++-14 configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLIFENET_BUILD_FUZZ=ON -DLIFENET_BUILD_TESTS=OFF -DLIFENET_BUILD_APP=OFF -DLIFENET_BUILD_BENCH=OFF \
    -DLIFENET_WARNINGS_AS_ERRORS=ON
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$JOBS" --target $FUZZ_TARGETS
}

# Flags of one target beyond the common ones.
fuzz_target_flags() {
  case "$1" in
    # Each input runs some ten thousand edges, most of them rare at first: libFuzzer's entropic
    # schedule, which weighs every feature seen fewer than 255 times, took four times the inputs'
    # own time, and new features keep coming.
    FuzzRegistryImport) echo -entropic=0 ;;
  esac
}

# AddressSanitizer options of one target, before any that the caller sets.
fuzz_target_asan_options() {
  case "$1" in
    # Each input builds and tears down a small network: behind the default quarantine of 256 MB
    # every allocation lands on memory that no input touched for thousands of inputs (cache
    # misses, page faults), and even 32 MB made inputs a third slower than 4 MB. One input
    # allocates under 100 KB (at most 28 components and what they own), so 4 MB holds what the
    # last forty or so freed: a use after free within an input is caught as before, and no input
    # can reach an earlier one's memory, as everything goes when it ends. Each allocation and
    # free also records its stack, 30 frames deep by default, and an input makes about a
    # thousand: 10 frames reach from the allocation into the component that asked.
    FuzzRegistryImport) echo quarantine_size_mb=4:malloc_context_size=10 ;;
  esac
}

# run_fuzz_target DIR TARGET SECONDS ARTIFACTS: from a scratch corpus in DIR, the seeds and the
# inputs that once failed the target; an input that fails it goes to ARTIFACTS/. Non-zero on a
# finding (crash, sanitizer report, leak, timeout or running out of memory). FUZZ_SEED, when
# set, fixes libFuzzer's random choices, so that a short run tries the same inputs every time.
run_fuzz_target() {
  local dir="$1" t="$2" seconds="$3" artifacts="$4"
  local work="$dir/corpus/$t" regressions="$ROOT/fuzz/regressions/$t"
  mkdir -p "$work" "$artifacts"
  local inputs=("$work" "$ROOT/fuzz/corpus/$t")
  [ -d "$regressions" ] && inputs+=("$regressions")
  # A target may come with a dictionary of the tokens its format is made of.
  local dict=()
  [ -f "$ROOT/fuzz/corpus/$t.dict" ] && dict=(-dict="$ROOT/fuzz/corpus/$t.dict")
  local asan
  asan="$(fuzz_target_asan_options "$t")"
  [ -n "${ASAN_OPTIONS:-}" ] && asan="${asan:+$asan:}$ASAN_OPTIONS"
  # shellcheck disable=SC2046
  ASAN_OPTIONS="$asan" "$dir/fuzz/$t" $(fuzz_target_flags "$t") -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -artifact_prefix="$artifacts/" -print_final_stats=1 "${dict[@]}" "${inputs[@]}"
}
