#!/usr/bin/env bash
# Takes the README's screenshots of the real program on a virtual screen: the settings window
# on a day tab, on the options tab and on the calendar tab (its two pages), the day view, the
# about box, a bell's sound, the recording of an announcement, the copy of a day's bells, the
# timer window after a successful link test, the ring window while it rings, and the timer window
# on an exam day with its ring-now question. They land in docs/screenshots/
# (or the folder given as the first argument).
#
# Needs the Debian packages xvfb, xdotool, imagemagick (its `import`), faketime, python3 and
# pulseaudio: a sound server of its own gives the recording a microphone.
# The program runs on a Saturday morning with a sample timetable, in settings and autostart
# folders of its own, so the machine's own are never touched. COM1 is the built-in virtual
# bell device, so the link test succeeds and the bell rings without hardware.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/virtual-machine.sh"
out=$(mkdir -p "${1:-$root/docs/screenshots}" && cd "${1:-$root/docs/screenshots}" && pwd)

need_tools screenshots "xvfb-run xdotool import faketime python3 pulseaudio pactl" \
    "xvfb xdotool imagemagick faketime python3 pulseaudio pulseaudio-utils"
# The tests' calendar helper fills in a school's calendar, their wave writer the school's files.
prepare_machine test_calendar_timetable write_test_wave

mkdir -p "$work/machine/sounds"
"$build_dir/bin/write_test_wave" "$work/machine/sounds/النشيد الوطني.wav" 95
"$build_dir/bin/write_test_wave" "$work/machine/sounds/اعلان الحصة الأولى.wav" 6
# The microphone: a source over the monitor of the sound server's null sink.
source "$root/tests/support/sound_server.sh"
start_sound_server "$work/sound"
trap 'stop_sound_server; rm -rf "$work"' EXIT
pactl load-module module-remap-source source_name=microphone master="$SOUND_MONITOR" \
    source_properties=device.description=ميكروفون >/dev/null

python3 - "$work/program/zvt20.mdb" <<'PY'
import sqlite3, sys
bells = [
    ("07:00:00", "الطابور الصباحي"), ("07:20:00", "الحصة الأولى"), ("08:05:00", "الحصة الثانية"),
    ("08:50:00", "الحصة الثالثة"), ("09:35:00", "الفسحة"), ("10:00:00", "الحصة الرابعة"),
    ("10:45:00", "الحصة الخامسة"), ("11:30:00", "الصلاة"), ("11:50:00", "الحصة السادسة"),
    ("12:35:00", "الحصة السابعة"), ("13:20:00", "نهاية الدوام"),
]
db = sqlite3.connect(sys.argv[1])
# Saturday's rows as a school would type them, the break added last; the day view sorts it in.
for sw1, (ta3, sw2) in enumerate(bells[:4] + bells[5:] + bells[4:5], start=1):
    db.execute("UPDATE sabt SET ta3 = ?, sw2 = ? WHERE sw1 = ?", (ta3, sw2, sw1))
db.commit()
PY

# A school's calendar through the program's own store: an exam week, the mid-year break and the
# Eid holiday, and a short-day timetable.
calendar() { "$build_dir/bin/test_calendar_timetable" "$work/program/zvt20.mdb" "$@"; }
calendar timetable "اختبارات" 07:00:00 "الطابور الصباحي" 07:30:00 "بداية الاختبار الأول" \
    09:00:00 "نهاية الاختبار الأول" 09:30:00 "بداية الاختبار الثاني" 11:00:00 "نهاية الاختبار الثاني"
calendar timetable "يوم قصير" 07:00:00 "الطابور الصباحي" 07:15:00 "الحصة الأولى" 07:50:00 "الحصة الثانية"
calendar special 2026-12-20 2026-12-24 "اختبارات" "اختبارات نهاية الفصل الأول"
calendar dayoff 2026-12-25 2027-01-02 "إجازة منتصف العام"
calendar special 2027-01-03 2027-01-03 "يوم قصير" "أول يوم بعد الإجازة"
calendar dayoff 2027-03-09 2027-03-12 "عيد الفطر"

cat >"$work/take.sh" <<'TAKE'
set -euo pipefail
work=$1
out=$2
export ZORVAT_MACHINE_DIR=$work/machine ZORVAT_AUTOSTART_DIR=$work/autostart LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC

# Ends the program started last: faketime does not pass a signal on to the program it started.
end_program() {
    local children=()
    # The list has no line end: read says so, and has read it all the same.
    read -r -a children 2>/dev/null <"/proc/$program/task/$program/children" || true
    kill "${children[@]}" "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
}

faketime '2026-12-19 07:05:00' "$work/program/zorvat" &
program=$!
trap end_program EXIT

# The first mapped window whose title matches the pattern $1, after a pause of $2 seconds
# (default 1) to let it paint.
find_window_like() {
    local id
    id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n 1) || true
    if [[ -z $id ]]; then
        echo "screenshots: no window titled like \"$1\" appeared" >&2
        exit 1
    fi
    sleep "${2:-1}"
    echo "$id"
}

# The window whose title is exactly $1, once it is mapped.
find_window() {
    find_window_like "^$1\$"
}

settings=$(find_window 'نافذة الأعدادات')
xdotool windowfocus --sync "$settings"
import -window "$settings" "$out/settings-day.png"

