# Shared by the scripts: install missing Debian packages, configure and build.
# Sourced, not run.

# Installs the named Debian packages that are not installed yet, as root or through sudo.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  if [ -z "${TARNIVE_APT_UPDATED:-}" ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    export TARNIVE_APT_UPDATED=1
  fi
  # Another install (a second script, the desktop's updater) may hold the package lock: wait for it.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# What every Linux build needs: the compiler, CMake, GL and GLU headers, the X libraries of the real
# desktop backend and sd-bus (libsystemd) for its screen-saver inhibitor, giflib for the capture tool's
# animated output, GoogleTest and zlib for the tests.
TARNIVE_BUILD_PACKAGES=(g++ make cmake pkg-config libgl-dev libglu1-mesa-dev libx11-dev libxi-dev libxrandr-dev
                        libxss-dev libsystemd-dev libgif-dev libgtest-dev libgmock-dev zlib1g-dev)

# configure_and_build BUILD_DIR [CMAKE_ARGS...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$TARNIVE_ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

TARNIVE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
