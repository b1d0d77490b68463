#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack and installs it, then checks the
# layout, the permissions, that the installed program starts and reads its settings, and that
# reinstalling, removing and purging keep an edited timetable and settings byte for byte.
#
# usage: test_package.sh BUILD_DIR PACKAGE_TIMETABLE
#
# Where it installs:
#   always   into a scratch root under a temporary folder: the package unpacked with dpkg-deb
#            and its maintainer scripts run with DPKG_ROOT pointing there (under fakeroot for a
#            normal user). Nothing outside the temporary folder changes.
#   CI only  also into this machine with apt-get, when CI=true, run as root, and nothing of
#            Zorvat is on the machine yet; everything it added is taken away again at the end.
#            Never on a developer's own machine unless CI=true is set on purpose.
set -euo pipefail

build_dir=${1:?build folder}
edit_timetable=${2:?path of package_timetable}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*"
    exit 77
}

for tool in cpack dpkg-deb; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if ((EUID != 0)) && [[ -z ${ZORVAT_PACKAGE_TEST_FAKEROOT:-} ]]; then
    command -v fakeroot >/dev/null || skip "fakeroot is needed to install into a scratch root as a normal user"
    ZORVAT_PACKAGE_TEST_FAKEROOT=1 exec fakeroot -- bash "$0" "$@"
fi
real_root=false
[[ -z ${ZORVAT_PACKAGE_TEST_FAKEROOT:-} ]] && real_root=true

# Outside accounts for the permission checks (real root only): a staff member in the group,
# and an account that is not.
staff_uid=61234
other_uid=61235

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-package.XXXXXX")
chmod 755 "$work"
# The staff account runs the helper too, and the build tree may sit in a folder only its
# owner can enter (a checkout under mktemp -d, say).
install -m 755 "$edit_timetable" "$work/package_timetable"
edit_timetable=$work/package_timetable
pid=
system_installed=false

cleanup() {
    if [[ -n $pid ]]; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if $system_installed; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zorvat >/dev/null 2>&1 || true
        rm -rf /var/lib/zorvat
        groupdel zorvat 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "building the package"
(cd "$build_dir" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
}
debs=("$work"/pkg/zorvat_*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "no zorvat_*.deb was made"
version=$(dpkg-deb -f "$deb" Version)

# Each package named once in Depends, so that apt-get pulls in what the program loads.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
for needed in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6serialport6 libsndfile1 fonts-noto-core; do
    grep -qx "$needed" <<<"$depends" || fail "Depends does not name $needed: $(dpkg-deb -f "$deb" Depends)"
done

# ---------------------------------------------------------------------------------------------
# Installing into a root: $root is "" for this machine. The scratch root has its own
# /etc/group, so the group's number is read from there.

root=
control=$work/control
dpkg-deb -e "$deb" "$control"

group_id() {
    if [[ -n $root ]]; then
        awk -F: '$1 == "zorvat" { print $3 }' "$root/etc/group"
    else
        getent group zorvat | cut -d: -f3
    fi
}

maintainer_script() {
    local script=$1
    shift
    if [[ -x $control/$script ]]; then
        DPKG_ROOT=$root DPKG_MAINTSCRIPT_NAME=$script DPKG_MAINTSCRIPT_PACKAGE=zorvat "$control/$script" "$@"
    fi
}

package_paths() {
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$'
}

# The steps dpkg takes, in its order.
scratch_install() {
    maintainer_script preinst install
    dpkg-deb -x "$deb" "$root/"
    maintainer_script postinst configure
}

scratch_reinstall() {
    maintainer_script prerm upgrade "$version"
    maintainer_script preinst upgrade "$version"
    dpkg-deb -x "$deb" "$root/"
    maintainer_script postrm upgrade "$version"
    maintainer_script postinst configure "$version"
}

scratch_remove() {
    maintainer_script prerm remove
    local path
    while read -r path; do
        if [[ -L $root$path || -f $root$path ]]; then
            rm -f "$root$path"
        fi
    done < <(package_paths)
    # The package's own folders, deepest first, when nothing else is left in them.
    while read -r path; do
        rmdir "$root$path" 2>/dev/null || true
    done < <(package_paths | sort -r)
    maintainer_script postrm remove
}

scratch_purge() {
    maintainer_script postrm purge
}

system_install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log" >&2
        fail "apt-get could not install $deb"
    }
}

