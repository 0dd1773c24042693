// The Chromium driver against scripted orders of the browser's events: whatever order and
// leftovers the browser tells them in, the search hears one start and one end of each load, never
// the blank step, and only the main frame's reports of our own world; popups never leave, and the
// cookie jar is told as it changes.
#include "chromiumcookies.h"
#include "chromiumguards.h"
#include "chromiumpage.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Drives the page, the popup guards and the cookie reader without a browser: a fake channel keeps
// each command sent until the test answers it, and the browser's events are handed straight to the
// class under test. What comes back through the event interfaces or signals is turned into short
// text, so one list comparison checks content, order and absence together. The load cases are rows
// of small scripts, which one function interprets step by step with a turn of the event loop after
// each. The other tests script their events by hand. In each test that attaches a page, the attach
// command must be answered with a session before the rest of the set-up.
const QString Target = QStringLiteral("T1");
const QString Session = QStringLiteral("S1");
const QString Host = QStringLiteral("http://shop.test/");

// A successful reply. The empty default serves commands whose answer the test does not care about;
// attaching is not one of them, as its reply must carry the session.
CdpReply resultOf(const QJsonObject &result = {})
{
    CdpReply reply;
    reply.outcome = CdpReply::Outcome::Result;
    reply.result = result;
    return reply;
}

// Records the commands; the test answers them.
class FakeChannel final : public CdpChannel
{
public:
    // One waiting command with the callback its answer goes to. The session and the last argument
    // of the send are not kept, so no test here can check them.
    struct Command
    {
        QString method;
        QJsonObject params;
        Reply done;
    };
    // Never answers from within the call, so the sender has returned before its callback runs. The
    // hook runs after the append and finds the command already in the list. The number returned is
    // the list's length, not a running id: a send, its answer and a second send give 1 both times.
    quint64 send(const QString &method, const QJsonObject &params, const QString &, Reply done, int) override
    {
        commands.append({method, params, std::move(done)});
        if (onCommand) {
            onCommand(method, params);
        }
        return quint64(commands.size());
    }
    // Answers the oldest unanswered method with result; false when none waits.
    bool answer(const QString &method, const CdpReply &reply)
    {
        for (int i = 0; i < commands.size(); ++i) {
            if (commands.at(i).method == method) {
                // Taken out before the callback runs: the callback may send further commands,
                // which changes the list under the loop. The local copy also keeps the callback
                // alive while it runs.
                const Command command = commands.takeAt(i);
                // A command may be sent with no callback; it still counts as answered.
                if (command.done) {
                    command.done(reply);
                }
                return true;
            }
        }
        return false;
    }
    // Goes on until nothing waits, including what the callbacks send meanwhile, so a whole chain
    // of set-up steps is completed by one call. A callback that always sent another command would
    // keep it from ending.
    void answerAll()
    {
        while (!commands.isEmpty()) {
            const Command command = commands.takeFirst();
            if (command.done) {
                command.done(resultOf());
            }
        }
    }
    // Only what is still unanswered, oldest first: answering a command removes it, so the list is
    // no history of what was sent.
    QVector<Command> commands;
    // Optional; called for each command as it is sent. Set it after the set-up to keep the
    // set-up's commands out of the record.
    std::function<void(const QString &, const QJsonObject &)> onCommand;
};

QString pathOf(const QUrl &url)
{
    return url.scheme() == u"http" ? url.path().mid(1) : url.toString();
}

