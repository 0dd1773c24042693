/*
 * Closes a failure message by code order: "lost" becomes "lost.", "lost!" stays.
 */
#include "failuretext.h"

QString failureReportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}
