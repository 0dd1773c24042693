#include "failurereport.h"

#include <QCoreApplication>
#include <QMessageBox>

QString failureReportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}

void showFailureReport(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), failureReportText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}
