#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// The time a search's rules are measured in, and its one alarm. Injected, so the rules are tested
// on a clock the test moves.
class SessionClock
{
public:
    virtual ~SessionClock() = default;

    // Milliseconds from an arbitrary start; never goes back.
    virtual qint64 now() const = 0;
    // Calls wake once at time at or soon after; a later call replaces the alarm. Never calls it
    // from inside this call.
    virtual void setAlarm(qint64 at, std::function<void()> wake) = 0;
    virtual void clearAlarm() = 0;
};

// The real clock: a monotonic timer and a precise single-shot timer.
class SteadyClock final : public SessionClock
{
public:
    SteadyClock();

    qint64 now() const override;
    void setAlarm(qint64 at, std::function<void()> wake) override;
    void clearAlarm() override;

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_wake;
};
