# Shared set-up for the project's scripts: sourced, not run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# A user's JOBS is kept; without one, every processor. Every build the scripts start, the
# profile-guided build's inner training build too, takes it through CMAKE_BUILD_PARALLEL_LEVEL.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "JOBS must be a whole number of parallel jobs from 1 to 9999, not \"$JOBS\"" >&2
  exit 2
fi
export JOBS
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"

# Debian packages the build and the tests need.
# fonts-dejavu-core: the glyph files of the bitmap font are drawn from DejaVu Sans.
# clang-14, libclang-rt-14-dev: the fuzz targets (libFuzzer and the sanitizers' runtimes).
PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libqcustomplot-dev
  libuemf-dev fonts-dejavu-core qt6-translations-l10n clang-14 libclang-rt-14-dev)

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_build DIR [cmake options...]
configure_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
}
