#include "chromiumpage.h"

#include "browsererror.h"
#include "searchaddress.h"
#include "wallrules.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChromiumPage, "korvela.chromium.page", QtWarningMsg)

namespace {
// The isolated world our scripts run in, and the binding that carries their reports out of it.
const QString WorldName = QStringLiteral("korvela");
const QString BindingName = QStringLiteral("korvelaReport");

// The browser's words for a navigation given up (a stop, another navigation, an empty answer, a
// download) and for an answer with an error status that has no body to show.
const QString AbortedError = QStringLiteral("net::ERR_ABORTED");
const QString HttpStatusError = QStringLiteral("net::ERR_HTTP_RESPONSE_CODE_FAILURE");

bool isBlank(const QUrl &url)
{
    return url == QUrl(blankAddress());
}

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}
} // namespace

ChromiumPage::ChromiumPage(CdpChannel &channel, QObject *parent) : QObject(parent), m_channel(channel)
{
    m_leaveLimit.setSingleShot(true);
    m_carryLimit.setSingleShot(true);
    connect(&m_carryLimit, &QTimer::timeout, this, &ChromiumPage::releaseHeldReads);
    m_leaveLimit.setInterval(LeaveLimitMs);
    // A blank page that never comes (a page that will not be left) does not hold the next load.
    connect(&m_leaveLimit, &QTimer::timeout, this, &ChromiumPage::handleBlankReached);
}

ChromiumPage::~ChromiumPage()
{
    m_events = nullptr;
}

template <typename Report> void ChromiumPage::post(Report report)
{
    QTimer::singleShot(0, this, [this, report] {
        if (m_events) {
            report(m_events);
        }
    });
}

void ChromiumPage::setEvents(PageEvents *events)
{
    m_events = events;
}

void ChromiumPage::send(const QString &method, const QJsonObject &params, CdpChannel::Reply done)
{
    m_channel.send(method, params, m_session, std::move(done), CdpChannel::CommandTimeoutMs);
}

void ChromiumPage::attach(const QString &targetId)
{
    m_target = targetId;
    m_channel.send(
        QStringLiteral("Target.attachToTarget"),
        QJsonObject{{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, QString(),
        [this](const CdpReply &reply) {
            if (!takeStartReply(reply)) {
                return;
            }
            m_session = reply.result.value(QStringLiteral("sessionId")).toString();
            prepare();
        },
        CdpChannel::CommandTimeoutMs);
}

bool ChromiumPage::takeStartReply(const CdpReply &reply)
{
    // A browser that went while the page was made ready tells so by its end, not as a failure here.
    if (!reply.isResult() && reply.outcome != CdpReply::Outcome::Gone) {
        emit failed(reply.errorMessage);
    }
    return reply.isResult();
}

void ChromiumPage::prepare()
{
    const auto failure = [this](const CdpReply &reply) {
        if (!reply.isResult()) {
            qCWarning(lcChromiumPage) << "preparing the page failed:" << reply.errorMessage;
        }
    };
    send(QStringLiteral("Page.enable"), {}, failure);
    // The binding exists only once the runtime tells of contexts.
    send(QStringLiteral("Runtime.enable"), {}, failure);
    send(QStringLiteral("Network.enable"), {}, failure);
    send(QStringLiteral("Inspector.enable"), {}, failure);
    send(QStringLiteral("Runtime.addBinding"),
         {{QStringLiteral("name"), BindingName}, {QStringLiteral("executionContextName"), WorldName}}, failure);
    const QString report = BindingName + QStringLiteral("(kind + ' ' + id)");
    send(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
         {{QStringLiteral("source"), PageScripts::watchScript(report)}, {QStringLiteral("worldName"), WorldName}},
         failure);
    // Shown in the browser's own window, the user may choose a file there.
    send(QStringLiteral("Page.setInterceptFileChooserDialog"), {{QStringLiteral("enabled"), !m_shown}},
         [this](const CdpReply &reply) {
             if (!takeStartReply(reply)) {
                 return;
             }
             m_ready = true;
             emit ready();
             const QUrl show = std::exchange(m_waitingShow, QUrl());
             if (const auto waiting = std::exchange(m_waitingOpen, std::nullopt)) {
                 leaveFor(waiting->first, waiting->second);
             } else if (!show.isEmpty()) {
                 this->show(show);
             }
             // No page is carried here: what waited reads what there is.
             if (m_step != Step::Carrying) {
                 releaseHeldReads();
             }
         });
}

void ChromiumPage::open(quint64 navigation, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !isWebAddress(url)) {
        throw BrowserError("address refused");
    }
    if (!m_ready) {
        m_waitingOpen = std::make_pair(navigation, url);
        return;
    }
    leaveFor(navigation, url);
}

QUrl ChromiumPage::address() const
{
    return m_committedUrl.isEmpty() ? m_reportedUrl : m_committedUrl;
}

void ChromiumPage::show(const QUrl &url)
{
    if (!m_ready) {
        m_waitingShow = url;
        return;
    }
    closeReportedLoad();
    m_read.clear();
    enterDocument(QString());
    m_step = Step::Carrying;
    m_address = url;
    ++m_attempt;
    send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
}

void ChromiumPage::suspend()
{
    m_ready = false;
    m_carrying = true;
    m_carryLimit.start(CarryLimitMs);
    ++m_attempt;
    m_leaveLimit.stop();
    if ((m_step == Step::Leaving || m_step == Step::Opening) && !m_address.isEmpty()) {
        m_waitingOpen = std::make_pair(m_navigation, m_address);
    }
    m_programLeaving = false;
    if (m_step != Step::Loading) {
        m_step = Step::Idle;
    }
}

void ChromiumPage::leave()
{
    if (!m_ready) {
        m_waitingOpen.reset();
        m_waitingShow.clear();
        return;
    }
    leaveFor(0, QUrl());
}

void ChromiumPage::leaveFor(quint64 navigation, const QUrl &target)
{
    releaseHeldReads();
    // The program leaves the load it was told of; whatever the browser says of it later is old news.
    closeReportedLoad();
    m_read.clear();
    enterDocument(QString());
    m_navigation = navigation;
    m_address = target;
    m_step = Step::Leaving;
    m_programLeaving = true;
    m_blankLoader.clear();
    const quint64 attempt = ++m_attempt;
    send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), blankAddress()}},
         [this, attempt](const CdpReply &reply) {
             if (attempt != m_attempt || m_step != Step::Leaving) {
                 return;
             }
             // The blank page is reached when its own navigation has committed and stopped: a
             // stop carries no loader id, and one left from the page before is no blank reached.
             m_blankLoader = reply.result.value(QStringLiteral("loaderId")).toString();
             if (!m_blankLoader.isEmpty() && m_committedLoader == m_blankLoader && m_stoppedSinceCommit) {
                 handleBlankReached();
             }
         });
    m_leaveLimit.start();
}