// Writes each report as one line in the order of arrival. A report too many, missing or out of
// turn therefore shows as a difference between two lists.
class Recorder final : public PageEvents
{
public:
    QStringList lines;
    void loadStarted(const LoadStart &start) override
    {
        // The number is the one given to open; the rows expect 0 for a load the page began by
        // itself.
        lines.append(QStringLiteral("start %1 %2").arg(start.navigation).arg(pathOf(start.url)));
    }
    void loadEnded(const LoadEnd &end) override
    {
        // Indexed by the enum's value, so these words must stand in the order of LoadEnd::Outcome;
        // a new or moved outcome needs the same change here.
        static const char *const outcomes[] = {"ok", "stopped", "http", "noanswer"};
        QString outcome = QString::fromLatin1(outcomes[int(end.outcome)]);
        // Only this outcome carries its status into the line: 404 gives "http404".
        if (end.outcome == LoadEnd::Outcome::HttpError) {
            outcome += QString::number(end.httpStatus);
        }
        lines.append(QStringLiteral("end %1 %2 %3").arg(end.navigation).arg(outcome, pathOf(end.url)));
    }
    void addressChanged(const QUrl &url) override { lines.append(QStringLiteral("address ") + pathOf(url)); }
    void documentCreated(const QString &document) override { lines.append(QStringLiteral("created ") + document); }
    void documentReady(const QString &document) override { lines.append(QStringLiteral("ready ") + document); }
    void linksChanged(const QString &document) override { lines.append(QStringLiteral("links ") + document); }
    void linksRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot) override
    {
        // -1 stands for no snapshot at all, which differs from 0, a page that was read and had no
        // links.
        lines.append(QStringLiteral("read %1 %2").arg(readId).arg(snapshot ? snapshot->links.size() : -1));
    }
    void verificationFrameSeen(const QUrl &) override { lines.append(QStringLiteral("frame")); }
    void errorPageShown(const QUrl &url) override { lines.append(QStringLiteral("errorpage ") + pathOf(url)); }
    void rendererGone() override { lines.append(QStringLiteral("gone")); }
    void newWindowRefused(const QUrl &) override { lines.append(QStringLiteral("window refused")); }
};

// The frame object of Page.frameNavigated. It has no parentId, which is how the protocol marks a
// main frame, and its id is the target's own, as Chromium has it for a page's main frame.
QJsonObject frame(const QString &loader, const QString &url, const QString &unreachable = {})
{
    QJsonObject frame{
        {QStringLiteral("id"), Target}, {QStringLiteral("loaderId"), loader}, {QStringLiteral("url"), url}};
    // The key is present only for a failed load, where the frame's url is the browser's error page
    // and this is the address that could not be shown.
    if (!unreachable.isEmpty()) {
        frame.insert(QStringLiteral("unreachableUrl"), unreachable);
    }
    return frame;
}

QString addressOf(const QString &word)
{
    return word == u"blank"      ? QStringLiteral("about:blank")
           : word == u"error"    ? QStringLiteral("chrome-error://chromewebdata/")
           : word.contains(u':') ? word
                                 : Host + word;
}
} // namespace

// Qt Test finds the tests as private slots and runs a test once for each row of the slot with the
// same name and _data, so the pairs must keep matching names.
class TestChromiumDriver : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void commandsWaitForThePage();
    void readsWaitForTheCarriedPage_data();
    void readsWaitForTheCarriedPage();
    void popupsNeverLeave();
    void cookiesAreToldAsTheyChange();
    void cookiesGoBackAsTheyCame_data();
    void cookiesGoBackAsTheyCame();
};