# The options tab, next after today's (Saturday is the last day tab).
xdotool key --clearmodifiers ctrl+Tab
sleep 0.5
import -window "$settings" "$out/settings-options.png"

# The calendar tab, next after the options tab, and its page of special timetables.
xdotool key --clearmodifiers ctrl+Tab
sleep 0.5
import -window "$settings" "$out/settings-calendar.png"
xdotool mousemove --window "$settings" 500 75 click 1
sleep 0.5
import -window "$settings" "$out/settings-timetables.png"
# Back to the options tab, by its tab.
xdotool mousemove --window "$settings" 281 41 click 1
sleep 0.5

# The day preview: click into the chooser on the options tab, move to its first day (Saturday)
# and open it with Enter.
xdotool mousemove --window "$settings" 200 214 click 1
xdotool key Down Return
dayview=$(find_window 'عرض تسلسل الأوقات ')
import -window "$dayview" "$out/day-view.png"
# Only its OK button closes the day view; Enter presses it.
xdotool key Return
sleep 0.5

# The about box, second button from the right in the bottom row of eight.
xdotool mousemove --window "$settings" 590 542 click 1
about=$(find_window 'حول برنامج .*')
import -window "$about" "$out/about.png"
xdotool key Return
sleep 0.5

# Edit mode («تعديل», fourth from the right) on Saturday's tab, then a bell's sound from the
# menu of the first row: the rings, then the anthem.
xdotool mousemove --window "$settings" 340 41 click 1
sleep 0.5
xdotool mousemove --window "$settings" 492 542 click 1
sleep 0.7
xdotool mousemove --window "$settings" 400 108 click 3
sleep 0.7
xdotool key Down Return
sound=$(find_window 'صوت الجرس')
xdotool mousemove --window "$sound" 200 64 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.5
xdotool mousemove --window "$sound" 300 95 click 1
sleep 0.5
xdotool key Down Return
sleep 0.5
import -window "$sound" "$out/bell-sound.png"

# The recording, after three seconds of a take; the microphone hears the anthem played on the
# sound server's sink meanwhile.
xdotool mousemove --window "$sound" 50 95 click 1
record=$(find_window 'تسجيل اعلان')
paplay --device="$SOUND_SINK" "$work/machine/sounds/النشيد الوطني.wav" &
voice=$!
xdotool mousemove --window "$record" 412 60 click 1
sleep 3.2
xdotool mousemove --window "$record" 315 60 click 1
sleep 1
kill "$voice" 2>/dev/null || true
import -window "$record" "$out/record-announcement.png"
# «حذف التسجيل» drops the take, so the window closes without a question; the sound is left as
# it was stored.
xdotool mousemove --window "$record" 237 201 click 1
sleep 0.3
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 0.5

# The copy of Saturday's bells, with Sunday to Wednesday ticked.
xdotool mousemove --window "$settings" 404 542 click 1
copy=$(find_window 'نسخ الأجراس')
xdotool key space Tab space Tab space Tab space
sleep 0.5
import -window "$copy" "$out/copy-day.png"
xdotool key Escape
sleep 0.5
# «تحديث» leaves edit mode.
xdotool mousemove --window "$settings" 492 542 click 1
sleep 0.5

# Exit ("خروج"), the leftmost button, ends the program.
xdotool mousemove --window "$settings" 76 542 click 1
timeout 15 tail --pid="$program" -f /dev/null || echo "screenshots: the program did not end on Exit" >&2
trap - EXIT

# Second run: straight to the timer window, a few seconds before the break bell at 09:35:00.
sed -i 's/^"star1"=.*/"star1"="True"/' "$work/machine/hklm.reg"
faketime '2026-12-19 09:34:48' "$work/program/zorvat" &
program=$!
trap end_program EXIT

# The caption reads "wait for the port test" until the test is done, then the countdown.
find_window_like 'دقيقة|انتظر حتى' 0 >/dev/null
# The link test waits 1.5 s for the device's answer; then the notes label shows the result and
# the caption the countdown. The window is looked up again: its native window may be replaced.
sleep 3
timer=$(find_window_like 'دقيقة' 0)
import -window "$timer" "$out/timer.png"

# At 09:35:00 the timer window hides and the ring window shows the bell's message; it
# minimizes itself after 3 s, so the picture is taken at once. Its caption counts the rings.
ring=$(find_window_like '^(رسالة|[0-9]+)$' 0.7)
import -window "$ring" "$out/ring.png"

# Let the bell finish and the timer window come back before the program is ended.
sleep 8
end_program
trap - EXIT

# Third run: the Sunday of the exam week, which rings the exam timetable, and the question of
# the button that rings the bell now.
faketime '2026-12-20 07:29:50' "$work/program/zorvat" &
program=$!
trap end_program EXIT
find_window_like 'دقيقة|انتظر حتى' 0 >/dev/null
sleep 3
timer=$(find_window_like 'دقيقة' 0)
import -window "$timer" "$out/timer-exam-day.png"
# "اقرع الجرس الآن", the row under the buttons.
xdotool mousemove --window "$timer" 200 188 click 1
question=$(find_window 'اقرع الجرس الآن' 0.7)
import -window "$question" "$out/ring-now.png"
TAKE

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/take.sh" "$work" "$out"
echo "screenshots: written to $out"
ls -1 "$out"
