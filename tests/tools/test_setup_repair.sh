#!/usr/bin/env bash
# zorvat-setup over a machine to repair: settings left half-written (by a first start of the
# program stopped between two of its writes, or by an older first run that wrote its marker
# first), an autostart entry of the school's own, a restored file's mode, an empty timetable,
# and the bell service's account and unit. It must add what is missing, change nothing that
# holds anything, write the marker last, print each repair on a line of its own, and say
# nothing at all when nothing was wrong. It runs on a scratch root (DPKG_ROOT) that holds copies
# of the tools and the unit, under fakeroot for a normal user.
#
# usage: test_setup_repair.sh SETUP ZORVAT_REG ZORVAT_NEWDB
set -euo pipefail

setup=${1:?path of zorvat-setup}
reg=${2:?path of zorvat-reg}
newdb=${3:?path of zorvat-newdb}
unit_file=$(dirname "$setup")/zorvat-bell-service.service
unit=zorvat-bell-service.service
account=zorvat-bell

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ((EUID != 0)) && [[ -z ${ZORVAT_SETUP_TEST_FAKEROOT:-} ]]; then
    command -v fakeroot >/dev/null || {
        echo "SKIP: fakeroot is needed to run zorvat-setup as a normal user"
        exit 77
    }
    ZORVAT_SETUP_TEST_FAKEROOT=1 exec fakeroot -- bash "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvat-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=

# A fresh scratch root with the accounts files that groupadd and useradd --prefix work on, the
# tools and the unit.
new_root() {
    root=$work/$1
    mkdir -p "$root/etc" "$root/usr/lib/zorvat" "$root/usr/lib/systemd/system"
    printf 'root:x:0:\ndialout:x:20:\naudio:x:29:\n' >"$root/etc/group"
    printf 'root:*::\ndialout:*::\naudio:*::\n' >"$root/etc/gshadow"
    printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
    printf 'root:*:20000:0:99999:7:::\n' >"$root/etc/shadow"
    cp "$setup" "$root/usr/lib/zorvat/zorvat-setup"
    cp "$reg" "$root/usr/lib/zorvat/zorvat-reg"
    cp "$newdb" "$root/usr/lib/zorvat/zorvat-newdb"
    # A stand-in for the program, which only has to be there.
    cp "$reg" "$root/usr/lib/zorvat/zorvat"
    cp "$unit_file" "$root/usr/lib/systemd/system/$unit"
}

run_setup() {
    DPKG_ROOT=$root "$root/usr/lib/zorvat/zorvat-setup" 2>&1
}


settings() { echo "$root/var/lib/zorvat/hklm.reg"; }
entry() { echo "$root/etc/xdg/autostart/zorvat.desktop"; }

# The values of the settings key, one "name=data" a line, in the file's order.
stored_values() {
    ZORVAT_MACHINE_DIR=$root/var/lib/zorvat ZORVAT_AUTOSTART_DIR=$root/etc/xdg/autostart \
        "$reg" query 'HKLM\Software\Zorvat' | awk '$2 == "REG_SZ" { print $1 "=" $3 }'
}

# prepared_root NAME VALUES [entry]: a machine set up once, then given a settings file of the
# settings key with VALUES ("\n" between lines), and the autostart entry when asked for.
prepared_root() {
    new_root "$1"
    run_setup >/dev/null
    rm -f "$(settings)" "$(entry)"
    printf '[Software\\Zorvat]\n%b' "$2" >"$(settings)"
    # As the program leaves it (under fakeroot the folder's group does not pass to new files).
    chgrp "$(awk -F: '$1 == "zorvat" { print $3 }' "$root/etc/group")" "$(settings)"
    chmod 664 "$(settings)"
    if [[ -n ${3:-} ]]; then
        local command=/usr/lib/zorvat/zorvat
        [[ $3 == entry ]] || command=$3
        ZORVAT_MACHINE_DIR=$root/var/lib/zorvat ZORVAT_AUTOSTART_DIR=$root/etc/xdg/autostart \
            "$reg" add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v zorvat /d "$command" /f >/dev/null
    fi
}

expect_values() {
    local found
    found=$(stored_values | tr '\n' ' ')
    [[ $found == "$1" ]] || fail "$2: the settings hold \"$found\", expected \"$1\""
}

