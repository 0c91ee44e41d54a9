# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# Sourced by the scripts beside it: the packages every build needs, their
# installation on Debian, and the environment Chromium needs to start.

kavri_base_packages=(
    build-essential cmake pkg-config
    qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev nlohmann-json3-dev
    xvfb xauth
)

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
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Chromium's sandbox cannot run as root; normal users keep it.
kavri_prepare_web_engine() {
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
    fi
}
