#pragma once

#include <QString>

// The client side of the ring-now channel, as `zorvat-ring` uses it: one request, one answer.
// It needs only Qt Core and Network, so the tool starts without the bell engine.
class RingNowClient
{
public:
    enum class Answer
    {
        Rung,
        Refused,
        Denied,
        NotRunning,
        NoAccess,
        Failed
    };

    // Sends one request and waits for its answer; `reason` says why it did not ring.
    static Answer request(const QString& message, QString* reason, int waitMilliseconds = 10000);
};
