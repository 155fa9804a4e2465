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
# desktop backend and sd-bus (libsystemd) for its screen-saver inhibitor, the Wayland client library, its
# protocols and scanner, xkbcommon and EGL for the Wayland backend, stb_image_write and giflib for the
# capture tool's pictures, GoogleTest and libpng (an independent PNG decoder) for the tests.
TARNIVE_BUILD_PACKAGES=(g++ make cmake pkg-config libgl-dev libglu1-mesa-dev libx11-dev libxi-dev libxrandr-dev
                        libxext-dev libxss-dev libsystemd-dev libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
                        libegl-dev libstb-dev libgif-dev libgtest-dev libgmock-dev libpng-dev)

# What the page's tests and benchmark need: Debian's chromium and firefox-esr, Node with npm, and puppeteer-core as
# tests/web/package-lock.json pins it (installed there, once per change of the lock file).
ensure_web_test_tools() {
  # Firefox ESR runs headful on a private Xvfb: headless Firefox has no WebGL on these machines.
  ensure_packages chromium firefox-esr xvfb
  command -v node >/dev/null 2>&1 || ensure_packages nodejs
  command -v npm >/dev/null 2>&1 || ensure_packages npm
  local dir=$TARNIVE_ROOT/tests/web
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing the web tests' npm packages (tests/web/node_modules)"
    # npm keeps its cache and logs in ~/.npm: a temporary cache instead, so the home folder gets nothing.
    local cache status=0
    cache=$(mktemp -d)
    (cd "$dir" && npm ci --cache "$cache" --no-audit --no-fund --no-update-notifier --loglevel=error) || status=$?
    rm -rf "$cache"
    return "$status"
  fi
}

# configure_and_build BUILD_DIR [CMAKE_ARGS...]
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$TARNIVE_ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

TARNIVE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
