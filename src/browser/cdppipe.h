#pragma once

#include "cdpchannel.h"
#include "cdpframes.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QProcess;
class QSocketNotifier;
class QTimer;

// A browser driven over the DevTools protocol on a pair of pipes: the browser reads commands on
// its fd 3 and writes replies and events on its fd 4. Every command gets exactly one answer, from
// the event loop: its reply, its timeout, or "gone". gone() comes once, after every pending
// command was answered so. Nothing here waits: no nested event loops.
class CdpPipe final : public QObject, public CdpChannel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CdpPipe)

public:
    static constexpr int DefaultTimeoutMs = 30000;
    // Between Browser.close and SIGTERM, and between SIGTERM and SIGKILL.
    static constexpr int CloseStepMs = 3000;

    explicit CdpPipe(QObject *parent = nullptr);
    // Kills a browser still running and drops the answers not given yet uncalled.
    ~CdpPipe() override;

    // Starts program with --remote-debugging-pipe added to arguments; one start per pipe. False (and errorString())
    // when no pipe could be made; a program that cannot be run shows as gone().
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    // Speaks over ends made elsewhere (a peer already running, a test's fake browser), owning them.
    void open(int commandFd, int replyFd);

    quint64 send(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {}, Reply done = {},
                 int timeoutMs = DefaultTimeoutMs) override;
    // Browser.close, then SIGTERM, then SIGKILL, CloseStepMs apart, until the browser is gone.
    void close();

    bool isGone() const { return m_gone; }
    // The browser's process has ended (its end may be told before, at the pipe's end); crashed:
    // by a signal, not by its own exit.
    bool hasExited() const { return m_exited; }
    bool crashed() const { return m_crashed; }
    // The browser's process id, 0 when there is none.
    qint64 processId() const;
    QString errorString() const { return m_errorString; }

signals:
    void event(const QString &method, const QJsonObject &params, const QString &sessionId);
    void gone();
    // The browser's process ended; see crashed().
    void exited();

private:
    struct Pending
    {
        Reply done;
        QDeadlineTimer deadline;
    };

    void watch(int commandFd, int replyFd);
    void handleReadable();
    // Reads all the browser wrote so far; false when this object went away while dispatching.
    bool drain();
    void handleWritable();
    void flush();
    bool dispatch(const QJsonObject &message);
    void answer(Reply done, const CdpReply &reply);
    void expire();
    void scheduleExpiry();
    void closeStep();
    // The browser broke its end: finished from the event loop, as every answer is.
    void breakDown(const QString &why);
    void finishGone();
    void closeFds();
    void endHelpers();

    QProcess *m_process = nullptr;
    qint64 m_processGroup = 0;
    int m_commandFd = -1;
    int m_replyFd = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer *m_expiryTimer = nullptr;
    QTimer *m_closeTimer = nullptr;
    CdpFrameReader m_reader;
    QByteArray m_outgoing;
    std::map<quint64, Pending> m_pending;
    quint64 m_lastId = 0;
    int m_closeSteps = 0;
    bool m_broken = false;
    bool m_gone = false;
    bool m_exited = false;
    bool m_crashed = false;
    QString m_errorString;
};
