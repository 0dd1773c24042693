# Shared by tools/run, tools/test, tools/package and tools/bench: install what is missing, then
# configure and build.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${KORVELA_BUILD_DIR:-$ROOT/build}

# What building and running need; the tests add their own below. python3-jieba holds the word
# dictionary the program reads; chromium is the browser it drives (chromium-l10n for its Chinese UI).
BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev zlib1g-dev
    fontconfig fonts-wqy-microhei python3-jieba libxlsxwriter-dev qt6-translations-l10n
    chromium chromium-l10n
)
# friso and its dictionary, for the measurements (tests and benchmarks) that compare with the
# splitting it gave before; the program does not need it.
MEASURE_PACKAGES=(libfriso-dev friso-dict)
# What making the Debian package needs: dpkg-shlibdeps finds the packages of the linked libraries.
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(xvfb xauth desktop-file-utils appstream python3 python3-openpyxl "${MEASURE_PACKAGES[@]}"
    "${PACKAGE_PACKAGES[@]}")

missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$package"
        fi
    done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them, then run this again:" >&2
        echo "    sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${#missing[@]} Debian packages (a few minutes on a slow link): ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Run as root through sudo, the scripts hand the build folder back to the user who ran sudo on the
# way out, whatever the outcome, so that user's later runs without sudo can build and test in it.
# Root without sudo (CI) keeps what it made.
hand_back_build() {
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && [ -n "${SUDO_GID:-}" ] && [ -e "$BUILD" ]; then
        chown -R "$SUDO_UID:$SUDO_GID" "$BUILD"
    fi
}
trap hand_back_build EXIT

# A build folder holding what this user cannot write (left by an earlier run as root) would fail
# deep in cmake, ninja or ctest; say what mends it instead.
check_build_writable() {
    [ "$(id -u)" -eq 0 ] && return 0
    local blocked owner dir
    if [ -e "$BUILD" ]; then
        blocked=$(find "$BUILD" ! -writable -print -quit 2>/dev/null || true)
        [ -z "$blocked" ] && return 0
        owner=$(stat -c %U "$blocked")
        echo "The build folder $BUILD holds files you cannot write ($blocked belongs to $owner)." >&2
        echo "Make them yours, then run this again:" >&2
        echo "    sudo chown -R $(id -un):$(id -gn) $(printf %q "$BUILD")" >&2
        exit 1
    fi
    dir=$(dirname "$BUILD")
    while [ ! -e "$dir" ]; do dir=$(dirname "$dir"); done
    if [ ! -w "$dir" ]; then
        echo "The build folder $BUILD cannot be made: $dir is not writable for you." >&2
        echo "Choose one of your own, e.g.: KORVELA_BUILD_DIR=\$HOME/korvela-build $0" >&2
        exit 1
    fi
}

# configure [cmake options...]
configure() {
    check_build_writable
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build [targets...]: everything when none is named.
build() {
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"
}

installed() {
    [ -z "$(missing_packages "$@")" ]
}