# The program's first run writes star1, comm, the autostart entry, adad, modh, ftrh and the
# marker Test last. Stopped after each of its writes, it leaves these (comm as a school might
# have set it since: setup must keep it).
first_run_defaults='star1=False comm=1 adad=3 modh=20 ftrh=50 Test=ddd '
stopped_after=(
    'the key was made||'
    'star1|"star1"="False"\n|'
    'comm|"star1"="False"\n"comm"="2"\n|'
    'the autostart entry|"star1"="False"\n"comm"="2"\n|entry'
    'adad|"star1"="False"\n"comm"="2"\n"adad"="3"\n|entry'
    'modh|"star1"="False"\n"comm"="2"\n"adad"="3"\n"modh"="20"\n|entry'
    'ftrh|"star1"="False"\n"comm"="2"\n"adad"="3"\n"modh"="20"\n"ftrh"="50"\n|entry'
)
for case in "${stopped_after[@]}"; do
    IFS='|' read -r name values autostart <<<"$case"
    prepared_root first "$values" "$autostart"
    said=$(run_setup)
    grep -q "wrote the first-run settings" <<<"$said" || fail "stopped after $name: setup said \"$said\""
    expected=$first_run_defaults
    [[ $values == *comm* ]] && expected=${expected/comm=1/comm=2}
    # Values it found stay where they were; those it added follow them.
    found=$(stored_values | sort | tr '\n' ' ')
    [[ $found == "$(tr ' ' '\n' <<<"$expected" | grep . | sort | tr '\n' ' ')" ]] ||
        fail "stopped after $name: the settings hold \"$found\", expected \"$expected\""
    [[ $(stored_values | tail -n 1) == Test=ddd ]] || fail "stopped after $name: the marker is not the last value"
    grep -qxF 'Exec=/usr/lib/zorvat/zorvat' "$(entry)" || fail "stopped after $name: no autostart entry"
    [[ -z $(run_setup) ]] || fail "stopped after $name: a second setup still found something to say"
done

# An older first run wrote its marker first: stopped after star1 and comm, the ring values are
# missing. The entry that starts the program at logon is the staff's choice from then on.
prepared_root older '"Test"="ddd"\n"star1"="True"\n"comm"="2"\n'
said=$(run_setup)
[[ $said == "zorvat-setup: repaired the settings in $(settings): added the missing values adad modh ftrh with their first-run defaults" ]] ||
    fail "an older half-written store: setup said \"$said\""
expect_values 'Test=ddd star1=True comm=2 adad=3 modh=20 ftrh=50 ' "an older half-written store"
[[ ! -e $(entry) ]] || fail "setup added an autostart entry where the marker was already there"
before=$(sha256sum "$(settings)")
[[ -z $(run_setup) ]] || fail "a repaired store: a second setup still found something to say"
[[ $(sha256sum "$(settings)") == "$before" ]] || fail "a second setup changed the repaired settings"

# Settings a school has set, with comments: nothing is missing, nothing is said or changed.
prepared_root complete '; our settings\n"Test"="ddd"\n"star1"="True"\n"comm"="2"\n"adad"="5"\n"modh"=""\n"ftrh"="9"\n' entry
before=$(sha256sum "$(settings)" "$(entry)")
said=$(run_setup)
[[ -z $said ]] || fail "complete settings: setup said \"$said\""
[[ $(sha256sum "$(settings)" "$(entry)") == "$before" ]] || fail "setup changed complete settings"

# A settings file it cannot read is left as it is.
prepared_root damaged '"Test"="ddd"\nbroken line\n'
before=$(sha256sum "$(settings)")
said=$(run_setup)
grep -q "could not be read; they were left as they are" <<<"$said" || fail "a damaged file: setup said \"$said\""
[[ $(sha256sum "$(settings)") == "$before" ]] || fail "setup changed a damaged settings file"

# A school's own autostart entry, written before a first run that never finished: it is kept,
# and only the settings are added.
prepared_root own_entry '"star1"="False"\n' '/usr/local/bin/zorvat-wrapper --school'
before=$(sha256sum "$(entry)")
said=$(run_setup)
[[ $said == "zorvat-setup: wrote the first-run settings in $(settings) (added: comm adad modh ftrh Test)" ]] ||
    fail "a school's own autostart entry: setup said \"$said\""
[[ $(sha256sum "$(entry)") == "$before" ]] || fail "setup replaced a school's own autostart entry"

# Each repair on a line of its own: a settings file restored from a backup with the wrong mode
# and group, and a timetable left empty (0 bytes), which the program cannot open.
prepared_root restored '"Test"="ddd"\n"star1"="True"\n"comm"="2"\n"adad"="5"\n"modh"="1"\n"ftrh"="9"\n' entry
chgrp 0 "$(settings)"
chmod 600 "$(settings)"
: >"$root/var/lib/zorvat/zvt20.mdb"
before=$(sha256sum "$(settings)" "$(entry)")
said=$(run_setup)
gid=$(awk -F: '$1 == "zorvat" { print $3 }' "$root/etc/group")
expected="zorvat-setup: the timetable $root/var/lib/zorvat/zvt20.mdb was empty (0 bytes) and could not be opened; replaced it with an empty timetable of seven days to fill in or restore from a backup
zorvat-setup: gave the group zorvat write access to $(settings): mode and owner 660 0:$gid (they were 600 0:0)"
[[ $said == "$expected" ]] || fail "a restored settings file and an empty timetable: setup said \"$said\""
[[ $(sha256sum "$(settings)" "$(entry)") == "$before" ]] || fail "setup changed the contents of restored settings"
head -c 16 "$root/var/lib/zorvat/zvt20.mdb" | grep -q 'SQLite format 3' || fail "the empty timetable was not replaced"
[[ $(stat -c '%a %g' "$root/var/lib/zorvat/zvt20.mdb") == "664 $gid" ]] || fail "the new timetable is not the group's"
[[ $(stat -c '%a %g' "$root/var/lib/zorvat/sounds") == "2775 $gid" ]] || fail "the sound folder is not the group's"
[[ -z $(find "$root/var/lib/zorvat" -name '.zorvat-setup.*') ]] || fail "setup left its scratch folder behind"
[[ -z $(run_setup) ]] || fail "repaired: a second setup still found something to say"

