#pragma once

#include "engine/Bell.h"

#include <QMetaType>

// How the ring window ended its bell event, as it tells the timer window.
struct RingOutcome
{
    enum class Ending
    {
        // Every ring asked for was rung.
        Finished,
        // The device did not confirm a ring start in time.
        NotConfirmed,
        // The window was closed by a request (the window manager, the session) before the end.
        Closed
    };

    Bell bell;
    Ending ending = Ending::Finished;
    // Rings the device confirmed.
    int ringsDone = 0;
    // Rings the ring count asked for.
    int ringsAsked = 0;
};

Q_DECLARE_METATYPE(RingOutcome)