system_reinstall() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$deb" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log" >&2
        fail "apt-get could not reinstall $deb"
    }
}

system_remove() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zorvat >"$work/apt.log" 2>&1 || fail "apt-get remove failed"
}

# What the maintainer scripts say goes to the caller.
system_purge() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zorvat 2>&1
}

# The command that runs a program as the account `uid` (real root; under fakeroot the caller
# stands in for every account), with the settings and autostart folders of the root under test.
# The staff account is in the group zorvat and in dialout, as the README tells.
account_command() {
    local uid=$1
    account=()
    if $real_root; then
        local groups=20
        [[ $uid == "$staff_uid" ]] && groups=$(group_id),20
        account=(setpriv --reuid="$uid" --regid="$uid" --groups="$groups")
    fi
    if [[ -n $root ]]; then
        account+=(env ZORVAT_MACHINE_DIR="$root/var/lib/zorvat" ZORVAT_AUTOSTART_DIR="$root/etc/xdg/autostart")
    else
        account+=(env -u ZORVAT_MACHINE_DIR -u ZORVAT_AUTOSTART_DIR)
    fi
    account+=(HOME="$work/home")
}

as_account() {
    account_command "$1"
    shift
    "${account[@]}" "$@"
}

expect_mode() {
    local path=$1 wanted=$2
    local found
    found=$(stat -c '%a %u:%g' "$path") || fail "$path is missing"
    [[ $found == "$wanted" ]] || fail "$path is $found, expected $wanted"
}

expect_shared() {
    local found
    found=$(stat -c '%a %g' "$1") || fail "$1 is missing"
    [[ $found == "664 $2" ]] || fail "$1 is $found (mode, group), expected 664 $2"
}

sums() {
    sha256sum "$root/var/lib/zorvat/zvt20.mdb" "$root/var/lib/zorvat/hklm.reg" | cut -d' ' -f1
}

check_layout() {
    local gid
    gid=$(group_id)
    [[ -n $gid ]] || fail "the group zorvat was not created"

    expect_mode "$root/opt/zorvat" "755 0:0"
    for program in zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-setup; do
        expect_mode "$root/opt/zorvat/$program" "755 0:0"
    done
    for program in zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-setup; do
        [[ $(readlink "$root/usr/bin/$program") == ../../opt/zorvat/$program ]] || fail "/usr/bin/$program is no link"
    done
    [[ $(readlink "$root/opt/zorvat/zvt20.mdb") == ../../var/lib/zorvat/zvt20.mdb ]] ||
        fail "/opt/zorvat/zvt20.mdb does not lead to /var/lib/zorvat/zvt20.mdb"
    [[ -f $root/opt/zorvat/zvt20.mdb ]] || fail "/opt/zorvat/zvt20.mdb leads nowhere"

    # Shared with the group, never with everybody; new files in the folder take its group.
    # The files' owner is whoever wrote them last.
    expect_mode "$root/var/lib/zorvat" "2775 0:$gid"
    expect_shared "$root/var/lib/zorvat/zvt20.mdb" "$gid"
    expect_shared "$root/var/lib/zorvat/hklm.reg" "$gid"
    expect_mode "$root/etc/xdg/autostart/zorvat.desktop" "644 0:0"
    head -c 16 "$root/var/lib/zorvat/zvt20.mdb" | grep -q 'SQLite format 3' || fail "zvt20.mdb is no SQLite file"
    local open_to_all
    open_to_all=$(find "$root/opt/zorvat" "$root/var/lib/zorvat" "$root/etc/xdg/autostart/zorvat.desktop" \
        "$root/usr/share/applications/zorvat.desktop" "$root/usr/share/icons/hicolor/scalable/apps/zorvat.svg" \
        ! -type l -perm -o+w -print)
    [[ -z $open_to_all ]] || fail "writable by everybody: $open_to_all"

    # What XDG autostart needs, starting the installed program.
    local entry=$root/etc/xdg/autostart/zorvat.desktop
    for line in '[Desktop Entry]' 'Type=Application' 'Exec=/opt/zorvat/zorvat'; do
        grep -qxF "$line" "$entry" || fail "the autostart entry lacks $line"
    done
    local menu=$root/usr/share/applications/zorvat.desktop
    for line in 'Exec=/opt/zorvat/zorvat' 'Icon=zorvat' 'Type=Application'; do
        grep -qxF "$line" "$menu" || fail "the menu entry lacks $line"
    done
    grep -q '^Name\[ar\]=.*جرس' "$menu" || fail "the menu entry has no Arabic name"
    grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/zorvat.svg" || fail "the icon is missing"
    # The user guide that «تعليمات» shows: the README's Arabic part, right to left.
    local guide=$root/usr/share/zorvat/guide.html
    expect_mode "$guide" "644 0:0"
    grep -q 'dir="rtl"' "$guide" || fail "the user guide is not laid out right to left"
    grep -q 'دليل الاستخدام للعاملين في المدرسة' "$guide" || fail "the user guide lacks its Arabic part"
    ! grep -q 'User guide (English)' "$guide" || fail "the user guide holds the English part too"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$menu" || fail "the menu entry is not a valid desktop entry"
        desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop entry"
    fi
}

