#pragma once

#include "schedule/HijriCalendar.h"
#include "schedule/Weekend.h"
#include "settings/clsRegistry.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// The stored settings in one place: the key, each value's name with its first-run default, the
// one registry object that every reader and writer goes through, and the process-wide copies of
// the ring parameters and the port that the ring window and the link tests read.
class Settings
{
public:
    struct Value
    {
        QString name;
        QString firstRunDefault;
        // What the value is, in the words of the options panel, for messages about it.
        QString label;
    };

    // Software\Zorvat under the machine-wide root.
    static const QString Key;
    // Software\Zorvat\Ports: "COMn" = the device of port n.
    static const QString PortsKey;
    // The start-at-logon list, as every caller passes it (with its leading backslash).
    static const QString RunKey;
    // The program's entry in that list.
    static const QString AutostartValue;
    // Stored booleans are these exact texts.
    static const QString True;
    static const QString False;

    static const Value Test;
    static const Value star1;
    static const Value comm;
    static const Value adad;
    static const Value modh;
    static const Value ftrh;
    // Beyond the first-run values (absent in older stores, which reads as off and empty): ring
    // through the PC's speakers too, beside the device ("True"/"False"), and the sound file the
    // speakers play (empty: the built-in bell).
    static const Value SpeakersToo;
    static const Value SoundFile;
    // The school's Hijri reckoning ("islamic-umalqura" or "islamic-civil") and its day adjustment
    // ("-2" to "2"), and its weekend ("friday-saturday" or "thursday-friday"); absent in older
    // stores, which reads as Umm al-Qura, no adjustment, Friday and Saturday.
    static const Value HijriReckoning;
    static const Value HijriAdjustment;
    static const Value WeekendDays;

    // The single registry object (created by the start-up; made on first use where a tool or a
    // test reads settings without it).
    static std::unique_ptr<clsRegistry> Registry;
    static clsRegistry& registry();

    // The copies of adad, modh, ftrh and comm.
    static QString RingCount;
    static QString RingLength;
    static QString RingGap;
    static QString PortNumber;

    // A value under the settings key as text; empty when it cannot be read.
    static QString read(const Value& value);
    // Raises 11001 when the key cannot be opened.
    static void write(const Value& value, const QVariant& content);

    // The autostart entry's command; empty when there is none, and also when this account may
    // not change it (the registry layer opens with full access only).
    static QString readAutostart();
    // The command of the machine's autostart entry as it is, whether or not this account may
    // change it; empty when there is none.
    static QString autostartAsInstalled();
    // Whether this account may add or remove the autostart entry.
    static bool mayChangeAutostart();
    static void writeAutostart(const QString& command);
    static bool deleteAutostart();

    // The first run's writes: the defaults and the autostart entry first, the marker Test last,
    // so that a run stopped part way leaves a store that the next start takes for a first run
    // again. Before anything is written it raises the error a write would meet part way: an
    // autostart folder this account may not change, or an empty settings file on a machine
    // where the program was set up (its autostart entry is there).
    static void writeFirstRun(const QString& exePath);
    // The ring values and the port that a store with its marker cannot give (absent, or stored
    // so that they read as nothing), written with their first-run defaults; the values written.
    static QList<const Value*> fillMissingValues();

    // RingCount, RingLength, RingGap and PortNumber from the stored adad, modh, ftrh and comm.
    // Raises AppError when the store is damaged.
    static void refreshCopies();
    // The same while bells run: when the store cannot be read, or lacks one of the four values
    // (deleted, replaced, made unreadable), the copies keep their last good values and
    // `problem` says why (Arabic); false then. SpeakersToo and SoundFile are remembered too.
    static bool refreshCopiesKeepingLastGood(QString* problem);
    // A value while bells run: the stored text, or, while the store cannot be read or lacks one
    // of the four ring values, the text of the last good read; `problem` then says why (Arabic),
    // and is left as it is otherwise. Before any good read, what the store gives (the first-run
    // default when it gives nothing). Raises nothing.
    static QString readKeepingLastGood(const Value& value, QString* problem = nullptr);
    // The ring-parameter copies from texts the options panel holds (its boxes).
    static void setRingCopies(const QString& count, const QString& length, const QString& gap);

    // The device the settings name for port `portName` ("COMn"), trimmed; empty when none.
    // While the store cannot be read or has lost its first-run marker or a ring value, the
    // device of the last good read is kept. Raises AppError for a damaged store only when there is none.
    static QString portDevice(const QString& portName);

    // The Hijri calendar and the weekend the stored values choose; the defaults when a value is
    // absent, unknown or cannot be read, since a date shown a day off is better than no date.
    static HijriCalendar hijriCalendar();
    static Weekend::Days weekend();

    // The settings file, for messages.
    static QString filePath();

    // Forgets the copies and the registry object (end of the program, between tests).
    static void reset();
};
