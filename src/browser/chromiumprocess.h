#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class CdpPipe;
class QProcess;
class QTemporaryDir;

// The one place that names the browser Korvela drives and how: Debian's chromium, started with a
// throwaway profile of its own and spoken to over a DevTools pipe. The profile lives as long as
// this object, across starts (the same profile can be started headless, then visible, then
// headless again); it is removed when this object goes.
class ChromiumProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChromiumProcess)

public:
    static constexpr int MinimumMajorVersion = 120;

    enum class Mode {
        // For the search: no window.
        Headless,
        // A window of the browser's own, for the seller.
        Visible
    };
    enum class State {
        Idle,
        Starting,
        Running,
        // Not started, or refused: problem() says why.
        Failed,
        // Ran, and went away (closed, killed or crashed).
        Gone
    };
    enum class Problem { None, Missing, TooOld, NotStarted };
    struct Options
    {
        Mode mode = Mode::Headless;
        QSize windowSize{1000, 720};
        // The screen the page reports, as the main window's screen is.
        QSize screenSize{1920, 1080};
        // A BCP 47 tag ("zh-CN"); empty: the system's.
        QString language;
    };

    explicit ChromiumProcess(QObject *parent = nullptr);
    // Kills a browser still running, then removes the profile.
    ~ChromiumProcess() override;

    // The installed browser: /usr/bin/chromium, else chromium on PATH; empty when there is none.
    static QString findProgram();
    // The system's language as a BCP 47 tag, "en-US" where the locale names none.
    static QString systemLanguage();

    // Tests only: where the browsers started from now on send the names the tests use
    // (--host-resolver-rules); nothing else resolves differently.
    static void setHostRules(const QString &rules);

    // Another program than findProgram()'s (tests).
    void setProgram(const QString &program) { m_program = program; }
    QString program() const { return m_program; }

    // ready() or failed() follows, from the event loop. Only while no browser runs.
    void start(const Options &options);
    void start();
    // Ends the browser (Browser.close, then signals); gone() follows.
    void close();

    State state() const { return m_state; }
    Problem problem() const { return m_problem; }
    // The problem in one line: for the status bar, and for the terminal.
    QString problemText() const;
    QString problemLogText() const;

    // The pipe of the browser running or last run; null before the first start.
    CdpPipe *pipe() const { return m_pipe; }
    qint64 processId() const;
    QString profilePath() const;
    // As Browser.getVersion names them.
    QString product() const { return m_product; }
    int majorVersion() const { return m_major; }
    // What the pages are told; without the headless mode's mark.
    QString userAgent() const;
    QStringList arguments() const { return m_arguments; }

signals:
    void ready();
    void failed();
    void gone();

private:
    void probeVersion();
    void launch();
    void handleVersion(int major, const QString &product);
    void fail(Problem problem, const QString &detail = {});
    bool makeProfile();
    QStringList argumentsFor(const Options &options) const;

    QString m_program;
    Options m_options;
    State m_state = State::Idle;
    Problem m_problem = Problem::None;
    QString m_problemDetail;
    std::unique_ptr<QTemporaryDir> m_profile;
    CdpPipe *m_pipe = nullptr;
    QProcess *m_versionProbe = nullptr;
    QString m_product;
    int m_major = 0;
    QStringList m_arguments;
};
