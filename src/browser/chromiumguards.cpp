/*
 * Sets the browser-wide refusals once through install(), then answers the events that those rules
 * bring. Popups are the part with state: a target with an opener is noted in m_popups, by its
 * creation or its attachment, whichever is told first. From then on its paused document requests
 * are failed, and on attachment it is released, closed and told through windowRefused(). Requests
 * of frames not noted there are let go on. The owner of the channel must hand on the browser's
 * events, as a paused request waits until it is answered here.
 */
#include "chromiumguards.h"

#include <QJsonArray>
#include <QLoggingCategory>

// The threshold is warnings, so the refusals that send() logs as debug messages show only when the
// category is turned up.
Q_LOGGING_CATEGORY(lcGuards, "korvela.browser.guards", QtWarningMsg)

namespace {
// Every permission a page may ask for; a name this browser does not know is refused by it, and
// skipped.
const char *const Permissions[] = {
    "geolocation",
    "notifications",
    "midi",
    "midi-sysex",
    "camera",
    "microphone",
    "background-sync",
    "sensors",
    "clipboard-read",
    "clipboard-write",
    "payment-handler",
    "persistent-storage",
    "idle-detection",
    "window-management",
    "local-fonts",
    "display-capture",
    "nfc",
    "screen-wake-lock",
    "storage-access",
    "keyboard-lock",
    "pointer-lock",
    "background-fetch",
    "speaker-selection",
    "captured-surface-control",
    "web-app-installation",
    "local-network-access",
};
} // namespace

ChromiumGuards::ChromiumGuards(CdpChannel &channel, QObject *parent) : QObject(parent), m_channel(channel) {}

void ChromiumGuards::send(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    // A refusal is logged and nothing more, so one command the browser does not take leaves the
    // others in force.
    m_channel.send(
        method, params, sessionId,
        [method](const CdpReply &reply) {
            if (!reply.isResult()) {
                qCDebug(lcGuards) << method << "refused:" << reply.errorMessage;
            }
        },
        CdpChannel::CommandTimeoutMs);
}

void ChromiumGuards::install()
{
    send(QStringLiteral("Browser.setDownloadBehavior"),
         {{QStringLiteral("behavior"), QStringLiteral("deny")}, {QStringLiteral("eventsEnabled"), true}});
    // One command for each name, so that a name the browser refuses costs only itself. With no
    // origin given, the denial holds for all origins.
    for (const char *name : Permissions) {
        send(QStringLiteral("Browser.setPermission"),
             {{QStringLiteral("permission"), QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}}},
              {QStringLiteral("setting"), QStringLiteral("denied")}});
    }
    // Browser-wide, so that a popup's first request is seen before it can leave: on the popup's own
    // session it is not always in time.
    send(QStringLiteral("Fetch.enable"),
         {{QStringLiteral("patterns"),
           QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")},
                                  {QStringLiteral("resourceType"), QStringLiteral("Document")}}}},
          {QStringLiteral("handleAuthRequests"), true}});
    // Makes the browser attach to new targets by itself and hold each one until it is told to run,
    // which handleAttached() does. With flatten, a target's messages travel over this same
    // channel, marked with its session id. It is sent after the other rules, and its reply is what
    // brings ready().
    m_channel.send(
        QStringLiteral("Target.setAutoAttach"),
        {{QStringLiteral("autoAttach"), true},
         {QStringLiteral("waitForDebuggerOnStart"), true},
         {QStringLiteral("flatten"), true}},
        QString(),
        [this](const CdpReply &reply) {
            if (!reply.isResult()) {
                qCWarning(lcGuards) << "new windows cannot be watched:" << reply.errorMessage;
            }
            m_ready = true;
            emit ready();
        },
        CdpChannel::CommandTimeoutMs);
}

void ChromiumGuards::handleEvent(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    if (method == u"Target.targetCreated") {
        const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
        // Having an opener is what marks a popup; a page without one is not noted and keeps its
        // requests.
        if (!info.value(QStringLiteral("openerId")).toString().isEmpty() &&
            info.value(QStringLiteral("type")).toString() == u"page") {
            m_popups.insert(info.value(QStringLiteral("targetId")).toString(),
                            QUrl(info.value(QStringLiteral("url")).toString()));
        }
    } else if (method == u"Target.attachedToTarget") {
        // Attachment does not rely on the creation event having come: handleAttached() notes the
        // popup itself if need be.
        handleAttached(params);
    } else if (method == u"Fetch.requestPaused" && sessionId.isEmpty()) {
        // Fetch was enabled on the browser's own session, so the events to answer here carry no
        // session id; those of a page's session are left alone.
        handleRequestPaused(params);
    } else if (method == u"Fetch.authRequired" && sessionId.isEmpty()) {
        // The request stays paused until its challenge is answered. Cancelling gives no
        // credentials and lets the server's own refusal come through as the response.
        send(QStringLiteral("Fetch.continueWithAuth"),
             {{QStringLiteral("requestId"), params.value(QStringLiteral("requestId"))},
              {QStringLiteral("authChallengeResponse"),
               QJsonObject{{QStringLiteral("response"), QStringLiteral("CancelAuth")}}}});
    }
}

void ChromiumGuards::handleAttached(const QJsonObject &params)
{
    const QString session = params.value(QStringLiteral("sessionId")).toString();
    const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
    const QString target = info.value(QStringLiteral("targetId")).toString();
    const bool popup = m_popups.contains(target) || (!info.value(QStringLiteral("openerId")).toString().isEmpty() &&
                                                     info.value(QStringLiteral("type")).toString() == u"page");
    // Noted only if absent, so that an address already learnt from a paused request is not
    // overwritten by the one told at attachment, which may still be blank.
    if (popup && !m_popups.contains(target)) {
        m_popups.insert(target, QUrl(info.value(QStringLiteral("url")).toString()));
    }
    // A target held waiting blocks the page that opened it (they share a renderer): release it
    // at once, its request failed already or about to be.
    if (params.value(QStringLiteral("waitingForDebugger")).toBool()) {
        // Goes to the target's own session, and for targets other than popups too, since automatic
        // attachment holds those as well.
        send(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, session);
    }
    // A target attached more than once is closed and told once; a later attachment is only
    // released. Its entry in m_popups stays, so a request that pauses after the close was asked
    // for is still failed.
    if (popup && !m_closed.contains(target)) {
        m_closed.insert(target);
        send(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), target}});
        // Carries the last address known at this moment, which is empty if the browser has told
        // none.
        emit windowRefused(m_popups.value(target));
    }
}

void ChromiumGuards::handleRequestPaused(const QJsonObject &params)
{
    const QJsonValue requestId = params.value(QStringLiteral("requestId"));
    const QString frame = params.value(QStringLiteral("frameId")).toString();
    // A popup's main frame has the same id as its target, so the frame id of the request finds the
    // popup directly.
    if (m_popups.contains(frame)) {
        const QUrl url(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString());
        if (!url.isEmpty()) {
            m_popups[frame] = url;
        }
        send(QStringLiteral("Fetch.failRequest"), {{QStringLiteral("requestId"), requestId},
                                                   {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}});
        return;
    }
    // The pattern in install() pauses document requests of the search's own page too; without this
    // answer its loads would never go on.
    send(QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), requestId}});
}
