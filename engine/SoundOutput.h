#pragma once

#include "engine/SoundOutputWatch.h"

#include <QString>

// Which way the bell's sound takes to the speakers, looked at anew each time, by one rule: a sound
// server that can be reached plays it (its outputs, as the desktop's sound does); when none can
// be reached (the bell service at boot, with nobody logged in), the sound card itself plays it
// through ALSA (SoundCardStream). A change of way is written to the journal when it is seen.
//
// A desktop session's server holds the card while it plays: the bell service, which cannot reach
// that server, then finds the card busy and says so (problem()), never failing silently.
//
// One for the process (instance()), used from one thread.
class SoundOutput
{
public:
    enum class Way
    {
        // Neither a server nor a card to play on: problem() says why.
        None,
        Server,
        Card
    };

    enum class Look
    {
        // The card is opened to see whether it can play now.
        Full,
        // For a watch that looks often: a card that the last look found is not opened again (each
        // opening wakes the card, which some answer with a click in the speakers). A start that
        // fails on it (cardFailed()) makes the next looks open it again.
        Quiet
    };

    static SoundOutput& instance();

    // Looks again: the way the next sound takes.
    Way look(Look how = Look::Full);
    // As at the last look.
    Way way() const { return m_way; }
    // Why there is no way (Arabic), after a look that found none; empty when there is one, and
    // when the machine simply has no audio output (callers then say so in their own words).
    const QString& problem() const { return m_problem; }

    // A sound of this process plays on the card (it holds the card, so a look finds it taken but
    // there), from the start to the stop.
    void cardTaken();
    void cardGiven();
    // A start on the card failed with ALSA's `error`: no way, until a look finds one.
    void cardFailed(int error);

    // The journal's lines when the way changes.
    static QString serverText();
    static QString cardText();

private:
    SoundOutput() = default;
    void say(Way way);

    SoundOutputWatch m_watch;
    Way m_way = Way::None;
    // The way the journal last named; the server, as it always was, until the card is used.
    Way m_said = Way::Server;
    QString m_problem;
    int m_cardStreams = 0;
};