check_first_run_settings() {
    local shown
    shown=$(as_account "$staff_uid" "$root/opt/zorvat/zorvat-reg" query 'HKLM\Software\Zorvat') ||
        fail "a staff account cannot read the settings"
    for line in 'Test    REG_SZ    ddd' 'star1    REG_SZ    False' 'comm    REG_SZ    1' \
        'adad    REG_SZ    3' 'modh    REG_SZ    20' 'ftrh    REG_SZ    50'; do
        grep -qF "    $line" <<<"$shown" || fail "the first-run settings lack $line: $shown"
    done
}

# A staff account edits a day and the settings: the bell starts in the timer window on the
# virtual device, whose trace shows that the program read them.
edit_as_staff() {
    mkdir -p "$work/home" "$work/trace"
    $real_root && chown "$staff_uid:$staff_uid" "$work/home" "$work/trace"
    trace=$work/trace/bell.trace
    local reg=$root/opt/zorvat/zorvat-reg
    as_account "$staff_uid" "$reg" add 'HKLM\Software\Zorvat' /v star1 /d True /f >/dev/null ||
        fail "a staff account cannot change a setting"
    as_account "$staff_uid" "$reg" add 'HKLM\Software\Zorvat\Ports' /v COM1 /d "virtual:trace=$trace" /f >/dev/null ||
        fail "a staff account cannot map a port"
    as_account "$staff_uid" "$edit_timetable" "$root/opt/zorvat/zvt20.mdb" \
        "UPDATE sabt SET ta3 = '07:30:00', sw2 = 'الحصة الأولى' WHERE sw1 = 1" ||
        fail "a staff account cannot edit the timetable through /opt/zorvat/zvt20.mdb"
    if $real_root; then
        local status=0
        as_account "$other_uid" "$reg" add 'HKLM\Software\Zorvat' /v star1 /d False /f >/dev/null 2>&1 || status=$?
        ((status == 3)) || fail "an account outside the group could change the settings (status $status)"
        status=0
        as_account "$staff_uid" "$reg" add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v zorvat \
            /d /tmp/x /f >/dev/null 2>&1 || status=$?
        ((status == 3)) || fail "a staff account could change the autostart entry (status $status)"
    fi
}

check_program_starts() {
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    $real_root && chown "$staff_uid:$staff_uid" "$work/runtime"
    rm -f "$trace"
    account_command "$staff_uid"
    # Started through the /usr/bin link: the program still finds its timetable beside itself.
    "${account[@]}" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
        timeout -s KILL 60 "$root/usr/bin/zorvat" >"$work/program.log" 2>&1 &
    pid=$!
    local tenths=300
    until [[ -f $trace ]] && grep -q ' TX ' "$trace"; do
        if ! kill -0 "$pid" 2>/dev/null || ((tenths-- == 0)); then
            cat "$work/program.log" >&2
            fail "the installed program did not open the port its settings name"
        fi
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    grep -q ' open$' "$trace" || fail "no open in the device trace"
}

