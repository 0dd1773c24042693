// The browser driver over the real engine: for each recorded scenario, the loads it reports are
// exactly those of the recording, which the search's own tests replay. Each program navigation is
// one start and one end with its id, the blank step between pages is never told, and the page's
// own loads come with none.
#include "loopbackserver.h"
#include "recording.h"
#include "startup.h"
#include "testsupport.h"
#include "webbrowser.h"

#include <QHash>

namespace {
// Writes the driver's reports in the recordings' words.
class Recorder final : public PageEvents
{
public:
    QStringList lines;

    void loadStarted(const LoadStart &start) override
    {
        lines.append(QStringLiteral("start %1 %2").arg(start.navigation).arg(pathOf(start.url)));
    }
    void loadEnded(const LoadEnd &end) override
    {
        lines.append(QStringLiteral("end %1 %2 %3").arg(end.navigation).arg(outcomeName(end)).arg(pathOf(end.url)));
    }
    void addressChanged(const QUrl &url) override { lines.append(QStringLiteral("address ") + pathOf(url)); }
    void documentCreated(const QString &document) override
    {
        lines.append(QStringLiteral("created ") + named(document));
    }
    void documentReady(const QString &document) override { lines.append(QStringLiteral("ready ") + named(document)); }
    void linksChanged(const QString &) override {}
    void linksRead(quint64, const std::optional<LinkSnapshot> &) override {}
    void verificationFrameSeen() override {}
    void rendererGone() override { lines.append(QStringLiteral("gone")); }
    void newWindowRequested(bool *cancel) override { *cancel = true; }

private:
    static QString pathOf(const QUrl &url) { return url.path().mid(1); }
    static QString outcomeName(const LoadEnd &end)
    {
        switch (end.outcome) {
        case LoadEnd::Outcome::Succeeded:
            return QStringLiteral("ok");
        case LoadEnd::Outcome::Stopped:
            return QStringLiteral("stopped");
        case LoadEnd::Outcome::HttpError:
            return QStringLiteral("http%1").arg(end.httpStatus);
        case LoadEnd::Outcome::NoAnswer:
            return QStringLiteral("noanswer");
        }
        return {};
    }
    // Documents by the order they were first told of: d1, d2 …
    QString named(const QString &document)
    {
        if (!m_documents.contains(document)) {
            m_documents.insert(document, QStringLiteral("d%1").arg(m_documents.size() + 1));
        }
        return m_documents.value(document);
    }
    QHash<QString, QString> m_documents;
};
} // namespace

class TestPageDriver : public QObject
{
    Q_OBJECT

private slots:
    void recorded_data();
    void recorded();
};

void TestPageDriver::recorded_data()
{
    Recording::addRows(QStringLiteral(KORVELA_RECORDINGS));
}

void TestPageDriver::recorded()
{
    QFETCH(QString, path);
    const Recording recording = Recording::read(path);
    LoopbackServer server;
    server.setPage("/plain", R"(<!DOCTYPE html><html><body><a href="item.htm?id=1">a page</a></body></html>)");
    server.setPage("/redirect", LoopbackServer::redirect(server.baseUrl() + "/plain"));
    server.setPage("/reset", LoopbackServer::Page{"", "text/html", 200, LoopbackServer::Behaviour::Reset});
    server.setPage("/busy", LoopbackServer::Page{"<html><body><p>服务器繁忙</p></body></html>", "text/html", 503});
    server.setPage("/self", R"(<!DOCTYPE html><html><body><p>moving on</p><script>
window.addEventListener('load', function () { setTimeout(function () { location.href = '/plain'; }, 100); });
</script></body></html>)");
    server.setPage("/stall", LoopbackServer::Page{"<!DOCTYPE html><html><body><p>the rest never comes",
                                                  "text/html; charset=utf-8", 200, LoopbackServer::Behaviour::Stall});

    WebBrowser browser;
    browser.resize(400, 300);
    browser.show();
    Recorder recorder;
    browser.setEvents(&recorder);

    int seen = 0;
    for (const QString &command : recording.commands) {
        const QStringList words = command.split(u' ');
        if (words.at(0) == u"open") {
            browser.open(words.at(1).toULongLong(), QString::fromLatin1(server.baseUrl() + '/') + words.at(2));
        } else if (words.at(0) == u"await") {
            const auto awaited = [&] {
                for (int i = seen; i < recorder.lines.size(); ++i) {
                    if (recorder.lines.at(i).startsWith(words.at(1))) {
                        seen = i + 1;
                        return true;
                    }
                }
                return false;
            };
            KORVELA_WAIT(awaited());
        } else if (words.at(0) == u"stop") {
            browser.stop();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown command: ") + command));
        }
    }
    const QStringList expected = Recording::loadReports(recording.reports);
    waitUntil([&] { return Recording::loadReports(recorder.lines).size() >= expected.size(); });
    // Anything told after the last expected report would show here.
    QTest::qWait(500);
    if (Recording::loadReports(recorder.lines) != expected) {
        qWarning().noquote() << "recorded:" << recorder.lines.join(QStringLiteral(", "));
    }
    QCOMPARE(Recording::loadReports(recorder.lines), expected);
    // The documents of the recording were told too (their order beside the loads may vary).
    for (const QString &report : recording.reports) {
        if (report.startsWith(u"created ") || report.startsWith(u"ready ")) {
            QVERIFY2(recorder.lines.contains(report), qPrintable(report));
        }
    }
    browser.setEvents(nullptr);
}

KORVELA_TEST_MAIN(TestPageDriver)
#include "tst_pagedriver.moc"