# An empty timetable beside SQLite's journal may be a change caught part way: left for a restore.
prepared_root journal '"Test"="ddd"\n"star1"="True"\n"comm"="2"\n"adad"="5"\n"modh"="1"\n"ftrh"="9"\n'
: >"$root/var/lib/zorvat/zvt20.mdb"
echo pages >"$root/var/lib/zorvat/zvt20.mdb-journal"
said=$(run_setup)
grep -q "is empty (0 bytes), but SQLite's journal beside it may hold its bells; it was left as it is" <<<"$said" ||
    fail "an empty timetable with a journal: setup said \"$said\""
[[ ! -s $root/var/lib/zorvat/zvt20.mdb ]] || fail "setup replaced an empty timetable beside its journal"

# The bell service: its account, with no login and no home, in the groups zorvat, dialout and
# audio, and its unit enabled, on a fresh machine; what goes missing comes back, a line each.
new_root service
said=$(run_setup)
for line in "created the system account $account (no login, no home) that runs the bell service" \
    "added the account $account to the group dialout" "added the account $account to the group audio" \
    "enabled the bell service zorvat-bell-service: it starts with the machine"; do
    grep -qxF "zorvat-setup: $line" <<<"$said" || fail "a fresh machine: setup did not say \"$line\": $said"
done
IFS=: read -r _ _ uid primary _ home shell < <(grep "^$account:" "$root/etc/passwd")
gid=$(awk -F: '$1 == "zorvat" { print $3 }' "$root/etc/group")
[[ $primary == "$gid" && $home == /nonexistent && $shell == /usr/sbin/nologin ]] && ((uid < 1000)) ||
    fail "the account is not the service's: $(grep "^$account:" "$root/etc/passwd")"
wants=$root/etc/systemd/system/multi-user.target.wants/$unit
[[ $(readlink "$wants") == /usr/lib/systemd/system/$unit ]] || fail "the unit was not enabled"
[[ -z $(run_setup) ]] || fail "a set-up machine: a second setup still found something to say"

# A group lost, and the unit's link lost with the package's record of it (a machine set up from
# the source, say).
sed -i "s/^audio:x:29:.*/audio:x:29:/" "$root/etc/group"
rm -rf "$wants" "$root/var/lib/systemd/deb-systemd-helper-enabled"
said=$(run_setup)
[[ $said == "zorvat-setup: added the account $account to the group audio
zorvat-setup: enabled the bell service zorvat-bell-service: it starts with the machine" ]] ||
    fail "a lost group and unit link: setup said \"$said\""
[[ -L $wants ]] || fail "the unit was not enabled again"

# An administrator turned the service off (the school's way back to the program started at
# logon): it stays off, and setup says how to turn it on.
rm "$wants"
said=$(run_setup)
[[ $said == "zorvat-setup: the bell service zorvat-bell-service was turned off by an administrator and stays off; turn it on with: systemctl enable --now zorvat-bell-service" ]] ||
    fail "a service turned off: setup said \"$said\""
[[ ! -e $wants ]] || fail "setup turned on a service that an administrator turned off"

# An autostart entry that names the program in its old folder, which is gone, follows the move;
# one whose program is still there (an administrator's own copy) stays.
prepared_root moved '"Test"="ddd"\n"star1"="True"\n"comm"="2"\n"adad"="5"\n"modh"="1"\n"ftrh"="9"\n' /opt/zorvat/zorvat
said=$(run_setup)
[[ $said == "zorvat-setup: the autostart entry $(entry) named /opt/zorvat/zorvat, which is gone; it now names /usr/lib/zorvat/zorvat" ]] ||
    fail "an entry in the old folder: setup said \"$said\""
grep -qxF 'Exec=/usr/lib/zorvat/zorvat' "$(entry)" || fail "the entry does not name the new place"
prepared_root copy '"Test"="ddd"\n"star1"="True"\n"comm"="2"\n"adad"="5"\n"modh"="1"\n"ftrh"="9"\n' /opt/zorvat/zorvat
mkdir -p "$root/opt/zorvat"
cp "$reg" "$root/opt/zorvat/zorvat"
before=$(sha256sum "$(entry)")
[[ -z $(run_setup) ]] || fail "an entry naming a copy still in /opt/zorvat: setup said something"
[[ $(sha256sum "$(entry)") == "$before" ]] || fail "setup changed an entry naming a copy still in /opt/zorvat"

echo "PASS: zorvat-setup repairs what is missing, a line each, and changes nothing that holds anything"