void ChromiumPage::handleBlankReached()
{
    if (m_step != Step::Leaving) {
        return;
    }
    m_leaveLimit.stop();
    m_programLeaving = false;
    if (m_address.isEmpty()) {
        m_step = Step::Idle;
        return;
    }
    m_step = Step::Opening;
    m_openingLoader.clear();
    m_loadLoader.clear();
    m_loadError.clear();
    m_stopAsked = false;
    m_loaders.clear();
    m_requestLoaders.clear();
    const quint64 attempt = ++m_attempt;
    send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), m_address.toString(QUrl::FullyEncoded)}},
         [this, attempt](const CdpReply &reply) { handleNavigateReply(attempt, reply); });
}

void ChromiumPage::beginProgramLoad(const QString &loaderId)
{
    if (m_step != Step::Opening) {
        return;
    }
    m_step = Step::Loading;
    m_loadLoader = loaderId;
    reportStart(m_navigation, m_address);
}

void ChromiumPage::handleNavigateReply(quint64 attempt, const CdpReply &reply)
{
    if (attempt != m_attempt || (m_step != Step::Opening && m_step != Step::Loading)) {
        return;
    }
    const QString loaderId = reply.result.value(QStringLiteral("loaderId")).toString();
    beginProgramLoad(loaderId);
    if (m_loadLoader.isEmpty()) {
        m_loadLoader = loaderId;
    }
    if (!reply.isResult()) {
        m_step = Step::Idle;
        reportEnd(LoadEnd{m_navigation, m_address, LoadEnd::Outcome::NoAnswer});
        return;
    }
    m_loadError = reply.result.value(QStringLiteral("errorText")).toString();
    if (reply.result.value(QStringLiteral("isDownload")).toBool() || m_loadError == AbortedError) {
        // Never becomes a page: an empty answer, a download (refused), a navigation given up.
        m_step = Step::Idle;
        reportEnd(LoadEnd{m_navigation, m_address, LoadEnd::Outcome::Stopped});
        return;
    }
    if (!m_loadError.isEmpty() && m_committedLoader == m_loadLoader && m_stoppedSinceCommit) {
        // The browser's error page came and stopped before its navigate was answered.
        m_step = Step::Idle;
        reportEnd(endOf(m_navigation, m_loadLoader));
    }
}

