#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kavri authors
# SPDX-License-Identifier: MIT
# The debian_packages test; see CMakeLists.txt. Each part that lacks a tool
# says so in one line; the test is skipped as a whole when it cannot make
# the packages.
set -euo pipefail

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2" ;;
        --package) package="$2" ;;
        --config) config="$2" ;;
        --work) work="$2" ;;
        --template) template="$2" ;;
        --root-script) root_script="$2" ;;
        --menu) menu="$2" ;;
        --generator) generator="$2" ;;
        --cxx) cxx="$2" ;;
        --part) part="$2" ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done

skip() { echo "debian_packages skipped: $*"; exit 0; }
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $* ($((SECONDS))s)"; }

command -v dpkg-shlibdeps >/dev/null || skip "needs dpkg-shlibdeps (dpkg-dev) to compute the dependencies"
command -v file >/dev/null || skip "needs file, which CPack asks which files are programs"
command -v xvfb-run >/dev/null || skip "needs xvfb-run for the self-tests"

# Part "kavri" makes Kavri's packages (it installs from the build tree, as
# cmake --install does); part "check" checks them and the template's.
if [ "${part:-}" = kavri ]; then
    rm -rf "$work"
    mkdir -p "$work"
    config_args=()
    [ -z "$config" ] || config_args=(-C "$config")
    step "Kavri's packages"
    cpack --config "$build/CPackConfig.cmake" -B "$work/kavri" "${config_args[@]}" >"$work/kavri.log" 2>&1 \
        || { cat "$work/kavri.log"; fail "cpack of Kavri"; }
    ls "$work"/kavri/*.deb
    exit 0
fi
[ -d "$work/kavri" ] || fail "Kavri's packages were not made (debian_packages_kavri)"
rm -rf "$work/stage" "$work/template" "$work/template-build" "$work/app-files" "$work/unpacked elsewhere" "$work/root"
mapfile -t kavri_debs < <(ls "$work"/kavri/*.deb)
[ ${#kavri_debs[@]} -eq 3 ] || fail "expected three packages of Kavri, got: ${kavri_debs[*]}"
runtime_deb=""
for deb in "${kavri_debs[@]}"; do
    [ "$(dpkg-deb -f "$deb" Section)" != libs ] || runtime_deb="$deb"
done
[ -n "$runtime_deb" ] || fail "no runtime library among Kavri's packages"

step "the template, built against the files of Kavri's packages"
for deb in "${kavri_debs[@]}"; do dpkg-deb -x "$deb" "$work/stage"; done
cp -a "$template" "$work/template"
cmake -S "$work/template" -B "$work/template-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE="${config:-RelWithDebInfo}" -DCMAKE_PREFIX_PATH="$work/stage/usr" \
    -DKAVRI_PACKAGE="$package" -DTSC_PROGRAM=TSC_PROGRAM-NOTFOUND >"$work/template.log" 2>&1 \
    || { cat "$work/template.log"; fail "configure the template"; }
cmake --build "$work/template-build" --target kavri-template_package ${config:+--config "$config"} \
    >>"$work/template.log" 2>&1 || { cat "$work/template.log"; fail "kavri-template_package"; }
mkdir -p "$work/depending" "$work/bundled"
mv "$work"/template-build/packages/kavri-template* "$work/depending/"
app_deb="$(ls "$work"/depending/kavri-template_*.deb)"
archive="$(ls "$work"/depending/kavri-template-*.tar.gz)"
runtime_name="$(dpkg-deb -f "$runtime_deb" Package)"
echo "   $(basename "$app_deb"): Depends: $(dpkg-deb -f "$app_deb" Depends)"
grep -q "^$runtime_name (>=\|, $runtime_name (>=" <<<"$(dpkg-deb -f "$app_deb" Depends)" \
    || fail "the template's package does not depend on Kavri's $runtime_name"
! grep -q libKavri <<<"$(dpkg-deb -c "$app_deb")" || fail "the template's package carries Kavri although it depends on its package"

# The same application with Kavri carried privately: reconfigured, not rebuilt.
cmake -DBUNDLE_KAVRI=ON "$work/template-build" >>"$work/template.log" 2>&1 \
    && cmake --build "$work/template-build" --target kavri-template_package ${config:+--config "$config"} \
        >>"$work/template.log" 2>&1 || { cat "$work/template.log"; fail "kavri-template_package with BUNDLE_KAVRI"; }
mv "$work"/template-build/packages/kavri-template_*.deb "$work/bundled/"
bundled_deb="$(ls "$work"/bundled/kavri-template_*.deb)"
echo "   bundled $(basename "$bundled_deb"): Depends: $(dpkg-deb -f "$bundled_deb" Depends)"
! grep -q "$runtime_name" <<<"$(dpkg-deb -f "$bundled_deb" Depends)" || fail "the bundled package still depends on $runtime_name"
grep -q "webengine" <<<"$(dpkg-deb -f "$bundled_deb" Depends)" \
    || fail "the bundled package lacks the dependencies of the Kavri it carries"
grep -q "usr/lib/kavri-template/libKavri[0-9]*\.so\.[0-9.]* ->" <<<"$(dpkg-deb -c "$bundled_deb")" \
    || fail "the bundled package does not carry Kavri under its soname"

if command -v lintian >/dev/null; then
    step "lintian"
    lintian --allow-root --tag-display-limit 0 "${kavri_debs[@]}" "$app_deb" "$bundled_deb" >"$work/lintian.log" 2>&1 || true
    grep -v '^N:' "$work/lintian.log" | sed 's/^/   /' || true
    ! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"
else
    echo "   lintian skipped: not installed"
fi

step "desktop entry and metadata"
dpkg-deb -x "$app_deb" "$work/app-files"
desktop="$work/app-files/usr/share/applications/org.example.KavriTemplate.desktop"
metainfo="$work/app-files/usr/share/metainfo/org.example.KavriTemplate.metainfo.xml"
[ -f "$desktop" ] && [ -f "$metainfo" ] || fail "the package lacks its desktop entry or its metadata"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
    echo "   desktop-file-validate skipped: not installed (desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
else
    echo "   appstreamcli validate skipped: not installed (appstream)"
fi

display_env=(QT_QPA_PLATFORM=xcb)
[ "$(id -u)" -ne 0 ] || display_env+=(QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox)

step "the portable archive, from a folder of another name"
elsewhere="$work/unpacked elsewhere"
mkdir -p "$elsewhere"
tar -xzf "$archive" -C "$elsewhere"
top="$(ls -d "$elsewhere"/*/)"
mv "$top" "$elsewhere/renamed"
binary="$elsewhere/renamed/bin/kavri-template"
grep -q "=> $elsewhere/renamed/bin/../lib/[^ ]*/libKavri" <<<"$(ldd "$binary")" \
    || { ldd "$binary"; fail "the archive's program does not take the Kavri beside it"; }
