#include "chromiumprocess.h"

#include "cdppipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcChromium, "korvela.chromium", QtWarningMsg)

namespace {
// Debian's launcher script; it execs the browser, so its process id is the browser's.
// A Windows build would name the installed Edge or Chrome here instead and pass the pipe as
// handles (--remote-debugging-io-pipes=<read>,<write>) rather than as fds 3 and 4.
const char *const InstalledProgram = "/usr/bin/chromium";
const char *const ProgramName = "chromium";
// Generous: a first start on a busy two-core machine.
constexpr int StartTimeoutMs = 60000;

// Each program's major version, asked once per run of Korvela (chromium --version).
QHash<QString, int> &knownMajors()
{
    static QHash<QString, int> majors;
    return majors;
}

int majorOf(const QString &text)
{
    static const QRegularExpression version(QStringLiteral("\\b(\\d+)\\.\\d+\\.\\d+\\.\\d+\\b"));
    const QRegularExpressionMatch match = version.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The accepted languages: the tag, then its language alone ("zh-CN,zh").
QString acceptLanguages(const QString &language)
{
    const QString primary = language.section(u'-', 0, 0);
    return primary == language ? language : language + u',' + primary;
}

QString &hostRules()
{
    static QString rules;
    return rules;
}

bool sandboxOff()
{
    // For test machines that run as root, where chromium's sandbox cannot start; never otherwise.
    return qEnvironmentVariable("KORVELA_NO_SANDBOX") == QLatin1String("1") && geteuid() == 0;
}

bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
           file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) >= 0 && file.flush();
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
} // namespace

ChromiumProcess::ChromiumProcess(QObject *parent) : QObject(parent), m_program(findProgram()) {}

ChromiumProcess::~ChromiumProcess()
{
    // The browsers go before their profile: an earlier one may still be on its way out.
    delete m_versionProbe;
    qDeleteAll(findChildren<CdpPipe *>(Qt::FindDirectChildrenOnly));
    m_pipe = nullptr;
}

QString ChromiumProcess::findProgram()
{
    const QFileInfo installed(QString::fromLatin1(InstalledProgram));
    if (installed.isFile() && installed.isExecutable()) {
        return installed.filePath();
    }
    return QStandardPaths::findExecutable(QString::fromLatin1(ProgramName));
}

QString ChromiumProcess::systemLanguage()
{
    const QString name = QLocale::system().name();
    if (name == QLatin1String("C") || name.isEmpty()) {
        return QStringLiteral("en-US");
    }
    return QString(name).replace(u'_', u'-');
}

QString ChromiumProcess::problemText() const
{
    switch (m_problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("未找到 Chromium 浏览器，请安装 chromium 软件包");
    case Problem::TooOld:
        return QStringLiteral("Chromium 浏览器版本过旧（%1），请升级到 %2 或更新的版本")
            .arg(m_major)
            .arg(MinimumMajorVersion);
    case Problem::NotStarted:
        return QStringLiteral("Chromium 浏览器无法启动");
    }
    return {};
}

QString ChromiumProcess::problemLogText() const
{
    switch (m_problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("chromium not found (looked for %1 and %2 on PATH): install the chromium package")
            .arg(QString::fromLatin1(InstalledProgram), QString::fromLatin1(ProgramName));
    case Problem::TooOld:
        return QStringLiteral("chromium %1 is too old: Korvela needs version %2 or later")
            .arg(m_major)
            .arg(MinimumMajorVersion);
    case Problem::NotStarted:
        return QStringLiteral("chromium (%1) could not be started: %2").arg(m_program, m_problemDetail);
    }
    return {};
}

qint64 ChromiumProcess::processId() const
{
    return m_pipe ? m_pipe->processId() : 0;
}

QString ChromiumProcess::profilePath() const
{
    return m_profile ? m_profile->path() : QString();
}

QString ChromiumProcess::userAgent() const
{
    return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/%1.0.0.0 "
                          "Safari/537.36")
        .arg(m_major);
}

void ChromiumProcess::start()
{
    start(Options());
}