void ChromiumPage::stop()
{
    switch (m_step) {
    case Step::Leaving:
        // Stopped before it began: nothing of it is told, and nothing follows the blank page.
        m_address.clear();
        return;
    case Step::Opening:
        m_address.clear();
        ++m_attempt;
        m_step = Step::Idle;
        break;
    case Step::Loading:
    case Step::Carrying:
    case Step::Idle:
        if (m_documentParsed) {
            // A parsed document loads only images and its own requests for more results, which
            // the browser's stop would cancel too.
            return;
        }
        m_stopAsked = m_reportedOpen;
        break;
    }
    send(QStringLiteral("Page.stopLoading"));
}

void ChromiumPage::handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    if (sessionId != m_session || m_session.isEmpty()) {
        return;
    }
    const QString frameId = params.value(QStringLiteral("frameId")).toString();
    if (method == u"Page.frameNavigated") {
        handleFrameNavigated(params.value(QStringLiteral("frame")).toObject());
    } else if (method == u"Page.frameStartedNavigating") {
        if (frameId == m_target) {
            handleStartedNavigating(params);
        }
    } else if (method == u"Page.frameStartedLoading") {
        // A stop before this one is the document's before, not the load's.
        m_loadingSinceStart = m_loadingSinceStart || (frameId == m_target && m_reportedOpen);
    } else if (method == u"Page.frameStoppedLoading") {
        if (frameId == m_target) {
            handleStoppedLoading();
        }
    } else if (method == u"Page.navigatedWithinDocument") {
        const QUrl url(params.value(QStringLiteral("url")).toString());
        if (frameId == m_target && m_step != Step::Leaving && m_step != Step::Carrying && !isBlank(url)) {
            post([url](PageEvents *events) { events->addressChanged(url); });
        }
    } else if (method == u"Network.requestWillBeSent") {
        if (params.value(QStringLiteral("type")).toString() != u"Document") {
            return;
        }
        const QString requestId = params.value(QStringLiteral("requestId")).toString();
        if (frameId == m_target) {
            m_requestLoaders.insert(requestId, params.value(QStringLiteral("loaderId")).toString());
            return;
        }
        const QUrl url(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
        if (isVerificationAddress(url)) {
            post([url](PageEvents *events) { events->verificationFrameSeen(url); });
        }
    } else if (method == u"Network.responseReceived") {
        if (params.value(QStringLiteral("type")).toString() == u"Document" && frameId == m_target) {
            m_loaders[params.value(QStringLiteral("loaderId")).toString()].httpStatus =
                params.value(QStringLiteral("response")).toObject().value(QStringLiteral("status")).toInt();
        }
    } else if (method == u"Network.loadingFailed") {
        const QString loaderId = m_requestLoaders.value(params.value(QStringLiteral("requestId")).toString());
        if (!loaderId.isEmpty()) {
            Loader &loader = m_loaders[loaderId];
            loader.failed = true;
            loader.canceled = params.value(QStringLiteral("canceled")).toBool();
        }
    } else if (method == u"Page.javascriptDialogOpening") {
        handleDialog(params);
    } else if (method == u"Runtime.executionContextCreated") {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        const QJsonObject aux = context.value(QStringLiteral("auxData")).toObject();
        if (context.value(QStringLiteral("name")).toString() == WorldName &&
            aux.value(QStringLiteral("frameId")).toString() == m_target) {
            m_worldId = context.value(QStringLiteral("id")).toInt();
            m_worldUniqueId = context.value(QStringLiteral("uniqueId")).toString();
        }
    } else if (method == u"Runtime.executionContextDestroyed") {
        // Ids repeat across renderer processes; the unique id, where told, does not.
        const QString unique = params.value(QStringLiteral("executionContextUniqueId")).toString();
        if (unique.isEmpty() ? params.value(QStringLiteral("executionContextId")).toInt() == m_worldId
                             : unique == m_worldUniqueId) {
            m_worldId = 0;
            m_worldUniqueId.clear();
        }
    } else if (method == u"Runtime.executionContextsCleared") {
        m_worldId = 0;
        m_worldUniqueId.clear();
    } else if (method == u"Runtime.bindingCalled") {
        handleBinding(params);
    } else if (method == u"Inspector.targetCrashed") {
        post([](PageEvents *events) { events->rendererGone(); });
    }
}

