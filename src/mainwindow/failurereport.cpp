/*
 * Shows the text failureReportText makes of a message in a modal box, returning once it is closed.
 */
#include "failurereport.h"

#include <QCoreApplication>
#include <QMessageBox>

void showFailureReport(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), failureReportText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}
