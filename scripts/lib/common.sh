# Shared by scripts/run and scripts/test: the Debian packages the project needs, installing the
# missing ones, and the firmware build. Sourced, not run.

VORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
VORN_PYTHON=/usr/bin/python3

# To build the firmware and power the machine on.
VORN_RUN_PACKAGES=(
  cmake ninja-build ccache g++ binutils python3 python3-polib python3-fonttools uthash-dev
  libfreetype-dev libpng-dev zlib1g-dev liblzma-dev libbrotli-dev fonts-wqy-microhei
  librsvg2-bin imagemagick fonts-dejavu-core
  qemu-system-x86 ovmf mtools dosfstools gdisk
)
# To check the sources, build the host tests and benchmarks, and run them and the QEMU tests.
VORN_TEST_PACKAGES=(
  git clang-format libgtest-dev pkgconf libpixman-1-dev libjpeg62-turbo-dev
  python3-pytest python3-pytest-xdist python3-pil
  zip dnsmasq-base nginx iproute2 systemd-boot-efi
  pppoe ppp busybox-static cpio linux-image-amd64
  openssl sbsigntool
)
# To build and run the fuzz targets (scripts/fuzz).
VORN_FUZZ_PACKAGES=(clang libclang-rt-dev)
# To run clang-tidy over the sources (scripts/tidy).
VORN_TIDY_PACKAGES=(clang-tidy)
# For a window on a desktop.
VORN_WINDOW_PACKAGES=(qemu-system-gui)

vorn_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii'; then
      echo "$package"
    fi
  done
}

# Installs whichever of the named packages are missing, through sudo when not root.
vorn_install() {
  local missing
  mapfile -t missing < <(vorn_missing_packages "$@")
  ((${#missing[@]})) || return 0
  echo "Installing ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

vorn_build_firmware() {
  (cd "$VORN_ROOT" && cmake --preset firmware >/dev/null && cmake --build --preset firmware -j "$(vorn_jobs)")
}

# Parallel jobs for builds and tests: VORN_JOBS, else every processor.
vorn_jobs() {
  echo "${VORN_JOBS:-$(nproc)}"
}