void ChromiumProcess::start(const Options &options)
{
    Q_ASSERT(m_state != State::Starting && m_state != State::Running);
    m_options = options;
    if (m_options.language.isEmpty()) {
        m_options.language = systemLanguage();
    }
    m_state = State::Starting;
    m_problem = Problem::None;
    m_problemDetail.clear();
    const QFileInfo program(m_program);
    if (m_program.isEmpty() || !program.isFile() || !program.isExecutable()) {
        fail(Problem::Missing);
    } else if (knownMajors().contains(m_program)) {
        m_major = knownMajors().value(m_program);
        launch();
    } else {
        probeVersion();
    }
}

// The user agent must be on the command line to reach every page and worker alike, and it carries
// the major version: that is asked of the program once, before its first start.
void ChromiumProcess::probeVersion()
{
    m_versionProbe = new QProcess(this);
    m_versionProbe->setProgram(m_program);
    m_versionProbe->setArguments({QStringLiteral("--version")});
    m_versionProbe->setStandardInputFile(QProcess::nullDevice());
    m_versionProbe->setStandardErrorFile(QProcess::nullDevice());
    QProcess *probe = m_versionProbe;
    connect(probe, &QProcess::errorOccurred, this, [this, probe](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_versionProbe = nullptr;
            probe->deleteLater();
            fail(Problem::Missing);
        }
    });
    connect(probe, &QProcess::finished, this, [this, probe] {
        m_versionProbe = nullptr;
        probe->deleteLater();
        const QString output = QString::fromLocal8Bit(probe->readAllStandardOutput()).trimmed();
        const int major = majorOf(output);
        if (major == 0) {
            fail(Problem::NotStarted, QStringLiteral("no version in its answer to --version: ") + output);
            return;
        }
        m_major = major;
        if (major < MinimumMajorVersion) {
            fail(Problem::TooOld);
            return;
        }
        knownMajors().insert(m_program, major);
        launch();
    });
    m_versionProbe->start();
}

void ChromiumProcess::launch()
{
    if (!makeProfile()) {
        fail(Problem::NotStarted, QStringLiteral("no profile folder could be made"));
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Else chromium writes crash reports and dconf settings under HOME.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(profilePath()).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(profilePath()).filePath(QStringLiteral("cache")));
    m_arguments = argumentsFor(m_options);

    if (m_pipe) {
        // Started again from a slot of the last one's gone(), perhaps: that one goes later.
        disconnect(m_pipe, nullptr, this, nullptr);
        m_pipe->deleteLater();
    }
    m_pipe = new CdpPipe(this);
    CdpPipe *pipe = m_pipe;
    connect(pipe, &CdpPipe::gone, this, [this] {
        // Before it ran, the version's answer (gone as well) tells the failure.
        if (m_state == State::Running) {
            m_state = State::Gone;
            emit gone();
        }
    });
    if (!pipe->start(m_program, m_arguments, environment)) {
        fail(Problem::NotStarted, pipe->errorString());
        return;
    }
    pipe->send(
        QStringLiteral("Browser.getVersion"), {}, {},
        [this, pipe](const CdpReply &reply) {
            if (reply.isResult()) {
                const QString product = reply.result.value(QStringLiteral("product")).toString();
                handleVersion(majorOf(product), product);
            } else {
                fail(Problem::NotStarted, reply.outcome == CdpReply::Outcome::Timeout
                                              ? QStringLiteral("no answer to Browser.getVersion")
                                          : pipe->errorString().isEmpty() ? QStringLiteral("it exited at once")
                                                                          : pipe->errorString());
                pipe->close();
            }
        },
        StartTimeoutMs);
}

void ChromiumProcess::handleVersion(int major, const QString &product)
{
    m_product = product;
    if (major > 0) {
        m_major = major;
    }
    if (major < MinimumMajorVersion) {
        fail(Problem::TooOld);
        m_pipe->close();
        return;
    }
    qCDebug(lcChromium, "%s running, pid %lld", qPrintable(product), static_cast<long long>(processId()));
    m_state = State::Running;
    emit ready();
}

void ChromiumProcess::close()
{
    if (m_versionProbe) {
        delete m_versionProbe;
        m_versionProbe = nullptr;
        fail(Problem::NotStarted, QStringLiteral("closed while starting"));
    }
    if (m_pipe) {
        m_pipe->close();
    }
}

