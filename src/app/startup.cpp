#include "startup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
bool runsAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// Qt's platforms that need a display server; offscreen, minimal and vnc need none.
bool needsDisplay(const QString &platform)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return platform.isEmpty() || platform.startsWith(u"xcb") || platform.startsWith(u"wayland");
#else
    Q_UNUSED(platform)
    return false;
#endif
}

QtMessageHandler earlierHandler = nullptr;

#ifdef Q_OS_UNIX
// The signal's handler may only write; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void handleTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
#endif

void displayMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(u"platform plugin")) {
        const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
        std::fprintf(stderr,
                     "Korvela: the display %s cannot be opened; start Korvela on your desktop, or under "
                     "a virtual display: xvfb-run -a korvela\n",
                     qPrintable(display));
        std::_Exit(1);
    }
    if (earlierHandler) {
        earlierHandler(type, context, message);
    } else {
        qt_message_output(type, context, message);
    }
}
// Qt's own texts (its dialogs, the fields' context menus, its failure texts) for locale, from Qt's
// translations folder; where none is there for it, English stays.
void installQtTranslations(const QLocale &locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers Qt's modules and loads their catalogues with it; "qtbase" alone where a system
    // ships only that one.
    for (const QString &name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.release());
            break;
        }
    }
}
} // namespace

QString startProblem(const QString &program)
{
    // The tests' own switch (as root in CI): the browser then runs without its sandbox, so there is
    // nothing to refuse.
    if (runsAsRoot() && qEnvironmentVariable("KORVELA_NO_SANDBOX") != QLatin1String("1")) {
        return QStringLiteral("Korvela does not run as root: the sandbox that keeps web pages away from your "
                              "files does not start as root. Start it as your own user: %1")
            .arg(program);
    }
    if (needsDisplay(qEnvironmentVariable("QT_QPA_PLATFORM")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return QStringLiteral("Korvela: no display was found (DISPLAY and WAYLAND_DISPLAY are not set). Start "
                              "it on your desktop, or under a virtual display: xvfb-run -a %1")
            .arg(program);
    }
    return {};
}

void quietLogging()
{
    if (!qEnvironmentVariableIsEmpty("KORVELA_LOG")) {
        // Asked to: the program's own log in full, the browser's own lines with it (they come
        // through the pipe's category).
        QLoggingCategory::setFilterRules(QStringLiteral("korvela.*.debug=true"));
        return;
    }
    // The program's own categories, and Qt's chatter: nothing a seller can act on. Critical
    // messages still come.
    QLoggingCategory::setFilterRules(QStringLiteral("korvela.*=false\n"
                                                    "default.debug=false\n"
                                                    "default.info=false\n"
                                                    "default.warning=false"));
}

void explainMissingDisplay()
{
    earlierHandler = qInstallMessageHandler(displayMessageHandler);
}

void quitOnTerminationSignals()
{
#ifdef Q_OS_UNIX
    if (signalPipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = handleTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

void prepareApplication()
{
    // Not the display name: that one would be appended to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("Korvela"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    installQtTranslations(QLocale::system());
}