void ChromiumPage::handleFrameNavigated(const QJsonObject &frame)
{
    if (frame.value(QStringLiteral("id")).toString() != m_target || frame.contains(QStringLiteral("parentId"))) {
        return;
    }
    const QString loaderId = frame.value(QStringLiteral("loaderId")).toString();
    const QUrl url(frame.value(QStringLiteral("url")).toString() +
                   frame.value(QStringLiteral("urlFragment")).toString());
    const QUrl unreachable(frame.value(QStringLiteral("unreachableUrl")).toString());
    m_committedLoader = loaderId;
    m_committedError = !unreachable.isEmpty();
    m_stoppedSinceCommit = false;
    m_errorPageTold = false;
    // A new document: its world and what was read of the one before are gone.
    m_read.clear();
    enterDocument(QString());
    if (m_step == Step::Leaving) {
        return;
    }
    if (isBlank(url)) {
        // The page left itself for the blank page: the load ends there, with nothing in it.
        if (m_step == Step::Loading) {
            m_loadLoader = loaderId;
        }
        return;
    }
    if (m_step == Step::Carrying) {
        // The page it was, again: only a move elsewhere on the way is news.
        m_committedUrl = unreachable.isEmpty() ? url : unreachable;
        if (m_committedUrl != m_address) {
            post([url = m_committedUrl](PageEvents *events) { events->addressChanged(url); });
        }
        return;
    }
    if (m_step == Step::Opening) {
        // Only the navigation to the address asked for: a late commit of the page being left is not it.
        const bool asked = loaderId == m_openingLoader || (m_openingLoader.isEmpty() && url == m_address);
        if (!asked) {
            return;
        }
        beginProgramLoad(loaderId);
    } else if (m_step == Step::Loading) {
        // Another navigation (a page's own redirect by script) took the load's place: the load
        // goes on to where it leads, as the user sees it.
        m_loadLoader = loaderId;
    }
    const QUrl shown = unreachable.isEmpty() ? url : unreachable;
    m_committedUrl = shown;
    post([shown](PageEvents *events) { events->addressChanged(shown); });
    if (!unreachable.isEmpty()) {
        m_errorPageTold = true;
        post([unreachable](PageEvents *events) { events->errorPageShown(unreachable); });
    }
}

void ChromiumPage::handleStartedNavigating(const QJsonObject &params)
{
    const QUrl url(params.value(QStringLiteral("url")).toString());
    const QString type = params.value(QStringLiteral("navigationType")).toString();
    if (m_step == Step::Opening && url == m_address) {
        m_openingLoader = params.value(QStringLiteral("loaderId")).toString();
    }
    if (!isWebAddress(url) && url.scheme() != u"about" && url.scheme() != u"data" && url.scheme() != u"blob") {
        // An app's own scheme (weixin:, taobao:) would only ask to start another program.
        send(QStringLiteral("Page.stopLoading"));
        return;
    }
    // Moves within the document are told as address changes; other schemes never load a page.
    if (m_step != Step::Idle || type.contains(QStringLiteral("SameDocument"), Qt::CaseInsensitive) ||
        !isWebAddress(url)) {
        return;
    }
    // A load of the page's own, or of the user's in the wall window.
    closeReportedLoad();
    m_loadLoader = params.value(QStringLiteral("loaderId")).toString();
    m_loadError.clear();
    m_stopAsked = false;
    reportStart(0, url);
}

void ChromiumPage::handleStoppedLoading()
{
    m_stoppedSinceCommit = true;
    switch (m_step) {
    case Step::Leaving:
        if (!m_blankLoader.isEmpty() && m_committedLoader == m_blankLoader) {
            handleBlankReached();
        }
        return;
    case Step::Opening:
        return;
    case Step::Carrying:
        if (!m_committedLoader.isEmpty()) {
            m_step = Step::Idle;
            releaseHeldReads();
        }
        return;
    case Step::Loading:
    case Step::Idle:
        if (!m_reportedOpen) {
            return;
        }
        if (m_committedLoader == m_loadLoader) {
            m_step = Step::Idle;
            reportEnd(endOf(m_reportedNavigation, m_loadLoader));
        } else if (m_stopAsked || (m_step == Step::Idle && m_loadingSinceStart)) {
            // Stopped before it committed, or a load of the page's own that never became a page.
            m_step = Step::Idle;
            reportEnd(LoadEnd{m_reportedNavigation, m_reportedUrl, LoadEnd::Outcome::Stopped});
        }
        return;
    }
}

