#pragma once

// Recording stand-ins for the browser, the clock, the list and the status bar: the rules and the
// search's life run against these without widgets, engine or sleeps.
#include "searchseams.h"
#include "sessionclock.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Records the commands it is given; answers nothing by itself.
class FakeBrowser final : public SearchBrowser
{
public:
    void setEvents(PageEvents *receiver) override { events = receiver; }
    void open(quint64 id, const QString &address) override
    {
        navigation = id;
        navigations.append(address);
        if (onCommand) {
            onCommand(QStringLiteral("open"));
        }
    }
    void leave() override
    {
        navigations.append(QStringLiteral("about:blank"));
        if (onCommand) {
            onCommand(QStringLiteral("blank"));
        }
    }
    void stop() override
    {
        if (onCommand) {
            onCommand(QStringLiteral("stop"));
        }
    }
    void readLinks(quint64 readId) override
    {
        pendingRead = readId;
        if (onCommand) {
            onCommand(QStringLiteral("read"));
        }
    }
    void setPageShown(bool shown) override
    {
        pageShown = shown;
        if (onCommand) {
            onCommand(shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
    }

    PageEvents *events = nullptr;
    QStringList navigations;
    // The id of the latest navigation opened.
    quint64 navigation = 0;
    quint64 pendingRead = 0;
    bool pageShown = false;
    std::function<void(const QString &)> onCommand;
};

// Time moves only when the test says so; a due alarm rings as time passes it. Clocks made from
// another share its time, each with an alarm of its own.
class FakeClock final : public SessionClock
{
public:
    FakeClock() : m_time(std::make_shared<Time>()) { m_time->clocks.push_back(this); }
    explicit FakeClock(FakeClock &sharing) : m_time(sharing.m_time) { m_time->clocks.push_back(this); }
    ~FakeClock() override { m_time->clocks.erase(std::find(m_time->clocks.begin(), m_time->clocks.end(), this)); }
    Q_DISABLE_COPY_MOVE(FakeClock)

    qint64 now() const override { return m_time->now; }
    void setAlarm(qint64 at, std::function<void()> wake) override
    {
        m_alarm = at;
        m_wake = std::move(wake);
    }
    void clearAlarm() override
    {
        m_alarm.reset();
        m_wake = nullptr;
    }
    // Rings every alarm of the clocks on this time due up to now + ms, each at its own time, the
    // earliest first.
    void advance(qint64 ms)
    {
        const qint64 target = m_time->now + ms;
        for (;;) {
            FakeClock *due = nullptr;
            for (FakeClock *clock : m_time->clocks) {
                if (clock->m_alarm && *clock->m_alarm <= target && (!due || *clock->m_alarm < *due->m_alarm)) {
                    due = clock;
                }
            }
            if (!due) {
                break;
            }
            m_time->now = qMax(m_time->now, *due->m_alarm);
            due->m_alarm.reset();
            auto wake = std::move(due->m_wake);
            due->m_wake = nullptr;
            if (wake) {
                wake();
            }
        }
        m_time->now = target;
    }

private:
    struct Time
    {
        qint64 now = 0;
        std::vector<FakeClock *> clocks;
    };
    std::shared_ptr<Time> m_time;
    std::optional<qint64> m_alarm;
    std::function<void()> m_wake;
};

class FakeList final : public TitleList
{
public:
    void clear() override { lines.clear(); }
    int lineCount() const override { return int(lines.size()); }
    int findLine(const QString &text) const override
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).compare(text, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    void appendLine(const QString &text) override
    {
        lines.append(text);
        if (onChange) {
            onChange();
        }
    }
    void scrollToTop() override { ++scrolls; }

    QStringList lines;
    int scrolls = 0;
    std::function<void()> onChange;
};

class FakeStatus final : public StatusPanels
{
public:
    void setPanelText(Panel panel, const QString &text) override { texts[panel] = text; }
    QString texts[2];
};