// The rows differ in the order of the browser's words and in the loader ids. The ids tell loads
// apart: B is the blank step, L1 the page asked for, and others belong to leftovers or to loads
// the page makes itself.
void TestChromiumDriver::events_data()
{
    // The column names and types must match the QFETCH lines in events.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // Steps: "open N path", "stop", "read N", "navigate L" (answers the oldest navigate with loader
    // L), "navigate L <errorText>", "navigate L download", "committed L path [unreachable]",
    // "stopped", "started L path [type]", "status L code", "context ID frame", "binding ID message",
    // "crash". Expected: the reports, with "> navigate path" and "> stop" for the commands.
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList all;
        for (const char *item : items) {
            all.append(QString::fromUtf8(item));
        }
        return all;
    };
    // The way into almost every load: open first navigates to the blank page, the reply names its
    // loader B, and B commits and stops. The navigation to the address asked for follows that.
    const QStringList blank = list({"open 1 plain", "navigate B", "committed B blank", "stopped"});
    // Context 5 is announced for the main frame T1, so the reports made from it count as the
    // page's.
    const QStringList plainLoaded = blank + list({"navigate L1", "committed L1 plain", "context 5 T1",
                                                  "binding 5 created d1", "binding 5 ready d1", "stopped"});
    const QStringList plainReports = list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain",
                                           "created d1", "ready d1", "end 1 ok plain"});

    QTest::newRow("a page answered at once") << plainLoaded << plainReports;
    // L1 never commits here, yet its start is expected: the navigate's reply alone is enough to
    // tell it.
    QTest::newRow("a stop left from the page before is no blank reached")
        << list({"open 1 plain", "stopped", "navigate B", "stopped", "committed B blank", "stopped", "navigate L1"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain"});
    // L0 commits the blank address too, so the address cannot decide whose commit it is; only the
    // loader in the reply can. B itself never commits, hence no second navigation.
    QTest::newRow("the start-up navigation's commit and stop are not the blank step's")
        << list({"open 1 plain", "committed L0 blank", "stopped", "navigate B"}) << list({"> navigate blank"});
    QTest::newRow("the commit told before the navigate's reply: the start still comes first")
        << blank + list({"committed L1 plain", "navigate L1", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "end 1 ok plain"});
    // The end is expected once, after the commit. Were the first stop taken for it, the search
    // would be told of an end before any address.
    QTest::newRow("a stop before the load committed does not end it")
        << blank + list({"navigate L1", "stopped", "committed L1 plain", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "end 1 ok plain"});
    // The start keeps the address asked for; the address and the end carry the one that was
    // committed.
    QTest::newRow("a redirect: one load, ending where it led")
        << blank + list({"navigate L1", "committed L1 other", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address other", "end 1 ok other"});
    // Context 6 belongs to another frame and context 7 was never announced, so neither may speak
    // for the page. That is why no "ready d1" is expected, although the document name is the
    // page's own.
    QTest::newRow("a same-process frame's reports are not the page's")
        << blank + list({"navigate L1", "committed L1 plain", "context 5 T1", "context 6 F2", "binding 6 created x1",
                         "binding 5 created d1", "binding 6 ready x1", "binding 7 ready d1", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "created d1",
                 "end 1 ok plain"});
    // The status arrives before the commit and is held by loader until the load's end, where it
    // turns a normal stop into http404.
    QTest::newRow("a 404 with a body is an error status")
        << blank + list({"navigate L1", "status L1 404", "committed L1 plain", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "end 1 http404 plain"});
    // The reply carries an error text, but a status was seen for the same loader, so the outcome
    // is http500 and not noanswer. The address told is the unreachable one, not that of the error
    // page.
    QTest::newRow("an empty 500: the browser's error page, with the status")
        << blank + list({"status L1 500", "navigate L1 net::ERR_HTTP_RESPONSE_CODE_FAILURE", "committed L1 error plain",
                         "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "errorpage plain",
                 "end 1 http500 plain"});
    // The same steps without a status: nothing answered, so the end is noanswer.
    QTest::newRow("no answer: the error page is told, the load ends unanswered")
        << blank + list({"navigate L1 net::ERR_CONNECTION_REFUSED", "committed L1 error plain", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "errorpage plain",
                 "end 1 noanswer plain"});
    // No commit or stop follows such a reply, so the reply itself has to end the load; waiting for
    // a stop would leave the search without an end.
    QTest::newRow("an empty answer or a download never becomes a page")
        << blank + list({"navigate L1 net::ERR_ABORTED"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "end 1 stopped plain"});
    // The commit of the blank page gives no address line, and the end still names plain, the last
    // page the search was told of.
    QTest::newRow("a page that leaves itself for the blank page ends its load there")
        << blank + list({"navigate L1", "committed L1 plain", "committed L2 blank", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "end 1 ok plain"});
    QTest::newRow("the user's stop before the commit ends the load as stopped")
        << blank + list({"navigate L1", "stop", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "> stop", "end 1 stopped plain"});
    // The last stop is cut from the loaded page's steps, so the document is ready but still
    // loading. The expected list has no "> stop", and the load ends ok instead of stopped.
    QTest::newRow("a stop of a parsed document is not passed on")
        << plainLoaded.mid(0, plainLoaded.size() - 1) + list({"stop", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "created d1", "ready d1",
                 "end 1 ok plain"});
    // Three starts, three treatments: L2 is answered with a stop command, L3 stays in the document
    // and gives nothing, and L4 is a load numbered 0. The new document brings a new context, 8,
    // and its reports count from there on.
    QTest::newRow("the page's own load after its own, by itself; other schemes are stopped, moves within are none")
        << plainLoaded +
               list({"started L2 weixin://dl", "started L3 plain#top sameDocument", "started L4 next differentDocument",
                     "committed L4 next", "context 8 T1", "binding 8 created d2", "stopped"})
        << plainReports + list({"> stop", "start 0 next", "address next", "created d2", "end 0 ok next"});
    // The "loading" step divides the two stops: the one before it belongs to the old document, the
    // one after the commit ends L4.
    QTest::newRow("the page's own load: a stop left from the document before does not end it")
        << plainLoaded + list({"started L4 next", "stopped", "loading", "committed L4 next", "stopped"})
        << plainReports + list({"start 0 next", "address next", "end 0 ok next"});
    // The counterpart of the row above: here the stop comes after "loading" with no commit
    // between, so it does end the load, as stopped.
    QTest::newRow("the page's own load that never becomes a page ends at its stop")
        << plainLoaded + list({"started L4 empty", "loading", "stopped"})
        << plainReports + list({"start 0 empty", "end 0 stopped empty"});
    // The reload fails again under its own loader L2, and gets a full set of reports with number
    // 0, not a continuation of load 1.
    QTest::newRow("an error page reloading by itself is the page's own load")
        << blank + list({"navigate L1 net::ERR_CONNECTION_REFUSED", "committed L1 error plain", "stopped",
                         "started L2 plain reload", "committed L2 error plain", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "errorpage plain",
                 "end 1 noanswer plain", "start 0 plain", "address plain", "errorpage plain", "end 0 noanswer plain"});
    // "> navigate blank" stands before "end 1" because commands are written when sent and reports
    // a turn later. The first stop after the second open belongs to the page being left, not to
    // blank step B2.
    QTest::newRow("a new query while one loads: the first ends stopped at once")
        << blank + list({"navigate L1", "committed L1 plain", "open 2 next", "stopped", "navigate B2",
                         "committed B2 blank", "stopped", "navigate L2", "committed L2 next", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "> navigate blank",
                 "end 1 stopped plain", "> navigate next", "start 2 next", "address next", "end 2 ok next"});
    // Neither L0, during the blank step, nor L9, after L1 was announced but before its reply, may
    // give an address or an end. L1 also commits before its reply here, and still gets one start,
    // first.
    QTest::newRow("a late commit of the page being left is not the load asked for")
        << list({"open 1 plain", "navigate B", "committed L0 other", "committed B blank", "stopped", "started L1 plain",
                 "committed L9 other", "stopped", "committed L1 plain", "navigate L1", "stopped"})
        << list({"> navigate blank", "> navigate plain", "start 1 plain", "address plain", "end 1 ok plain"});
    // The load had already ended, so the crash adds only "gone" and no second end.
    QTest::newRow("the renderer crashed") << plainLoaded + list({"crash"}) << plainReports + list({"gone"});
}

// Brings the page to ready, then plays the row's steps against it. The page is the real class; the
// channel and the receiver of reports are the test's.
void TestChromiumDriver::events()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    FakeChannel channel;
    ChromiumPage page(channel);
    Recorder recorder;
    page.setEvents(&recorder);
    page.attach(Target);
    // The events below are handed over with this same session, so the page must learn it here.
    QVERIFY(channel.answer(QStringLiteral("Target.attachToTarget"), resultOf({{u"sessionId"_s, Session}})));
    channel.answerAll();
    QVERIFY(page.isReady());

    // Commands are written as they are sent; reports as they arrive, a turn later.
    channel.onCommand = [&](const QString &method, const QJsonObject &params) {
        // Set only now, so the commands of the set-up stay out of the record.
        if (method == u"Page.navigate") {
            recorder.lines.append(QStringLiteral("> navigate ") +
                                  pathOf(QUrl(params.value(QStringLiteral("url")).toString()))
                                      .replace(QStringLiteral("about:blank"), QStringLiteral("blank")));
        } else if (method == u"Page.stopLoading") {
            recorder.lines.append(QStringLiteral("> stop"));
        }
    };
    const auto event = [&](const char *method, const QJsonObject &params) {
        page.handleEvent(QString::fromLatin1(method), params, Session);
    };
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        const QString verb = words.at(0);
        if (verb == u"open") {
            page.open(words.at(1).toULongLong(), addressOf(words.at(2)));
        } else if (verb == u"stop") {
            page.stop();
        } else if (verb == u"navigate") {
            QJsonObject result{{u"frameId"_s, Target}, {u"loaderId"_s, words.at(1)}};
            if (words.size() > 2 && words.at(2) == u"download") {
                result.insert(QStringLiteral("isDownload"), true);
            } else if (words.size() > 2) {
                result.insert(QStringLiteral("errorText"), words.at(2));
            }
            // Fails, naming the step, when the page has sent no navigation that still waits; a
            // row's replies must match the commands the page really sends.
            QVERIFY2(channel.answer(QStringLiteral("Page.navigate"), resultOf(result)), qPrintable(step));
        } else if (verb == u"committed") {
            const bool error = words.at(2) == u"error";
            event("Page.frameNavigated", {{u"frame"_s, frame(words.at(1), addressOf(words.at(2)),
                                                             error ? addressOf(words.at(3)) : QString())}});
        } else if (verb == u"stopped") {
            // The protocol's event names the frame but no loader. So a stop does not say which
            // load it belongs to, and many rows turn on exactly that.
            event("Page.frameStoppedLoading", {{u"frameId"_s, Target}});
        } else if (verb == u"loading") {
            event("Page.frameStartedLoading", {{u"frameId"_s, Target}});
        } else if (verb == u"started") {
            event("Page.frameStartedNavigating",
                  {{u"frameId"_s, Target},
                   {u"loaderId"_s, words.at(1)},
                   {u"url"_s, addressOf(words.at(2))},
                   {u"navigationType"_s, words.size() > 3 ? words.at(3) : QStringLiteral("differentDocument")}});
        } else if (verb == u"status") {
            event("Network.responseReceived", {{u"frameId"_s, Target},
                                               {u"loaderId"_s, words.at(1)},
                                               {u"type"_s, u"Document"_s},
                                               {u"response"_s, QJsonObject{{u"status"_s, words.at(2).toInt()}}}});
        } else if (verb == u"context") {
            // The world's name and the frame id are what mark a context as ours and as the main
            // frame's. "context 5 T1" gives id 5 and unique id u5.
            event("Runtime.executionContextCreated",
                  {{u"context"_s, QJsonObject{{u"id"_s, words.at(1).toInt()},
                                              {u"name"_s, u"korvela"_s},
                                              {u"uniqueId"_s, QString(u"u"_s + words.at(1))},
                                              {u"auxData"_s, QJsonObject{{u"frameId"_s, words.at(2)}}}}}});
        } else if (verb == u"binding") {
            // The payload is the report's word, a space and the document: "created d1". The
            // context id must be one announced by an earlier "context" step to count.
            event("Runtime.bindingCalled", {{u"name"_s, u"korvelaReport"_s},
                                            {u"executionContextId"_s, words.at(1).toInt()},
                                            {u"payload"_s, QString(words.at(2) + u" "_s + words.at(3))}});
        } else if (verb == u"crash") {
            event("Inspector.targetCrashed", {});
        } else {
            // A misspelt step fails the row instead of being passed over.
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        }
        // Reports arrive a turn later, before the browser's next word.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // QCOMPARE tells only the first difference of two lists, so the whole record is printed before
    // it.
    if (recorder.lines != expected) {
        qWarning().noquote() << "reported:" << recorder.lines.join(QStringLiteral(", "));
    }
    QCOMPARE(recorder.lines, expected);
}

// A query given while the page is being prepared is opened once it is ready; a refused address
// throws at once.
void TestChromiumDriver::commandsWaitForThePage()
{
    FakeChannel channel;
    ChromiumPage page(channel);
    Recorder recorder;
    page.setEvents(&recorder);
    page.attach(Target);
    // Given before the attach is answered, so there is no session yet to send a navigation on.
    page.open(1, Host + QStringLiteral("plain"));
    // Refused at the call itself, though the page is not ready and nothing could be sent yet. The
    // query given before it must survive, as the last count shows.
    QVERIFY_THROWS_EXCEPTION(std::exception, page.open(2, QStringLiteral("file:///etc/passwd")));
    QVERIFY(channel.answer(QStringLiteral("Target.attachToTarget"), resultOf({{u"sessionId"_s, Session}})));
    const auto navigates = [&] {
        return std::count_if(channel.commands.begin(), channel.commands.end(),
                             [](const FakeChannel::Command &c) { return c.method == u"Page.navigate"; });
    };
    QCOMPARE(navigates(), 0);
    // Answers one at a time and stops as soon as the page is ready. answerAll would go on to take
    // out the navigation sent at that moment, and the count below would find none.
    while (!page.isReady() && !channel.commands.isEmpty()) {
        const FakeChannel::Command command = channel.commands.takeFirst();
        command.done(resultOf());
    }
    QVERIFY(page.isReady());
    // The one navigation is the blank step; the address itself waits for that step, which is not
    // played here.
    QCOMPARE(navigates(), 1);
}

void TestChromiumDriver::readsWaitForTheCarriedPage_data()
{
    QTest::addColumn<bool>("carried");
    QTest::newRow("the page carried to the next browser") << true;
    QTest::newRow("no page to carry") << false;
}

// A read asked while the browser is replaced (a wall's window opened or closed) waits for the page
// in the next browser: answered as nothing there, it would end the search on what it had read.
void TestChromiumDriver::readsWaitForTheCarriedPage()
{
    // Both rows share the steps up to the second attach; only what the browser does on ready
    // differs.
    QFETCH(bool, carried);
    FakeChannel channel;
    ChromiumPage page(channel);
    Recorder recorder;
    page.setEvents(&recorder);
    // Answers every command, the read's own among them.
    const auto attach = [&] {
        // Run twice on the same page object, as for the first browser and then for the one that
        // replaces it.
        page.attach(Target);
        QVERIFY(channel.answer(QStringLiteral("Target.attachToTarget"), resultOf({{u"sessionId"_s, Session}})));
        channel.answerAll();
        QVERIFY(page.isReady());
        QCoreApplication::processEvents();
    };
    attach();
    page.suspend();
    // Asked after the suspend and before the browser is gone, when no document can answer it.
    page.readLinks(7);
    page.handleGone(false);
    QCoreApplication::processEvents();
    // Neither a read's answer nor "gone" is expected: a planned replacement must look like a pause
    // to the search.
    QCOMPARE(recorder.lines, QStringList());
    // As the browser does once the next one is ready.
    connect(&page, &ChromiumPage::ready, this, [&] {
        if (carried) {
            page.show(QUrl(Host + QStringLiteral("results")));
        }
    });
    attach();
    if (!carried) {
        // With no page to wait for, the read must still be answered, here with no snapshot (-1);
        // left open, the search would wait without end.
        QCOMPARE(recorder.lines, QStringList{u"read 7 -1"_s});
        return;
    }
    // Every command has been answered by now, so a read sent too early would have shown itself
    // here.
    QCOMPARE(recorder.lines, QStringList());
    // The carried page's document: the read is made there.
    page.handleEvent(QStringLiteral("Runtime.executionContextCreated"),
                     {{u"context"_s, QJsonObject{{u"id"_s, 2},
                                                 {u"name"_s, u"korvela"_s},
                                                 {u"uniqueId"_s, u"u2"_s},
                                                 {u"auxData"_s, QJsonObject{{u"frameId"_s, Target}}}}}},
                     Session);
    // The document's own report is what lets the held read go out; announcing the context comes
    // first, or the report would not count.
    page.handleEvent(QStringLiteral("Runtime.bindingCalled"),
                     {{u"name"_s, u"korvelaReport"_s}, {u"executionContextId"_s, 2}, {u"payload"_s, u"created d2"_s}},
                     Session);
    channel.answerAll();
    QCoreApplication::processEvents();
    // The -1 comes from the empty reply the test gives to the read. What matters is that the
    // answer comes after the new document, and once.
    const QStringList expected{u"created d2"_s, u"read 7 -1"_s};
    QCOMPARE(recorder.lines, expected);
}

// A window a page opens is released at once (held, it would block the page that opened it), its
// document request failed before it leaves, and closed; the page's own requests go on.
void TestChromiumDriver::popupsNeverLeave()
{
    FakeChannel channel;
    ChromiumGuards guards(channel);
    QStringList refused;
    // Only the path is kept, enough to tell the popup's address from the page's.
    connect(&guards, &ChromiumGuards::windowRefused, this, [&](const QUrl &url) { refused.append(url.path()); });
    guards.install();
    channel.answerAll();
    QVERIFY(guards.isReady());

    // Writes each waiting command as its name and its parameters, then empties the list.
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared whole.
    const auto methods = [&] {
        QStringList sent;
        for (const FakeChannel::Command &command : std::as_const(channel.commands)) {
            sent.append(command.method + u' ' +
                        QString::fromUtf8(QJsonDocument(command.params).toJson(QJsonDocument::Compact)));
        }
        channel.commands.clear();
        return sent;
    };
    // The opener marks P1 as a popup. Its address is still empty, so the one told as refused has
    // to come from a later event.
    guards.handleEvent(
        u"Target.targetCreated"_s,
        {{u"targetInfo"_s,
          QJsonObject{{u"targetId"_s, u"P1"_s}, {u"type"_s, u"page"_s}, {u"openerId"_s, Target}, {u"url"_s, u""_s}}}},
        {});
    // The request's frame id equals the popup's target id, which ties it to P1; r2 below differs
    // only in coming from the page's own frame.
    guards.handleEvent(u"Fetch.requestPaused"_s,
                       {{u"requestId"_s, u"r1"_s},
                        {u"frameId"_s, u"P1"_s},
                        {u"request"_s, QJsonObject{{u"url"_s, u"http://shop.test/popup"_s}}}},
                       {});
    guards.handleEvent(u"Fetch.requestPaused"_s,
                       {{u"requestId"_s, u"r2"_s},
                        {u"frameId"_s, Target},
                        {u"request"_s, QJsonObject{{u"url"_s, u"http://shop.test/next"_s}}}},
                       {});
    // The new target stands paused until it is released, so the release must be sent as well as
    // the close, and before it.
    guards.handleEvent(u"Target.attachedToTarget"_s,
                       {{u"sessionId"_s, u"S9"_s},
                        {u"waitingForDebugger"_s, true},
                        {u"targetInfo"_s, QJsonObject{{u"targetId"_s, u"P1"_s}, {u"type"_s, u"page"_s}}}},
                       {});
    // With request interception on, a login challenge holds its request until it is answered;
    // cancelling lets it finish without credentials.
    guards.handleEvent(u"Fetch.authRequired"_s, {{u"requestId"_s, u"r3"_s}}, {});
    QCOMPARE(
        methods(),
        QStringList(
            {uR"(Fetch.failRequest {"errorReason":"BlockedByClient","requestId":"r1"})"_s,
             uR"(Fetch.continueRequest {"requestId":"r2"})"_s, uR"(Runtime.runIfWaitingForDebugger {})"_s,
             uR"(Target.closeTarget {"targetId":"P1"})"_s,
             uR"(Fetch.continueWithAuth {"authChallengeResponse":{"response":"CancelAuth"},"requestId":"r3"})"_s}));
    // Told once, though three events spoke of P1.
    QCOMPARE(refused, QStringList{u"/popup"_s});
}

namespace {
// A cookie as the protocol tells it. A session cookie has expires -1; a lasting one gets
// 2000000000 seconds since 1970, in May 2033. The names, values and domains must be Latin-1.
QJsonObject cookieJson(const char *name, const char *value, const char *domain, bool session = true)
{
    QJsonObject json{{u"name"_s, QString::fromLatin1(name)},
                     {u"value"_s, QString::fromLatin1(value)},
                     {u"domain"_s, QString::fromLatin1(domain)},
                     {u"path"_s, u"/"_s},
                     {u"secure"_s, true},
                     {u"httpOnly"_s, false},
                     {u"session"_s, session},
                     {u"expires"_s, session ? -1.0 : 2000000000.0}};
    return json;
}

class CookieRecorder final : public CookieEvents
{
public:
    QStringList lines;
    void cookieAdded(const QNetworkCookie &cookie) override
    {
        lines.append(u"+"_s + QString::fromLatin1(cookie.name() + '=' + cookie.value()) + u'@' + cookie.domain());
    }
    void cookieRemoved(const QNetworkCookie &cookie) override
    {
        lines.append(u"-"_s + QString::fromLatin1(cookie.name()) + u'@' + cookie.domain());
    }
};
} // namespace

// No cookie event exists: each reading of the jar is told as what was added, changed and removed
// since the one before.
void TestChromiumDriver::cookiesAreToldAsTheyChange()
{
    FakeChannel channel;
    ChromiumCookies cookies(channel);
    CookieRecorder recorder;
    cookies.setCookieEvents(&recorder);
    // One reading: the request, then the jar's content as its answer. Each call is compared with
    // the jar of the call before, so the order of the calls below matters.
    const auto jar = [&](const QJsonArray &list) {
        cookies.refresh();
        QVERIFY(channel.answer(u"Storage.getCookies"_s, resultOf({{u"cookies"_s, list}})));
    };
    // The first reading has nothing before it, so every cookie is new.
    jar({cookieJson("a", "1", ".taobao.com"), cookieJson("b", "2", "login.taobao.com")});
    QCOMPARE(recorder.lines, QStringList({u"+a=1@.taobao.com"_s, u"+b=2@login.taobao.com"_s}));
    recorder.lines.clear();
    // An unchanged jar must tell nothing, or each reading would repeat the whole jar.
    jar({cookieJson("a", "1", ".taobao.com"), cookieJson("b", "2", "login.taobao.com")});
    QCOMPARE(recorder.lines, QStringList());
    // b is gone, a went from 1 to 9 and c is new. A changed value is told as an addition alone,
    // with no removal of a, and removals come before additions.
    jar({cookieJson("a", "9", ".taobao.com"), cookieJson("c", "3", ".tmall.com", false)});
    QCOMPARE(recorder.lines, QStringList({u"-b@login.taobao.com"_s, u"+a=9@.taobao.com"_s, u"+c=3@.tmall.com"_s}));

    // A reading asked for while one is under way follows it.
    recorder.lines.clear();
    // Two requests make two readings: the first two answers find a command, the third finds none.
    // Dropping the second request could miss a cookie set after the first reading was taken.
    cookies.refresh();
    cookies.refresh();
    QVERIFY(channel.answer(u"Storage.getCookies"_s, resultOf({{u"cookies"_s, QJsonArray{}}})));
    QVERIFY(channel.answer(u"Storage.getCookies"_s, resultOf({{u"cookies"_s, QJsonArray{}}})));
    QVERIFY(!channel.answer(u"Storage.getCookies"_s, resultOf()));
}

// A cookie put back goes in as the browser told it: a domain cookie for its domain, a host's own
// by its address alone (or the browser would keep a second one beside it).
void TestChromiumDriver::cookiesGoBackAsTheyCame_data()
{
    QTest::addColumn<QJsonObject>("told");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("url");
    // The leading dot tells the kinds apart: with it the domain is sent and no url, without it the
    // url and no domain.
    QTest::newRow("a domain cookie") << cookieJson("a", "1", ".taobao.com") << u".taobao.com"_s << QString();
    // The address is built from the cookie's own fields: secure gives https, then the host and the
    // path "/".
    QTest::newRow("a host's own") << cookieJson("b", "2", "login.taobao.com") << QString()
                                  << u"https://login.taobao.com/"_s;
    QTest::newRow("one that lasts") << cookieJson("c", "3", ".tmall.com", false) << u".tmall.com"_s << QString();
}

void TestChromiumDriver::cookiesGoBackAsTheyCame()
{
    QFETCH(QJsonObject, told);
    QFETCH(QString, domain);
    QFETCH(QString, url);
    // There and back through QNetworkCookie, so whatever that step lost or changed would show in
    // the comparisons.
    const QJsonObject put = ChromiumCookies::jsonOf(ChromiumCookies::cookieOf(told));
    // A missing key reads as an empty string, so the empty column of a row also matches a field
    // left out.
    QCOMPARE(put.value(u"domain"_s).toString(), domain);
    QCOMPARE(put.value(u"url"_s).toString(), url);
    QCOMPARE(put.value(u"name"_s), told.value(u"name"_s));
    QCOMPARE(put.value(u"value"_s), told.value(u"value"_s));
    QCOMPARE(put.value(u"secure"_s), told.value(u"secure"_s));
    // A session cookie must go back without the key at all: its -1 is not a time to be sent.
    QCOMPARE(put.contains(u"expires"_s), !told.value(u"session"_s).toBool());
    if (put.contains(u"expires"_s)) {
        QCOMPARE(put.value(u"expires"_s).toDouble(), told.value(u"expires"_s).toDouble());
    }
}

// Runs under a QCoreApplication: the tests need an event loop for the delayed reports, but no
// display.
QTEST_GUILESS_MAIN(TestChromiumDriver)
#include "tst_chromiumdriver.moc"
