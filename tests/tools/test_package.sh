#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack, runs lintian on it, and installs it,
# then checks the layout, the permissions, the bell service's unit and account, that the
# installed program starts and reads its settings, that reinstalling, removing and purging keep
# an edited timetable and settings byte for byte, and that an upgrade from the older layout in
# /opt/zorvat keeps the school's data and autostart choice.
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

for tool in cpack dpkg-deb lintian systemctl deb-systemd-helper; do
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
unit=zorvat-bell-service.service
service_account=zorvat-bell

cleanup() {
    if [[ -n $pid ]]; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if $system_installed; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zorvat >/dev/null 2>&1 || true
        rm -rf /var/lib/zorvat
        userdel "$service_account" 2>/dev/null || true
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
for needed in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6serialport6 libqt6multimedia6 libsndfile1 libsystemd0 \
    fonts-noto-core adduser; do
    grep -qx "$needed" <<<"$depends" || fail "Depends does not name $needed: $(dpkg-deb -f "$deb" Depends)"
done

# lintian: no error, and each warning named in packaging/lintian-warnings.md with its reason.
echo "running lintian"
lintian_notes=$(dirname "$0")/../../packaging/lintian-warnings.md
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E: ' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
fi
while read -r tag; do
    grep -q "^## $tag\$" "$lintian_notes" || {
        cat "$work/lintian.log" >&2
        fail "lintian warns $tag, which packaging/lintian-warnings.md does not explain"
    }
done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)

# ---------------------------------------------------------------------------------------------
# Installing into a root: $root is "" for this machine. The scratch root has its own
# /etc/group, so the group's number is read from there.

root=
control=$work/control
dpkg-deb -e "$deb" "$control"

# entry_of DATABASE NAME: the line of the account or group NAME in the root under test.
entry_of() {
    if [[ -n $root ]]; then
        awk -F: -v name="$2" '$1 == name' "$root/etc/$1"
    else
        getent "$1" "$2" || true
    fi
}

group_id() {
    entry_of group zorvat | cut -d: -f3
}

