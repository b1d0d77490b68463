#pragma once

#include "schedule/Clock.h"

// A clock that tests set and advance; installed while it lives.
class TestClock : public Clock
{
public:
    explicit TestClock(const QDateTime& start = QDateTime(QDate(2026, 12, 19), QTime(7, 0)));
    ~TestClock() override;

    void set(const QDateTime& value) { m_now = value; }
    void advanceMilliseconds(qint64 ms) { m_now = m_now.addMSecs(ms); }

protected:
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};
