#pragma once

#include "engine/Bell.h"
#include "engine/BellEngine.h"
#include "engine/LinkTest.h"
#include "engine/RingOutcome.h"
#include "schedule/DayPlan.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class AppError;

// What the timer and ring windows see of the bell service, and what they may ask of it. The
// service may run in this process (BellService) or in the system's bell service, which this
// program then only shows (RemoteBellService); the windows cannot tell them apart, except that
// the caption says who rings.
class BellServiceView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Run: the start line, the link test (its success starts the tick) and today's list.
    virtual void run() = 0;
    // Stop: nothing is watched until the next run().
    virtual void stop() = 0;
    // Rings now, by hand; why not (Arabic), or an empty text. A service elsewhere may say why
    // not later, through commandRefused().
    virtual QString ringNow(const QString& message) = 0;
    // A close request on the ring window: the bell ends, the watching goes on.
    virtual void closeRing() = 0;

    // Whether the tick compares the clock with the next bell.
    virtual bool isTicking() const = 0;
    // The next bell's time as the list holds it (position 1), or empty.
    virtual QString nextBellTime() const = 0;
    // Why the watched port could not be opened at the last link test (Arabic), or empty.
    virtual QString portProblem() const = 0;
    // Whether the bell device of the last link test is the PC's speakers (the sound bell).
    virtual bool bellIsSpeakers() const = 0;
    // Lasting trouble, in Arabic; empty when all is well.
    virtual QString soundProblem() const = 0;
    virtual QString clockProblem() const = 0;
    virtual QString settingsProblem() const = 0;
    virtual QString timetableProblem() const = 0;
    // What the bells missed while nothing rang came to (Arabic); empty when nothing. Given once.
    virtual QString takeDowntimeNote() = 0;

    // Whether the bells ring in another process, the system's bell service, and not in this one.
    virtual bool ringsElsewhere() const { return false; }
    // Whether this account may stop the bells and ring by hand.
    virtual bool mayControl() const { return true; }
    // Why the bell service cannot be reached (Arabic), or empty; only when it rings elsewhere.
    virtual QString serviceProblem() const { return {}; }

Q_SIGNALS:
    // The engine's reports.
    void dayPlanned(const DayPlan& plan);
    void listFilled(const QStringList& items);
    void noTimes(const QString& message);
    void recordsetClosed();
    void ticked(const QDateTime& now);
    void bellPassed(const Bell& bell, BellEngine::PassReason reason);
    void settingsProblemChanged(const QString& problem);
    void timetableProblemChanged(const QString& problem);

    // The link test has its outcome, and the tick runs or stops by it.
    void linkTestReported(LinkTest::Outcome outcome);
    void carrierIndicatorChanged(const QString& indicator);
    void soundProblemChanged(const QString& problem);
    void clockProblemChanged(const QString& problem);
    // A journal line could not be written (`problem` in Arabic).
    void journalProblem(const QString& problem);
    // A due bell is handed over: the tick has stopped; its ring sequence starts right after.
    void bellHandedOver(const Bell& bell);
    // CTS confirmed a ring of the bell in progress.
    void ringStarted();
    // DTR raised: that ring is over.
    void ringEnded();
    // The bell's school file plays, after its rings or in their place: its name and how long it
    // lasts. The bell ends when it is over (bellEnded), and fileEnded comes first.
    void filePlaying(const QString& name, qint64 milliseconds);
    void fileEnded();
    // The bell's sequence is over (every ring rung, not confirmed, or closed); the list is
    // reloaded next.
    void bellEnded(const RingOutcome& outcome);
    // The list is reloaded after the bell; the tick and the port come back next.
    void bellTakenBack(const RingOutcome& outcome);
    // An engine error stopped the tick; the program cannot go on.
    void failed(const AppError& error);
    // A termination signal was received and the service has ended its work: the program ends.
    void terminated(int signal);
    // The bell service that rings elsewhere was lost or found again (serviceProblem()).
    void serviceProblemChanged(const QString& problem);
    // Whether this account may stop the bells and ring by hand has been learnt (mayControl()).
    void mayControlChanged(bool may);
    // The bell service that rings elsewhere refused what the user asked (Arabic).
    void commandRefused(const QString& refusal);
};
