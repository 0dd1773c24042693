// Build-time tool: packs a readable style sheet into the program's style container.
// Usage: stylepack NAME VERSION INPUT.qss OUTPUT
#include "stylecontainer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: stylepack NAME VERSION INPUT OUTPUT\n");
        return 2;
    }
    QFile input(args.at(3));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stylepack: cannot read %s\n", qPrintable(args.at(3)));
        return 1;
    }
    const QByteArray packed = packStyleContainer({args.at(1), args.at(2), QString::fromUtf8(input.readAll())});
    QFile output(args.at(4));
    if (packed.isEmpty() || !output.open(QIODevice::WriteOnly) || output.write(packed) != packed.size()) {
        std::fprintf(stderr, "stylepack: cannot write %s\n", qPrintable(args.at(4)));
        return 1;
    }
    return 0;
}
