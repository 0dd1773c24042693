/*
 * Runs a browser as a child process, or takes over two ready descriptors, and exchanges JSON
 * messages with it through non-blocking pipes. send() numbers a command, keeps its callback in
 * m_pending and queues the bytes for flush(); drain() reads the other pipe, and dispatch() matches
 * replies by id or emits events. A failed write goes to breakDown(), a read that ends or fails
 * straight to finishGone(), which closes the descriptors, answers what is left and emits gone().
 * The loops that run callbacks watch a QPointer, since a callback may delete the object. Exactly
 * one start() or open() has to come before the first send().
 */
#include "cdppipe.h"

#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

Q_LOGGING_CATEGORY(lcPipe, "korvela.chromium.pipe", QtWarningMsg)

namespace {
// Where the browser expects its ends of the pipe.
constexpr int BrowserCommandFd = 3;
// Must stay the higher of the two numbers: start() takes it plus one as the lowest descriptor for
// its temporary copies.
constexpr int BrowserReplyFd = 4;
// Reads taken per wake-up before the event loop gets its turn again.
constexpr int ReadsPerWake = 64;
// The destructor's bound on waiting for a killed browser to be reaped.
constexpr int ReapMs = 1000;

CdpReply goneReply()
{
    return CdpReply{};
}

// Takes its text from errno, so it belongs directly after the call that failed.
QString systemError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// drain() and flush() loop until EAGAIN and would hang the event loop on a blocking descriptor.
// Close-on-exec is set here too because ends given to open() may lack it.
void setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// A browser gone while a command is written must fail the write, not end the program, whatever
// the program does with SIGPIPE elsewhere: the signal the write raises is held and taken back.
ssize_t writeWithoutSignal(int fd, const char *data, size_t size)
{
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE pending from before the write is someone else's and must not be consumed below.
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    const ssize_t written = ::write(fd, data, size);
    // Saved because the signal calls below may change errno, and flush() chooses its next step by
    // it.
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        // A zero timeout makes this a poll: it takes the signal if it is there and never waits.
        const timespec now{0, 0};
        sigtimedwait(&brokenPipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}
} // namespace

CdpPipe::CdpPipe(QObject *parent) : QObject(parent), m_expiryTimer(new QTimer(this)), m_closeTimer(new QTimer(this))
{
    m_expiryTimer->setSingleShot(true);
    connect(m_expiryTimer, &QTimer::timeout, this, &CdpPipe::expire);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &CdpPipe::closeStep);
}

CdpPipe::~CdpPipe()
{
    // Dropped before anything else, so that no callback can run against an object being destroyed.
    m_pending.clear();
    closeFds();
    if (m_process) {
        // Otherwise the wait below would run the finished handler, which emits signals and drains
        // the pipe.
        disconnect(m_process, nullptr, this, nullptr);
        if (m_process->state() != QProcess::NotRunning) {
            // SIGKILL is not refused; the short wait only reaps it.
            m_process->kill();
            // Before the wait, while the unreaped browser still keeps its process id, and so the
            // group's number, from being reused.
            endHelpers();
            m_process->waitForFinished(ReapMs);
        }
    }
}

