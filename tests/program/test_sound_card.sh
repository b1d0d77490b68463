#!/usr/bin/env bash
# The bell service with the sound bell on COM1 and no sound server to reach (PULSE_SERVER points
# nowhere), as at boot with nobody logged in: the bell sounds on the sound card itself, through
# ALSA. The card is ALSA's null device behind its "file" device, which keeps what it was given.
#   - the journal says once that the sound takes the card, and the link test succeeds on it;
#   - the bell rings its two rings, each confirmed once the sound plays;
#   - the card was given the bell's sound, at least for as long as the rings lasted.
#
# usage: test_sound_card.sh BELL_SERVICE ZORVAT_NEWDB ADD_BELL
set -euo pipefail

zorvat=${1:?path of zorvat-bell-service}
newdb=${2:?path of zorvat-newdb}
add_bell=${3:?path of test_bell_handover_timetable}

source "$(dirname "${BASH_SOURCE[0]}")/bell_machine.sh" sound-card

card=$root/card.raw

day='2026-12-19'
# Two rings of 5 ticks of 50 ms, 3 ticks apart.
prepare_machine 2 4 2 "sound:trace=$trace"
"$add_bell" "$program_dir/zvt20.mdb" sabt 07:30:00 "جرس بطاقة الصوت"

export PULSE_SERVER=unix:$root/no-sound-server
export ZORVAT_ALSA_DEVICE="file:'$card',raw"
# Each ring's sound is kept in a file of its own (card.raw, then card.raw.0001), not written over
# the last one's.
mkdir -p "$root/config/alsa"
echo 'defaults.pcm.!file_truncate false' >"$root/config/alsa/asoundrc"
export XDG_CONFIG_HOME=$root/config

start_program_at_link_test_end "$day 07:29:57" 60
wait_until "the hand-back after 07:30:00" 30 handed_back_after "$day" "07:30:00"

grep -q $'\tlink-test\t-\tنجح اختبار الجهاز على COM1' "$journal" ||
    fail "the link test did not succeed on the card:
$(cat "$journal")"
sound_lines=$(awk -F '\t' '$2 == "sound" { print $4 }' "$journal")
[[ $sound_lines == *'من بطاقة الصوت مباشرة'*'ALSA file:'* && $(grep -c . <<<"$sound_lines") == 1 ]] ||
    fail "the journal did not say once that the sound takes the card:
$(cat "$journal")"
rung=$(rings_from "$day" "00:00:00")
[[ $rung == '07:30:00 2' ]] || fail "the bells rung, from the trace (second, rings): $rung"
(($(grep -c ' SOUND built-in$' "$trace") == 2)) || fail "the sound did not start at each ring"
grep -q $'\tfinish\t'"$day 07:30:00"$'\tقرعت 2 من 2' "$journal" || fail "the bell did not finish:
$(cat "$journal")"

# Each ring's sound: at least its 250 ms at 48000 samples a second, 2 bytes each, and loud, as the
# built-in bell is.
rings=("$card" "$card".*)
((${#rings[@]} == 2)) || fail "the card was opened for ${#rings[@]} rings: ${rings[*]}"
sizes=()
for ring in "${rings[@]}"; do
    bytes=$(stat -c %s "$ring")
    ((bytes >= 12000 * 2)) || fail "a ring gave the card $bytes bytes, less than its length"
    loudest=$(od -An -v -t d2 -w2 "$ring" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
    ((loudest > 10000)) || fail "a ring gave the card no bell: its loudest sample is $loudest"
    sizes+=("$bytes")
done
echo "PASS: with no sound server the bell rang twice on the card (${sizes[*]} bytes of sound), and the journal said so"