# The timetable as the installed programs reach it, through the link beside them. The link is
# absolute, so in a scratch root it leads out of the root; there it is followed inside the root.
timetable_path() {
    if [[ -n $root ]]; then
        echo "$root$(readlink "$root/usr/lib/zorvat/zvt20.mdb")"
    else
        echo /usr/lib/zorvat/zvt20.mdb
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

    expect_mode "$root/usr/lib/zorvat" "755 0:0"
    for program in zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-calendar zorvat-setup zorvat-bell-service; do
        expect_mode "$root/usr/lib/zorvat/$program" "755 0:0"
    done
    for program in zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-print zorvat-calendar zorvat-setup; do
        [[ $(readlink "$root/usr/bin/$program") == ../lib/zorvat/$program ]] || fail "/usr/bin/$program is no link"
        expect_mode "$root/usr/share/man/man$([[ $program == zorvat-setup ]] && echo 8 || echo 1)/$program.$([[ $program == zorvat-setup ]] && echo 8 || echo 1).gz" "644 0:0"
    done
    expect_mode "$root/usr/share/man/man8/zorvat-bell-service.8.gz" "644 0:0"
    [[ $(readlink "$root/usr/lib/zorvat/zvt20.mdb") == /var/lib/zorvat/zvt20.mdb ]] ||
        fail "/usr/lib/zorvat/zvt20.mdb does not lead to /var/lib/zorvat/zvt20.mdb"
    [[ -f $(timetable_path) ]] || fail "/usr/lib/zorvat/zvt20.mdb leads nowhere"
    [[ ! -e $root/opt/zorvat ]] || fail "/opt/zorvat is still there"
    expect_mode "$root/usr/lib/systemd/system/$unit" "644 0:0"
    grep -qxF 'ExecStart=/usr/lib/zorvat/zorvat-bell-service' "$root/usr/lib/systemd/system/$unit" ||
        fail "the unit does not start /usr/lib/zorvat/zorvat-bell-service"
    expect_mode "$root/usr/share/doc/zorvat/copyright" "644 0:0"
    zcat "$root/usr/share/doc/zorvat/changelog.Debian.gz" | head -n 1 | grep -qF "zorvat ($version)" ||
        fail "changelog.Debian.gz does not begin with this version, $version"

    # Shared with the group, never with everybody; new files in the folder take its group.
    # The files' owner is whoever wrote them last.
    expect_mode "$root/var/lib/zorvat" "2775 0:$gid"
    expect_shared "$root/var/lib/zorvat/zvt20.mdb" "$gid"
    expect_shared "$root/var/lib/zorvat/hklm.reg" "$gid"
    expect_mode "$root/etc/xdg/autostart/zorvat.desktop" "644 0:0"
    head -c 16 "$root/var/lib/zorvat/zvt20.mdb" | grep -q 'SQLite format 3' || fail "zvt20.mdb is no SQLite file"
    local open_to_all
    open_to_all=$(find "$root/usr/lib/zorvat" "$root/var/lib/zorvat" "$root/etc/xdg/autostart/zorvat.desktop" \
        "$root/usr/share/applications/zorvat.desktop" "$root/usr/share/icons/hicolor/scalable/apps/zorvat.svg" \
        ! -type l -perm -o+w -print)
    [[ -z $open_to_all ]] || fail "writable by everybody: $open_to_all"

    # What XDG autostart needs, starting the installed program.
    local entry=$root/etc/xdg/autostart/zorvat.desktop
    for line in '[Desktop Entry]' 'Type=Application' 'Exec=/usr/lib/zorvat/zorvat'; do
        grep -qxF "$line" "$entry" || fail "the autostart entry lacks $line"
    done
    local menu=$root/usr/share/applications/zorvat.desktop
    for line in 'Exec=/usr/lib/zorvat/zorvat' 'Icon=zorvat' 'Type=Application'; do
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

# The bell service is enabled (its link in multi-user.target.wants, as systemctl reports it
# offline) and its account is a system account with no login and no home, in the groups zorvat,
# dialout and audio.
check_service() {
    local state
    state=$(systemctl --root="${root:-/}" is-enabled "$unit" 2>&1) || true
    [[ $state == enabled ]] || fail "the bell service's unit is $state, not enabled"
    # deb-systemd-helper names the unit by the folder it looks in first: /lib on a machine whose
    # /lib is a link to /usr/lib (every Debian 12), /usr/lib in a scratch root.
    local wants
    wants=$(readlink "$root/etc/systemd/system/multi-user.target.wants/$unit") || true
    [[ $wants == /usr/lib/systemd/system/$unit || $wants == /lib/systemd/system/$unit ]] ||
        fail "the bell service has no link in multi-user.target.wants ($wants)"
    local line
    line=$(entry_of passwd "$service_account")
    [[ -n $line ]] || fail "there is no account $service_account"
    local uid home shell primary
    IFS=: read -r _ _ uid primary _ home shell <<<"$line"
    ((uid < 1000)) || fail "$service_account is no system account (uid $uid)"
    [[ $home == /nonexistent && $shell == /usr/sbin/nologin ]] || fail "$service_account has a home or a login: $line"
    [[ $primary == "$(group_id)" ]] || fail "$service_account's group is $primary, not zorvat"
    local group
    for group in dialout audio; do
        entry_of group "$group" | cut -d: -f4 | tr ',' '\n' | grep -qx "$service_account" || fail "$service_account is not in $group"
    done
}

# After purge: neither the unit's links nor the account are left.
check_service_gone() {
    local state
    state=$(systemctl --root="${root:-/}" is-enabled "$unit" 2>&1) || true
    [[ $state != enabled && $state != masked ]] || fail "after purge the bell service's unit is still $state"
    [[ ! -e $root/etc/systemd/system/multi-user.target.wants/$unit && ! -L $root/etc/systemd/system/multi-user.target.wants/$unit ]] ||
        fail "after purge the bell service's link is still in multi-user.target.wants"
    [[ ! -L $root/etc/systemd/system/$unit ]] || fail "after purge the bell service is still masked"
    [[ -z $(entry_of passwd "$service_account") ]] || fail "after purge the account $service_account is still there"
    local group
    for group in zorvat dialout audio; do
        ! entry_of group "$group" | cut -d: -f4 | tr ',' '\n' | grep -qx "$service_account" ||
            fail "after purge $service_account is still named in the group $group"
    done
}

check_first_run_settings() {
    local shown
    shown=$(as_account "$staff_uid" "$root/usr/lib/zorvat/zorvat-reg" query 'HKLM\Software\Zorvat') ||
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
    local reg=$root/usr/lib/zorvat/zorvat-reg
    as_account "$staff_uid" "$reg" add 'HKLM\Software\Zorvat' /v star1 /d True /f >/dev/null ||
        fail "a staff account cannot change a setting"
    as_account "$staff_uid" "$reg" add 'HKLM\Software\Zorvat\Ports' /v COM1 /d "virtual:trace=$trace" /f >/dev/null ||
        fail "a staff account cannot map a port"
    as_account "$staff_uid" "$edit_timetable" "$(timetable_path)" \
        "UPDATE sabt SET ta3 = '07:30:00', sw2 = 'الحصة الأولى' WHERE sw1 = 1" ||
        fail "a staff account cannot edit the timetable through /usr/lib/zorvat/zvt20.mdb"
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
    # In a scratch root the program must find the root's timetable beside itself.
    [[ -z $root ]] || ln -sfn "$(timetable_path)" "$root/usr/lib/zorvat/zvt20.mdb"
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
    [[ -z $root ]] || ln -sfn /var/lib/zorvat/zvt20.mdb "$root/usr/lib/zorvat/zvt20.mdb"
    grep -q ' open$' "$trace" || fail "no open in the device trace"
}

# The bell service as the system starts it, with nobody logged in: the installed program under
# its own account and groups, with no session (no runtime folder, no display, no sound server)
# and a bell a few seconds ahead on today's table. The bell rings on the virtual device and the
# journal says so; SIGTERM ends the service in order. Real root only: it runs as the account.
check_service_rings() {
    $real_root || return 0
    local now
    now=$(date +%s)
    if (($(date -d "@$((now + 30))" +%j) != $(date -d "@$now" +%j))); then
        echo "the bell service's own bell is left out: too near midnight"
        return 0
    fi
    local uid gid groups=
    IFS=: read -r _ _ uid gid _ <<<"$(entry_of passwd "$service_account")"
    local group
    for group in zorvat dialout audio; do
        groups+=${groups:+,}$(entry_of group "$group" | cut -d: -f3)
    done
    local tables=(athnen thatha arba kames qamah sabt ahad)
    local table=${tables[$(($(date -d "@$now" +%u) - 1))]}
    local bell
    bell=$(date -d "@$((now + 6))" +%H:%M:%S)
    "$edit_timetable" "$(timetable_path)" \
        "INSERT INTO $table (sw1, ta3, sw2) VALUES (90, '$bell', 'جرس بلا دخول')" ||
        fail "the service's bell could not be added"
    rm -f "$trace"
    chmod 1777 "$work/trace"
    [[ -z $root ]] || ln -sfn "$(timetable_path)" "$root/usr/lib/zorvat/zvt20.mdb"
    local journal=$root/var/lib/zorvat/bells.log
    # env and setpriv run the service in their own process, so $pid is the service and its own
    # exit status is read; the cleanup kills it when the test fails.
    env -i PATH=/usr/bin:/bin ${root:+ZORVAT_MACHINE_DIR="$root/var/lib/zorvat"} \
        setpriv --reuid="$uid" --regid="$gid" --groups="$groups" \
        "$root/usr/lib/zorvat/zorvat-bell-service" >"$work/service.log" 2>&1 &
    pid=$!
    local tenths=300
    until grep -qs $'\tfinish\t'"$(date -d "@$now" +%F) $bell" "$journal"; do
        if ! kill -0 "$pid" 2>/dev/null || ((tenths-- == 0)); then
            cat "$work/service.log" "$journal" >&2
            fail "the bell service under its own account did not ring $bell"
        fi
        sleep 0.1
    done
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=
    [[ -z $root ]] || ln -sfn /var/lib/zorvat/zvt20.mdb "$root/usr/lib/zorvat/zvt20.mdb"
    ((status == 0)) || fail "the bell service ended with $status on SIGTERM: $(cat "$work/service.log")"
    grep -q ' open$' "$trace" || fail "the bell service opened no port on the virtual device"
    "$edit_timetable" "$(timetable_path)" "DELETE FROM $table WHERE sw1 = 90" ||
        fail "the service's bell could not be taken out again"
}

# The whole life of the package in one root.
run_life() {
    local kind=$1
    echo "installing ($kind)"
    "${kind}_install"
    check_layout
    check_service
    check_first_run_settings
    edit_as_staff
    check_program_starts
    check_service_rings
    local edited
    edited=$(sums)

    echo "reinstalling ($kind)"
    "${kind}_reinstall"
    [[ $(sums) == "$edited" ]] || fail "a reinstall changed the timetable or the settings"
    check_layout
    check_service

    # An administrator who turns the service off (a school that wants the program started at
    # logon to ring) keeps it off through an upgrade.
    echo "turning the bell service off and upgrading ($kind)"
    systemctl --root="${root:-/}" disable "$unit" >/dev/null 2>&1
    local said
    said=$("${kind}_reinstall" 2>&1)
    [[ $kind != system ]] || said+=$(<"$work/apt.log")
    [[ $(systemctl --root="${root:-/}" is-enabled "$unit" 2>&1) == disabled ]] ||
        fail "an upgrade turned the bell service on again"
    grep -q 'turned off by an administrator and stays off' <<<"$said" ||
        fail "setup did not say that the bell service stays off: $said"
    systemctl --root="${root:-/}" enable "$unit" >/dev/null 2>&1

    echo "removing and installing again ($kind)"
    "${kind}_remove"
    [[ ! -e $root/usr/lib/zorvat/zorvat ]] || fail "the program is still there after removal"
    [[ ! -e $root/usr/lib/systemd/system/$unit ]] || fail "the unit is still there after removal"
    [[ -n $(entry_of passwd "$service_account") ]] || fail "removal (without purge) took the account $service_account"
    [[ $(sums) == "$edited" ]] || fail "removal changed the timetable or the settings"
    "${kind}_install"
    [[ $(sums) == "$edited" ]] || fail "installing after a removal changed the timetable or the settings"
    check_service
    check_program_starts

    echo "purging ($kind)"
    local timetable_sum
    timetable_sum=$(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1)
    # A journal line the service wrote, as its account.
    local journal=$root/var/lib/zorvat/bells.log
    echo "2026-12-18 07:30:00 bell test" >>"$journal"
    chown "$(entry_of passwd "$service_account" | cut -d: -f3)" "$journal"
    local journal_sum
    journal_sum=$(sha256sum "$journal" | cut -d' ' -f1)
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
    check_service_gone
    [[ $(sha256sum "$journal" | cut -d' ' -f1) == "$journal_sum" ]] || fail "purge changed or deleted the bell journal"
    [[ $(stat -c %u "$journal") == 0 ]] || fail "the bell journal is still owned by the removed account"
    grep -q 'bells.log was kept' "$work/purge.log" || fail "purge did not say that the bell journal was kept"

    "${kind}_install"
    [[ $(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1) == "$timetable_sum" ]] ||
        fail "installing after a purge replaced the timetable"
    check_first_run_settings
    check_service
}

# A scratch root with the accounts files that groupadd --prefix works on.
new_scratch_root() {
    root=$work/$1
    mkdir -p "$root/etc"
    printf 'root:x:0:\ndialout:x:20:\naudio:x:29:\n' >"$root/etc/group"
    printf 'root:*::\ndialout:*::\naudio:*::\n' >"$root/etc/gshadow"
    printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
    printf 'root:*:20000:0:99999:7:::\n' >"$root/etc/shadow"
    chmod -R a+rX "$root"
}

new_scratch_root scratch
run_life scratch

# A timetable that a hand-made install kept inside the old program folder moves to the shared
# folder, where the programs find it through their link.
echo "installing over a hand-made install (scratch)"
new_scratch_root handmade
mkdir -p "$root/opt/zorvat"
newdb=$work/scratch/usr/lib/zorvat/zorvat-newdb
"$newdb" "$root/opt/zorvat/zvt20.mdb" >/dev/null
"$edit_timetable" "$root/opt/zorvat/zvt20.mdb" "UPDATE ahad SET ta3 = '08:00:00' WHERE sw1 = 2"
handmade_sum=$(sha256sum "$root/opt/zorvat/zvt20.mdb" | cut -d' ' -f1)
scratch_install >/dev/null
[[ ! -e $root/opt/zorvat/zvt20.mdb ]] || fail "the hand-made timetable was left in /opt/zorvat"
[[ $(sha256sum "$root/var/lib/zorvat/zvt20.mdb" | cut -d' ' -f1) == "$handmade_sum" ]] ||
    fail "the hand-made timetable was not moved to /var/lib/zorvat"

# An upgrade from a package that kept the programs in /opt/zorvat, with a school's timetable,
# settings, bell journal and start at logon: dpkg's steps, with the older package's files
# (programs, links, the link to the timetable) taken away as dpkg takes away files that the new
# package no longer has.
echo "upgrading from the layout in /opt/zorvat (scratch)"
new_scratch_root upgrade
old_files=()
mkdir -p "$root/opt/zorvat" "$root/usr/bin"
for program in zorvat zorvat-reg zorvat-newdb zorvat-ring zorvat-setup; do
    cp "$work/scratch/usr/lib/zorvat/$program" "$root/opt/zorvat/$program"
    ln -s "../../opt/zorvat/$program" "$root/usr/bin/$program"
    old_files+=("/opt/zorvat/$program" "/usr/bin/$program")
done
ln -s ../../var/lib/zorvat/zvt20.mdb "$root/opt/zorvat/zvt20.mdb"
old_files+=(/opt/zorvat/zvt20.mdb)
groupadd --system --prefix "$root" zorvat
mkdir -p "$root/var/lib/zorvat" "$root/etc/xdg/autostart"
chgrp "$(group_id)" "$root/var/lib/zorvat"
chmod 2775 "$root/var/lib/zorvat"
"$newdb" "$root/var/lib/zorvat/zvt20.mdb" >/dev/null
"$edit_timetable" "$root/var/lib/zorvat/zvt20.mdb" "UPDATE kames SET ta3 = '09:15:00' WHERE sw1 = 3"
old_reg() {
    ZORVAT_MACHINE_DIR=$root/var/lib/zorvat ZORVAT_AUTOSTART_DIR=$root/etc/xdg/autostart "$root/opt/zorvat/zorvat-reg" "$@"
}
for value in star1=True comm=2 adad=4 modh=20 ftrh=50 Test=ddd; do
    old_reg add 'HKLM\Software\Zorvat' /v "${value%%=*}" /d "${value#*=}" /f >/dev/null
done
old_reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v zorvat /d /opt/zorvat/zorvat /f >/dev/null
chmod 664 "$root/var/lib/zorvat/hklm.reg"
printf '2026-12-17 07:30:00 bell 1\n' >"$root/var/lib/zorvat/bells.log"
chmod 664 "$root/var/lib/zorvat/bells.log"
kept=$(sha256sum "$root"/var/lib/zorvat/{zvt20.mdb,hklm.reg,bells.log} | cut -d' ' -f1)

maintainer_script preinst upgrade 1.0.0 >/dev/null
dpkg-deb -x "$deb" "$root/"
new_files=$(package_paths)
for path in "${old_files[@]}"; do
    grep -qxF "$path" <<<"$new_files" || rm -f "$root$path"
done
rmdir "$root/opt/zorvat" "$root/opt"
said=$(maintainer_script postinst configure 1.0.0)
[[ $(sha256sum "$root"/var/lib/zorvat/{zvt20.mdb,hklm.reg,bells.log} | cut -d' ' -f1) == "$kept" ]] ||
    fail "the upgrade from /opt/zorvat changed the timetable, the settings or the bell journal"
grep -qxF 'Exec=/usr/lib/zorvat/zorvat' "$root/etc/xdg/autostart/zorvat.desktop" ||
    fail "the autostart entry does not name /usr/lib/zorvat/zorvat: $(cat "$root/etc/xdg/autostart/zorvat.desktop")"
grep -qF 'named /opt/zorvat/zorvat, which is gone; it now names /usr/lib/zorvat/zorvat' <<<"$said" ||
    fail "setup did not say that it moved the autostart entry: $said"
expect_mode "$root/etc/xdg/autostart/zorvat.desktop" "644 0:0"
check_layout
check_service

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
