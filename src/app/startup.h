#pragma once

#include <QString>

/// Why the program cannot start in this environment, in the words of a line for the terminal it
/// was started from; empty when it can. Said before the browser or the window toolkit would end the
/// program with words of their own. program is how the program was started (argv[0]).
QString startProblem(const QString &program);

/// Turns the program's own logging and Qt's chatter off unless KORVELA_LOG is set, which turns
/// the program's whole log on, the browser's own lines with it; rules given in QT_LOGGING_RULES
/// still win. Call before the application object exists.
void quietLogging();

/// Ends the program with one line when the window toolkit finds no display it can open, instead
/// of its advice to reinstall. Call right before the application object is made.
void explainMissingDisplay();

/// SIGTERM, SIGINT and SIGHUP end the event loop, as a close of the window does, so the browser
/// and its profile (the session's cookies) go with the program. Call once the application object
/// exists.
void quitOnTerminationSignals();

/// Program-wide settings made right after the application object exists: the application title
/// (the failure report's caption), the icon, stand-ins for the window font where it is missing, and
/// Qt's own texts in the system's language.
void prepareApplication();