# The whole life of the package in one root.
run_life() {
    local kind=$1
    echo "installing ($kind)"
    "${kind}_install"
    check_layout
    check_first_run_settings
    edit_as_staff
    check_program_starts
    local edited
    edited=$(sums)

    echo "reinstalling ($kind)"
    "${kind}_reinstall"
    [[ $(sums) == "$edited" ]] || fail "a reinstall changed the timetable or the settings"
    check_layout

    echo "removing and installing again ($kind)"
    "${kind}_remove"
    [[ ! -e $root/opt/zorvat/zorvat ]] || fail "the program is still there after removal"
    [[ $(sums) == "$edited" ]] || fail "removal changed the timetable or the settings"
    "${kind}_install"
    [[ $(sums) == "$edited" ]] || fail "installing after a removal changed the timetable or the settings"
    check_program_starts

    echo "purging ($kind)"
    local timetable_sum
    timetable_sum=$(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1)
    "${kind}_remove"
    "${kind}_purge" >"$work/purge.log" 2>&1 || {
        cat "$work/purge.log" >&2
        fail "purge failed"
    }
    [[ ! -e $root/var/lib/zorvat/hklm.reg ]] || fail "purge left the settings"
    [[ ! -e $root/etc/xdg/autostart/zorvat.desktop ]] || fail "purge left the autostart entry"
    [[ $(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1) == "$timetable_sum" ]] ||
        fail "purge changed or deleted the timetable"
    grep -q 'zvt20.mdb was kept' "$work/purge.log" || fail "purge did not say that the timetable was kept"
    grep -q 'delgroup zorvat' "$work/purge.log" || fail "purge did not say how to remove the group zorvat"

    "${kind}_install"
    [[ $(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1) == "$timetable_sum" ]] ||
        fail "installing after a purge replaced the timetable"
    check_first_run_settings
}

# A scratch root with the accounts files that groupadd --prefix works on.
new_scratch_root() {
    root=$work/$1
    mkdir -p "$root/etc"
    printf 'root:x:0:\ndialout:x:20:\n' >"$root/etc/group"
    printf 'root:*::\ndialout:*::\n' >"$root/etc/gshadow"
    printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
    chmod -R a+rX "$root"
}

new_scratch_root scratch
run_life scratch

# A timetable that a hand-made install kept inside the program folder moves to the shared
# folder instead of being replaced by the package's link.
echo "installing over a hand-made install (scratch)"
new_scratch_root handmade
mkdir -p "$root/opt/zorvat"
"$work/scratch/opt/zorvat/zorvat-newdb" "$root/opt/zorvat/zvt20.mdb" >/dev/null
"$edit_timetable" "$root/opt/zorvat/zvt20.mdb" "UPDATE ahad SET ta3 = '08:00:00' WHERE sw1 = 2"
handmade_sum=$(sha256sum "$root/opt/zorvat/zvt20.mdb" | cut -d' ' -f1)
scratch_install >/dev/null
[[ -L $root/opt/zorvat/zvt20.mdb ]] || fail "the hand-made timetable was not replaced by the link"
[[ $(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1) == "$handmade_sum" ]] ||
    fail "the hand-made timetable was not moved to /var/lib/zorvat"

if [[ ${CI:-} == true ]] && $real_root; then
    if dpkg-query -W zorvat >/dev/null 2>&1 || [[ -e /opt/zorvat || -e /var/lib/zorvat ]] ||
        getent group zorvat >/dev/null || [[ -e /etc/xdg/autostart/zorvat.desktop ]]; then
        echo "this machine already has Zorvat on it: the install with apt-get is left out"
    else
        root=
        system_installed=true
        run_life system
    fi
else
    echo "the install with apt-get runs only in CI (CI=true, as root)"
fi
echo "PASS: package $version"
