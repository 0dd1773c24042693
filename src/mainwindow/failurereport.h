#pragma once

#include "failuretext.h"

#include <QString>

#include <exception>

class QWidget;

/// The application's standard failure report: an error box captioned with the application title.
void showFailureReport(QWidget *parent, const QString &message);

/// Runs handler; a failure that escapes it goes to the failure report, and the program goes on.
template <typename Handler> void reportFailures(QWidget *parent, Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        showFailureReport(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showFailureReport(parent, QString());
    }
}