LoadEnd ChromiumPage::endOf(quint64 navigation, const QString &loaderId) const
{
    const Loader loader = m_loaders.value(loaderId);
    LoadEnd end{navigation, m_committedUrl.isEmpty() ? m_reportedUrl : m_committedUrl};
    if (m_loadError == AbortedError || loader.canceled || (m_stopAsked && m_loadError.isEmpty())) {
        end.outcome = LoadEnd::Outcome::Stopped;
    } else if (loader.httpStatus >= 400 && (m_loadError.isEmpty() || m_loadError == HttpStatusError)) {
        end.outcome = LoadEnd::Outcome::HttpError;
        end.httpStatus = loader.httpStatus;
    } else if (!m_loadError.isEmpty() || loader.failed || m_committedError) {
        end.outcome = LoadEnd::Outcome::NoAnswer;
    }
    return end;
}

void ChromiumPage::handleDialog(const QJsonObject &params)
{
    const QString type = params.value(QStringLiteral("type")).toString();
    const bool leaving = type == u"beforeunload";
    if (m_shown && !m_programLeaving && !leaving) {
        // The user sees the page in the browser's own window, and answers there.
        return;
    }
    // Unanswered, a page waits on its dialog forever. Nobody sees this page: alerts are taken as
    // read, questions answered no. A page is left without a question when the program leaves it,
    // and when the user's work in the window leads on (a login page's next step, his close).
    const bool accept = type == u"alert" || (leaving && (m_programLeaving || m_shown));
    send(QStringLiteral("Page.handleJavaScriptDialog"), {{QStringLiteral("accept"), accept}});
}

void ChromiumPage::handleBinding(const QJsonObject &params)
{
    // The watch script also runs in frames of the same process: only the main frame's world counts.
    if (params.value(QStringLiteral("name")).toString() != BindingName || m_worldId == 0 ||
        params.value(QStringLiteral("executionContextId")).toInt() != m_worldId || m_step == Step::Leaving) {
        return;
    }
    const std::optional<PageScripts::Report> report =
        PageScripts::reportOf(params.value(QStringLiteral("payload")).toString());
    if (!report) {
        return;
    }
    const QString document = report->document;
    switch (report->kind) {
    case PageScripts::Report::Kind::Created:
        enterDocument(document);
        post([document](PageEvents *events) { events->documentCreated(document); });
        // The carried page is there again, told first as the new document it is.
        releaseHeldReads();
        break;
    case PageScripts::Report::Kind::Ready:
        enterDocument(document);
        m_documentParsed = true;
        post([document](PageEvents *events) { events->documentReady(document); });
        break;
    case PageScripts::Report::Kind::LinksChanged:
        post([document](PageEvents *events) { events->linksChanged(document); });
        break;
    }
}

void ChromiumPage::reportStart(quint64 navigation, const QUrl &url)
{
    // The load brings a document of its own; until it is created, none is parsed.
    enterDocument(QString());
    m_committedUrl = QUrl();
    m_reportedOpen = true;
    m_loadingSinceStart = false;
    m_reportedNavigation = navigation;
    m_reportedUrl = url;
    post([start = LoadStart{navigation, url}](PageEvents *events) { events->loadStarted(start); });
}

void ChromiumPage::reportEnd(const LoadEnd &end)
{
    m_reportedOpen = false;
    post([end](PageEvents *events) { events->loadEnded(end); });
}

void ChromiumPage::closeReportedLoad()
{
    if (m_reportedOpen) {
        reportEnd(LoadEnd{m_reportedNavigation, m_committedUrl.isEmpty() ? m_reportedUrl : m_committedUrl,
                          LoadEnd::Outcome::Stopped});
    }
}

void ChromiumPage::enterDocument(const QString &document)
{
    if (document == m_document && !document.isEmpty()) {
        return;
    }
    m_document = document;
    m_documentParsed = false;
    m_documentAnswered = false;
}

void ChromiumPage::readLinks(quint64 readId)
{
    m_openReads.insert(readId);
    if (m_carrying) {
        m_heldReads.insert(readId);
        return;
    }
    if (!m_documentAnswered) {
        // Some documents never answer (a renderer stuck in a script): nothing to read. One that
        // answered before is only slow, and awaited.
        QTimer::singleShot(ReadLimitMs, this, [this, readId] { answerRead(readId, std::nullopt); });
    }
    readLinksOnce(readId, true);
}

