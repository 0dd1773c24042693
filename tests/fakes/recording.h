#pragma once

// A recording of what the browser driver reports for a scenario, kept as a text file: "> " lines
// are the commands of the scenario, the other lines the reports, "= " the way the search ends.
// The driver's test checks the real engine gives these reports; the search's test replays them.
// Pages are named by their path on the search's host, or "elsewhere/<path>" on another host.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

struct Recording
{
    QString name;
    QStringList commands;
    QStringList reports;
    QString ending;

    static Recording read(const QString &path)
    {
        Recording recording;
        recording.name = path.section(u'/', -1).section(u'.', 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qFatal("cannot read the recording %s", qPrintable(path));
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(u"> ")) {
                recording.commands.append(line.mid(2));
            } else if (line.startsWith(u"= ")) {
                recording.ending = line.mid(2);
            } else if (!line.startsWith(u'#')) {
                recording.reports.append(line);
            }
        }
        return recording;
    }

    // A row "path" for each recording in folder.
    static void addRows(const QString &folder)
    {
        QTest::addColumn<QString>("path");
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.txt")});
        for (const QString &file : files) {
            QTest::newRow(qPrintable(file)) << folder + u'/' + file;
        }
    }

    // The reports of loads and addresses: the engine gives exactly these, in this order.
    static QStringList loadReports(const QStringList &reports)
    {
        QStringList loads;
        for (const QString &report : reports) {
            if (report.startsWith(u"start ") || report.startsWith(u"end ") || report.startsWith(u"address ")) {
                loads.append(report);
            }
        }
        return loads;
    }
};
