#!/usr/bin/env bash
# zorvat-setup over settings left half-written: by a first start of the program stopped between
# two of its writes, or by an older first run that wrote its marker first. It must add what is
# missing with the first-run defaults, change nothing that exists, write the marker last, say
# what it repaired, and say nothing at all when nothing was wrong. It runs on a scratch root
# (DPKG_ROOT) that holds copies of the tools, under fakeroot for a normal user.
#
# usage: test_setup_repair.sh SETUP ZORVAT_REG ZORVAT_NEWDB
set -euo pipefail

setup=${1:?path of zorvat-setup}
reg=${2:?path of zorvat-reg}
newdb=${3:?path of zorvat-newdb}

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

# A fresh scratch root with the accounts files that groupadd --prefix works on, and the tools.
new_root() {
    root=$work/$1
    mkdir -p "$root/etc" "$root/opt/zorvat"
    printf 'root:x:0:\ndialout:x:20:\n' >"$root/etc/group"
    printf 'root:*::\ndialout:*::\n' >"$root/etc/gshadow"
    printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
    cp "$setup" "$root/opt/zorvat/zorvat-setup"
    cp "$reg" "$root/opt/zorvat/zorvat-reg"
    cp "$newdb" "$root/opt/zorvat/zorvat-newdb"
}

run_setup() {
    DPKG_ROOT=$root "$root/opt/zorvat/zorvat-setup" 2>&1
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
    if [[ ${3:-} == entry ]]; then
        ZORVAT_MACHINE_DIR=$root/var/lib/zorvat ZORVAT_AUTOSTART_DIR=$root/etc/xdg/autostart \
            "$reg" add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v zorvat /d /opt/zorvat/zorvat /f >/dev/null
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
    grep -qxF 'Exec=/opt/zorvat/zorvat' "$(entry)" || fail "stopped after $name: no autostart entry"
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

echo "PASS: zorvat-setup completes half-written settings and changes nothing that exists"