(cd / && env "${display_env[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" "$binary" --self-test) \
    || fail "the portable archive's self-test"

[ "$(id -u)" -eq 0 ] || skip "the Debian root needs root (chroot); the rest passed"
command -v debootstrap >/dev/null || skip "the Debian root needs debootstrap; the rest passed"
command -v Xvfb >/dev/null || skip "the Debian root needs Xvfb; the rest passed"

step "a minimal Debian 12 root"
base="$("$root_script")" || fail "scripts/debian-root"
root="$work/root"
cache="$(dirname "$base")/debian12-archives"
mkdir -p "$cache/partial"
mounts=()
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}" 2>/dev/null || true
    done
    # Only once nothing is mounted in it any more.
    if ! grep -q " $root/" /proc/mounts; then rm -rf "$root"; fi
}
trap cleanup EXIT
cp -a "$base" "$root"
# Private mounts, so that nothing mounted in the root reaches the machine's
# own folders. debootstrap made the root's /dev nodes; Chromium wants
# /proc and a /dev/shm.
bind() {
    mkdir -p "$root/$2"
    mount --bind "$1" "$root/$2"
    mounts+=("$root/$2")
    mount --make-private "$root/$2"
}
mount -t proc proc "$root/proc"; mounts+=("$root/proc")
mount -t tmpfs tmpfs "$root/dev/shm"; mounts+=("$root/dev/shm")
bind "$cache" var/cache/apt/archives
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

for tool in cc gcc c++ g++ qmake moc; do
    ! in_root sh -c "command -v $tool" >/dev/null || fail "the fresh root has $tool"
done
! in_root sh -c 'ls /usr/lib/*/libQt*' >/dev/null 2>&1 || fail "the fresh root has Qt"

step "apt-get install of Kavri's runtime and the template"
mkdir -p "$root/tmp/packages"
cp "$runtime_deb" "$app_deb" "$root/tmp/packages/"
in_root apt-get update -qq || fail "apt-get update in the root"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/packages/$(basename "$runtime_deb")" "/tmp/packages/$(basename "$app_deb")" \
    >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get install of the packages"; }
in_root dpkg-query -W -f '${Package}\n' >"$work/installed.txt"
echo "   $(wc -l <"$work/installed.txt") packages installed in the root"
for tool in cc gcc c++; do
    ! in_root sh -c "command -v $tool" >/dev/null || fail "installing the application brought in $tool"
done
! grep -q -- '-dev$' "$work/installed.txt" || fail "installing the application brought in -dev packages: $(grep -- '-dev$' "$work/installed.txt" | tr '\n' ' ')"
missing="$(in_root ldd /usr/bin/kavri-template | grep 'not found' || true)"
[ -z "$missing" ] || fail "libraries the package did not bring: $missing"

step "the installed template's self-test in the root"
# An X server of the machine's, its socket shared with the root.
exec 5> >(cat >"$work/display")
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
display="$(head -n 1 "$work/display")"
[ -n "$display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
bind /tmp/.X11-unix tmp/.X11-unix
mkdir -p "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
in_root env DISPLAY=":$display" XDG_RUNTIME_DIR=/tmp/runtime "${display_env[@]}" \
    QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox /usr/bin/kavri-template --self-test \
    || fail "the installed template's self-test"

step "the menu of the root"
if command -v python3 >/dev/null; then
    python3 "$menu" "$root" org.example.KavriTemplate.desktop "Kavri Template" || fail "the menu"
else
    echo "   menu check skipped: needs python3"
fi

step "the bundled package instead, with Kavri's package and every dependency removed"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove kavri-template "$runtime_name" \
    >>"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get purge"; }
! in_root sh -c 'ls /usr/lib/*/libQt*' >/dev/null 2>&1 || fail "purging left Qt behind"
cp "$bundled_deb" "$root/tmp/packages/bundled.deb"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/packages/bundled.deb \
    >>"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get install of the bundled package"; }
! in_root dpkg-query -W "$runtime_name" >/dev/null 2>&1 || fail "the bundled package brought in $runtime_name"
grep -q "=> /usr/bin/../lib/kavri-template/libKavri" <<<"$(in_root ldd /usr/bin/kavri-template)" \
    || { in_root ldd /usr/bin/kavri-template; fail "the bundled program does not take the Kavri it carries"; }
in_root env DISPLAY=":$display" XDG_RUNTIME_DIR=/tmp/runtime "${display_env[@]}" \
    QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox /usr/bin/kavri-template --self-test \
    || fail "the bundled template's self-test"
step "passed"