void ChromiumProcess::fail(Problem problem, const QString &detail)
{
    m_state = State::Failed;
    m_problem = problem;
    m_problemDetail = detail;
    qCWarning(lcChromium, "%s", qPrintable(problemLogText()));
    // Never from inside start(): its caller connects and returns first.
    QTimer::singleShot(0, this, [this] {
        if (m_state == State::Failed) {
            emit failed();
        }
    });
}

bool ChromiumProcess::makeProfile()
{
    if (m_profile) {
        return true;
    }
    // Memory-backed and private to the user where the session has one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeDir(runtime);
    const QString base =
        !runtime.isEmpty() && runtimeDir.isDir() && runtimeDir.isWritable() ? runtime : QDir::tempPath();
    auto profile = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("korvela-chromium-XXXXXX")));
    if (!profile->isValid()) {
        qCWarning(lcChromium, "no profile folder under %s: %s", qPrintable(base), qPrintable(profile->errorString()));
        return false;
    }
    const QDir root(profile->path());
    const QString defaultProfile = root.filePath(QStringLiteral("browser/Default"));
    // The password manager off: the seller types the marketplace's password into this browser.
    const QJsonObject preferences{
        {QStringLiteral("credentials_enable_service"), false},
        {QStringLiteral("profile"), QJsonObject{{QStringLiteral("password_manager_enabled"), false}}},
        {QStringLiteral("intl"),
         QJsonObject{{QStringLiteral("accept_languages"), acceptLanguages(m_options.language)}}},
    };
    const bool made = QFile::setPermissions(root.path(), OwnerOnly) && root.mkpath(QStringLiteral("config")) &&
                      root.mkpath(QStringLiteral("cache")) && root.mkpath(defaultProfile) &&
                      QFile::setPermissions(root.filePath(QStringLiteral("browser")), OwnerOnly) &&
                      QFile::setPermissions(defaultProfile, OwnerOnly) &&
                      writeJson(QDir(defaultProfile).filePath(QStringLiteral("Preferences")), preferences);
    if (!made) {
        qCWarning(lcChromium, "the profile folder %s could not be prepared", qPrintable(root.path()));
        return false;
    }
    m_profile = std::move(profile);
    return true;
}

void ChromiumProcess::setHostRules(const QString &rules)
{
    hostRules() = rules;
}

QStringList ChromiumProcess::argumentsFor(const Options &options) const
{
    QStringList arguments{
        QStringLiteral("--user-data-dir=") + QDir(profilePath()).filePath(QStringLiteral("browser")),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        // Its own error page would reload itself after a second, as a load of its own.
        QStringLiteral("--disable-auto-reload"),
        // Both, or navigator.webdriver is true and a window shows a bar about the flags.
        QStringLiteral("--disable-blink-features=AutomationControlled"),
        QStringLiteral("--test-type"),
        QStringLiteral("--window-size=%1,%2").arg(options.windowSize.width()).arg(options.windowSize.height()),
        QStringLiteral("--screen-info={%1x%2}").arg(options.screenSize.width()).arg(options.screenSize.height()),
        QStringLiteral("--lang=") + options.language,
    };
    if (options.mode == Mode::Headless) {
        // The headless mode names itself HeadlessChrome to pages; a window names itself Chrome already.
        arguments << QStringLiteral("--headless") << QStringLiteral("--user-agent=") + userAgent();
        // The address bar's drop-down is a web page in a renderer of its own (about 45 MiB), made
        // at the start even where no window can show it. A window keeps it: the seller types there.
        // The page the search leaves would be kept in the back-forward cache with its images still
        // loading; the search never goes back, so a page left is gone, and its requests with it.
        // Chromium reads only the last --disable-features: further features go into this one.
        arguments << QStringLiteral("--disable-features=WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup,"
                                    "BackForwardCache");
    } else {
        arguments << QStringLiteral("--class=Korvela");
    }
    if (!hostRules().isEmpty()) {
        arguments << QStringLiteral("--host-resolver-rules=") + hostRules();
    }
    if (sandboxOff()) {
        arguments << QStringLiteral("--no-sandbox");
    }
    arguments << QStringLiteral("about:blank");
    return arguments;
}