bool CdpPipe::start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    Q_ASSERT(!m_process && m_replyFd < 0 && !m_gone);
    int commands[2];
    int replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0) {
        m_errorString = systemError("pipe");
        return false;
    }
    if (pipe2(replies, O_CLOEXEC) != 0) {
        m_errorString = systemError("pipe");
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    // The browser gets the read end of commands and the write end of replies. The program's copies
    // are closed after the start: a write end left open here would keep the reply pipe from ever
    // reporting its end.
    const int childCommands = commands[0];
    const int childReplies = replies[1];
    watch(commands[1], replies[0]);

    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments + QStringList{QStringLiteral("--remote-debugging-pipe")});
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    if (lcPipe().isDebugEnabled()) {
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        m_process->setStandardErrorFile(QProcess::nullDevice());
    }
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: system calls only.
    m_process->setChildProcessModifier([childCommands, childReplies, parent] {
        // Above 4 first, so that placing one end cannot overwrite the other.
        const int commandEnd = fcntl(childCommands, F_DUPFD, BrowserReplyFd + 1);
        const int replyEnd = fcntl(childReplies, F_DUPFD, BrowserReplyFd + 1);
        // Were childCommands 4 and childReplies 3, a direct dup2 onto 3 would destroy the reply
        // end; the copies sit at 5 or above, out of the way. dup2 also leaves close-on-exec off,
        // so 3 and 4 survive the exec.
        if (commandEnd < 0 || replyEnd < 0 || dup2(commandEnd, BrowserCommandFd) < 0 ||
            dup2(replyEnd, BrowserReplyFd) < 0) {
            _exit(127);
        }
        ::close(commandEnd);
        ::close(replyEnd);
        // A group of its own, so that its helpers can be ended with it; and it dies with the
        // program, however the program ends.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the program died before prctl took effect, no death signal will come; a changed
        // parent id reveals that.
        if (getppid() != parent) {
            _exit(127);
        }
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
        // Nothing else of the program's reaches the browser (older kernels refuse; then only the
        // descriptors opened close-on-exec are kept from it).
        syscall(SYS_close_range, BrowserReplyFd + 1, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    });
    // Only a failed start is handled here; a crash also arrives through finished. breakDown()
    // defers the end, so gone() is not emitted from inside start().
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            breakDown(m_process->errorString());
        }
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        qCDebug(lcPipe, "browser exited (%s, %d)", status == QProcess::NormalExit ? "normally" : "crashed", code);
        m_closeTimer->stop();
        endHelpers();
        // Set before the signal, so that its slots can already ask hasExited() and crashed().
        m_exited = true;
        m_crashed = status != QProcess::NormalExit;
        emit exited();
        // Replies written just before the exit are still in the pipe.
        if (!m_gone && drain()) {
            finishGone();
        }
    });
    m_process->start();
    // The child makes itself a group leader, so its process id is the group's number too. After a
    // failed start it is 0, which endHelpers() ignores.
    m_processGroup = m_process->processId();
    ::close(childCommands);
    ::close(childReplies);
    return true;
}

void CdpPipe::open(int commandFd, int replyFd)
{
    Q_ASSERT(!m_process && m_replyFd < 0 && !m_gone);
    watch(commandFd, replyFd);
}

void CdpPipe::watch(int commandFd, int replyFd)
{
    m_commandFd = commandFd;
    m_replyFd = replyFd;
    setNonBlocking(commandFd);
    setNonBlocking(replyFd);
    m_readNotifier = new QSocketNotifier(replyFd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CdpPipe::handleReadable);
    m_writeNotifier = new QSocketNotifier(commandFd, QSocketNotifier::Write, this);
    // A pipe with room is always writable and would wake the event loop without pause; flush()
    // enables this only while bytes are left over.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CdpPipe::handleWritable);
}

qint64 CdpPipe::processId() const
{
    return m_process ? m_process->processId() : 0;
}

quint64 CdpPipe::send(const QString &method, const QJsonObject &params, const QString &sessionId, Reply done,
                      int timeoutMs)
{
    const quint64 id = ++m_lastId;
    if (m_gone) {
        // Answered from a later turn, so that a caller never sees its callback run inside send().
        QTimer::singleShot(0, this, [this, done = std::move(done)] { answer(done, goneReply()); });
        return id;
    }
    QJsonObject message{{QStringLiteral("id"), static_cast<qint64>(id)}, {QStringLiteral("method"), method}};
    if (!params.isEmpty()) {
        message.insert(QStringLiteral("params"), params);
    }
    if (!sessionId.isEmpty()) {
        message.insert(QStringLiteral("sessionId"), sessionId);
    }
    // Registered before the write: if flush() breaks the pipe, finishGone() still finds the
    // command and answers it. A timeout of -1 never expires.
    m_pending.emplace(id, Pending{std::move(done), QDeadlineTimer(timeoutMs)});
    scheduleExpiry();
    // On a broken pipe nothing is written; the command just waits for finishGone().
    if (!m_broken) {
        m_outgoing += CdpFrameReader::frame(message);
        flush();
    }
    return id;
}

