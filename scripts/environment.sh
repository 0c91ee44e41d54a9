# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Sourced by the scripts beside it: the packages every build needs, their
# installation on Debian, and the environment Chromium needs to start.

kavri_base_packages=(
    build-essential cmake pkg-config nlohmann-json3-dev
    xvfb xauth
)
# Per Qt major, for -DKAVRI_QT_MAJOR=5 or 6.
kavri_qt5_packages=(qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev)
kavri_qt6_packages=(qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-webengine-dev-tools libqt6opengl6-dev)

# Installs the given Debian packages that are missing (with sudo when not
# root); does nothing where there is no apt.
kavri_install_missing() {
    command -v dpkg-query >/dev/null && command -v apt-get >/dev/null || return 0
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -z "${kavri_apt_updated:-}" ]; then
        $sudo apt-get update -qq
        kavri_apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# As kavri_install_missing, but each package on its own and none required:
# one that cannot be installed is left out, and the tests that need it say
# that they were skipped.
kavri_install_optional() {
    local p
    for p in "$@"; do
        kavri_install_missing "$p" 2>/dev/null || true
    done
}

# The major version of the distribution's clang++, empty without one.
kavri_clang_major() {
    command -v clang++ >/dev/null || return 0
    clang++ -dumpversion 2>/dev/null | cut -d. -f1
}

# Chromium's sandbox cannot run as root; normal users keep it.
kavri_prepare_web_engine() {
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
    fi
}
