#pragma once

#include "engine/Bell.h"

#include <QMetaType>

// How a bell event ended, as the bell service tells the windows.
struct RingOutcome
{
    enum class Ending
    {
        // Every ring asked for was rung.
        Finished,
        // The device did not confirm a ring start in time.
        NotConfirmed,
        // The window was closed by a request (the window manager, the session) before the end.
        Closed,
        // The port could not be opened: nothing rang (problem says why).
        PortNotOpened
    };

    Bell bell;
    Ending ending = Ending::Finished;
    // Rings the device confirmed.
    int ringsDone = 0;
    // Rings the ring count asked for.
    int ringsAsked = 0;
    // Why the port could not be opened (Arabic).
    QString problem;
    // Why the bell's school file was not played and the bell rang instead (Arabic); empty when
    // it played or the bell has none.
    QString soundProblem;
};

Q_DECLARE_METATYPE(RingOutcome)