void CdpPipe::close()
{
    // Also returns when finishGone() has already begun the steps for a lingering browser.
    if (m_closeSteps > 0) {
        return;
    }
    m_closeSteps = 1;
    if (!m_gone) {
        send(QStringLiteral("Browser.close"));
    }
    if (!m_gone || (m_process && m_process->state() != QProcess::NotRunning)) {
        m_closeTimer->start(CloseStepMs);
    }
}

// With CloseStepMs at 3000, a browser that ignores everything gets SIGTERM after 3 seconds and
// SIGKILL after 6. No timer follows SIGKILL; the finished handler takes over from there.
void CdpPipe::closeStep()
{
    const bool running = m_process && m_process->state() != QProcess::NotRunning;
    if (m_closeSteps == 1 && running) {
        qCDebug(lcPipe, "browser still running: SIGTERM");
        m_closeSteps = 2;
        m_process->terminate();
        m_closeTimer->start(CloseStepMs);
    } else if (m_closeSteps == 2 && running) {
        qCWarning(lcPipe, "browser still running after SIGTERM: SIGKILL");
        m_closeSteps = 3;
        m_process->kill();
    } else if (!running) {
        // A peer without a process of ours that keeps its end open: stop speaking to it.
        finishGone();
    }
}

void CdpPipe::handleReadable()
{
    drain();
}

