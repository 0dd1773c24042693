#include "sessionclock.h"

SteadyClock::SteadyClock()
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    // The rules name their times (200 ms, 1.5 s, 30 s); a coarse timer may fire 5 % late.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (auto wake = std::move(m_wake)) {
            wake();
        }
    });
}

qint64 SteadyClock::now() const
{
    return m_elapsed.elapsed();
}

void SteadyClock::setAlarm(qint64 at, std::function<void()> wake)
{
    m_wake = std::move(wake);
    m_timer.start(int(qMax<qint64>(0, at - now())));
}

void SteadyClock::clearAlarm()
{
    m_timer.stop();
    m_wake = nullptr;
}
