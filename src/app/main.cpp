#include "searchaddress.h"
#include "startup.h"
#include "styleloader.h"
#include "unit1.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString problem = startProblem(QString::fromLocal8Bit(argc > 0 && argv[0] ? argv[0] : "korvela"));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    quietLogging();
    // The program takes no arguments: Qt gets the program name alone, so no option of its own (a
    // style sheet, a platform plug-in's) can be slipped in on the command line.
    char name[] = "korvela";
    int qtArgc = 1;
    char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    explainMissingDisplay();
    QApplication app(qtArgc, qtArgv);
    prepareApplication();
    quitOnTerminationSignals();
    applyVisualStyle(QStringLiteral("Turquoise Gray"));
    {
        TForm1 Form1(SearchHost);
        Form1.show();
        QApplication::exec();
    }
    return 0;
}