void ChromiumPage::readLinksOnce(quint64 readId, bool retry)
{
    if (m_carrying) {
        m_heldReads.insert(readId);
        return;
    }
    if (!m_ready) {
        // No browser to ask: nothing to read.
        answerRead(readId, std::nullopt);
        return;
    }
    if (m_worldId != 0 || m_session.isEmpty()) {
        evaluate(readId, retry);
        return;
    }
    // No document of ours told of its world (a page our script never ran in): make one to read in.
    send(QStringLiteral("Page.createIsolatedWorld"),
         {{QStringLiteral("frameId"), m_target}, {QStringLiteral("worldName"), WorldName}},
         [this, readId, retry](const CdpReply &reply) {
             if (!reply.isResult()) {
                 answerRead(readId, std::nullopt);
                 return;
             }
             if (m_worldId == 0) {
                 m_worldId = reply.result.value(QStringLiteral("executionContextId")).toInt();
             }
             evaluate(readId, retry);
         });
}

void ChromiumPage::evaluate(quint64 readId, bool retry)
{
    QJsonObject params{{QStringLiteral("expression"), m_read.script()}, {QStringLiteral("returnByValue"), true}};
    // Context ids repeat across renderer processes; the unique id does not.
    if (!m_worldUniqueId.isEmpty()) {
        params.insert(QStringLiteral("uniqueContextId"), m_worldUniqueId);
    } else {
        params.insert(QStringLiteral("contextId"), m_worldId);
    }
    send(QStringLiteral("Runtime.evaluate"), params, [this, readId, retry](const CdpReply &reply) {
        const QJsonValue value = reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
        if (reply.outcome == CdpReply::Outcome::Gone && m_carrying) {
            // Asked of the browser that went: the page's document in the next one answers.
            m_heldReads.insert(readId);
            return;
        }
        if (!reply.isResult() || reply.result.contains(QStringLiteral("exceptionDetails")) || !value.isString()) {
            // The document went while it was read.
            answerRead(readId, std::nullopt);
            return;
        }
        if (!m_read.apply(value.toString())) {
            // What is held no longer matches what the page remembers: take the whole document.
            if (retry) {
                readLinksOnce(readId, false);
            } else {
                answerRead(readId, std::nullopt);
            }
            return;
        }
        std::optional<LinkSnapshot> snapshot = m_read.links();
        if (m_read.isErrorPage()) {
            if (!m_errorPageTold) {
                m_errorPageTold = true;
                const QUrl url = m_committedUrl.isEmpty() ? m_reportedUrl : m_committedUrl;
                post([url](PageEvents *events) { events->errorPageShown(url); });
            }
            snapshot.reset();
        } else if (!snapshot->document.isEmpty()) {
            enterDocument(snapshot->document);
            m_documentAnswered = true;
        }
        answerRead(readId, snapshot);
    });
}

void ChromiumPage::answerRead(quint64 readId, const std::optional<LinkSnapshot> &snapshot)
{
    if (m_openReads.remove(readId)) {
        post([readId, snapshot](PageEvents *events) { events->linksRead(readId, snapshot); });
    }
}

void ChromiumPage::releaseHeldReads()
{
    m_carrying = false;
    m_carryLimit.stop();
    const QSet<quint64> held = std::exchange(m_heldReads, {});
    for (const quint64 readId : held) {
        if (m_openReads.contains(readId)) {
            m_openReads.remove(readId);
            readLinks(readId);
        }
    }
}

void ChromiumPage::setPageShown(bool shown)
{
    m_shown = shown;
}

void ChromiumPage::handleGone(bool reported)
{
    m_step = Step::Idle;
    m_ready = false;
    m_session.clear();
    m_leaveLimit.stop();
    m_worldId = 0;
    m_worldUniqueId.clear();
    m_committedLoader.clear();
    m_read.clear();
    enterDocument(QString());
    closeReportedLoad();
    if (m_carrying && !reported) {
        // Planned: every read waits for the page in the next browser.
        m_heldReads.unite(m_openReads);
    } else {
        m_carrying = false;
        m_carryLimit.stop();
        m_heldReads.clear();
        const QSet<quint64> reads = std::exchange(m_openReads, {});
        for (const quint64 readId : reads) {
            post([readId](PageEvents *events) { events->linksRead(readId, std::nullopt); });
        }
    }
    if (reported) {
        // For the search the page's process is gone with the browser.
        post([](PageEvents *events) { events->rendererGone(); });
    }
}