bool CdpPipe::drain()
{
    if (m_replyFd < 0) {
        return true;
    }
    const QPointer<CdpPipe> self(this);
    char buffer[65536];
    // At most 64 reads of 65536 bytes, 4 MiB, per wake-up. What is left makes the notifier fire
    // again.
    for (int reads = 0; reads < ReadsPerWake; ++reads) {
        const ssize_t n = ::read(m_replyFd, buffer, sizeof buffer);
        if (n > 0) {
            const QList<QJsonObject> messages = m_reader.read(QByteArrayView(buffer, n));
            for (const QJsonObject &message : messages) {
                if (!dispatch(message) || !self) {
                    return false;
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        // Zero bytes is the ordinary end of the stream and leaves the error text alone; both cases
        // end the connection.
        if (n < 0) {
            m_errorString = systemError("reading from the browser");
        }
        m_reader.finish();
        finishGone();
        return false;
    }
    return true;
}

void CdpPipe::handleWritable()
{
    flush();
}

void CdpPipe::flush()
{
    qsizetype written = 0;
    while (written < m_outgoing.size()) {
        const ssize_t n =
            writeWithoutSignal(m_commandFd, m_outgoing.constData() + written, m_outgoing.size() - written);
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // breakDown() empties m_outgoing, so the trimming below must be skipped.
            breakDown(systemError("writing to the browser"));
            return;
        }
    }
    // Of 100 queued bytes with 60 accepted, the last 40 stay, and the notifier resumes the write
    // when there is room.
    m_outgoing.remove(0, written);
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

bool CdpPipe::dispatch(const QJsonObject &message)
{
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (!id.isUndefined()) {
        const auto it = m_pending.find(static_cast<quint64>(id.toInteger()));
        // Typically a reply that came after its command had timed out.
        if (it == m_pending.end()) {
            qCDebug(lcPipe, "ignored a reply to no pending command (id %lld)", static_cast<long long>(id.toInteger()));
            return true;
        }
        // Taken out of the map before it is called: the callback may send new commands or delete
        // this object, so no member is touched after answer().
        Reply done = std::move(it->second.done);
        m_pending.erase(it);
        CdpReply reply;
        const QJsonValue error = message.value(QStringLiteral("error"));
        if (error.isObject()) {
            reply.outcome = CdpReply::Outcome::Error;
            reply.errorCode = error[QStringLiteral("code")].toInt();
            reply.errorMessage = error[QStringLiteral("message")].toString();
        } else {
            reply.outcome = CdpReply::Outcome::Result;
            reply.result = message.value(QStringLiteral("result")).toObject();
        }
        answer(std::move(done), reply);
        return true;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (method.isEmpty()) {
        qCWarning(lcPipe, "dropped a message that is neither a reply nor an event");
        return true;
    }
    emit event(method, message.value(QStringLiteral("params")).toObject(),
               message.value(QStringLiteral("sessionId")).toString());
    return true;
}

void CdpPipe::answer(Reply done, const CdpReply &reply)
{
    if (done) {
        done(reply);
    }
}

void CdpPipe::expire()
{
    // Collected first and called afterwards, since a callback may call send() and change m_pending
    // during the walk. The timer is set again before the calls because the object may not outlive
    // them.
    std::vector<Reply> expired;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.deadline.hasExpired()) {
            expired.push_back(std::move(it->second.done));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    scheduleExpiry();
    const QPointer<CdpPipe> self(this);
    CdpReply timeout;
    timeout.outcome = CdpReply::Outcome::Timeout;
    for (Reply &done : expired) {
        answer(std::move(done), timeout);
        if (!self) {
            return;
        }
    }
}

// Arms the timer for the nearest deadline: with 200 and 5000 ms remaining it starts at 200.
// Answered commands do not reset it; it then fires with nothing expired and is armed anew.
// Negative remaining time means no deadline.
void CdpPipe::scheduleExpiry()
{
    qint64 next = -1;
    for (const auto &[id, pending] : m_pending) {
        const qint64 remaining = pending.deadline.remainingTime();
        if (remaining >= 0 && (next < 0 || remaining < next)) {
            next = remaining;
        }
    }
    if (next < 0) {
        m_expiryTimer->stop();
    } else {
        m_expiryTimer->start(static_cast<int>(std::min<qint64>(next, std::numeric_limits<int>::max())));
    }
}

void CdpPipe::breakDown(const QString &why)
{
    if (m_broken || m_gone) {
        return;
    }
    m_broken = true;
    m_errorString = why;
    qCDebug(lcPipe, "%s", qPrintable(why));
    m_outgoing.clear();
    if (m_writeNotifier) {
        m_writeNotifier->setEnabled(false);
    }
    // Deferred because flush() may have been called from send(), whose caller must not meet
    // callbacks or gone() there.
    QTimer::singleShot(0, this, &CdpPipe::finishGone);
}

void CdpPipe::finishGone()
{
    if (m_gone) {
        return;
    }
    // Set before the callbacks, so that a send() from one of them takes the gone path and does not
    // join m_pending.
    m_gone = true;
    closeFds();
    m_expiryTimer->stop();
    if (m_process && m_process->state() != QProcess::NotRunning && m_closeSteps == 0) {
        // It closed its end but lingers: it gets the close's grace, then SIGTERM.
        m_closeSteps = 1;
        m_closeTimer->start(CloseStepMs);
    }
    std::map<quint64, Pending> pending;
    // The callbacks run over a local map, in order of id, which stays valid even if this object is
    // deleted.
    pending.swap(m_pending);
    const QPointer<CdpPipe> self(this);
    for (auto &[id, command] : pending) {
        answer(std::move(command.done), goneReply());
        if (!self) {
            return;
        }
    }
    emit gone();
}

void CdpPipe::endHelpers()
{
    // Helpers of a browser that was killed outlive it for a moment, and would still write into
    // its profile. Only right at its end: later the group's number may be another's.
    if (m_processGroup > 0) {
        ::kill(-static_cast<pid_t>(m_processGroup), SIGKILL);
        // Cleared so that a later call cannot signal a group that has since taken the number.
        m_processGroup = 0;
    }
}

void CdpPipe::closeFds()
{
    // Notifiers go before the descriptors they watch, and through deleteLater, since this can run
    // inside a notifier's own activated signal.
    for (QSocketNotifier **notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    // The -1 lets a repeated call do nothing and makes drain() return at once.
    for (int *fd : {&m_commandFd, &m_replyFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}
