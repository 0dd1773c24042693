#include "searchaddress.h"
#include "startup.h"
#include "styleloader.h"
#include "unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    prepareApplication();
    applyVisualStyle(QStringLiteral("Turquoise Gray"));
    {
        TForm1 Form1(SearchHost);
        Form1.show();
        QApplication::exec();
    }
    return 0;
}
