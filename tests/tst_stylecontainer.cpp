// The style container: packing, unpacking, and the look-up by inner name.
#include "stylecontainer.h"
#include "styleloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zlib.h>

// Checks that a style survives packing and unpacking, that damaged containers are refused, and
// that a style is found by the name stored inside it. The slots with a _data partner run once per
// row of its table, so a new case is a new row. Most slots build their containers from one shared
// sample, while the last two use the style carried as a resource. The final slot also drives the
// modal error box and changes the application's style sheet.
class TestStyleContainer : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void rejected_data();
    void rejected();
    void lookUp_data();
    void lookUp();
    void carriedStyle();
    void missingStyleSaysSoAndCarriesOn();
};

namespace {
// Builds streams by hand for header texts that a packed VisualStyle would not give.
QByteArray zlibOf(const QByteArray &data)
{
    // size goes in as the worst-case capacity and comes back as the bytes written, hence the
    // truncate below.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// The non-ASCII characters in the sheet make the round trip cover text encoding as well.
const VisualStyle Sample{QStringLiteral("Turquoise Gray"), QStringLiteral("1.0"),
                         QStringLiteral("QWidget { color: #123456; }\n/* 青灰 */\n")};
} // namespace

void TestStyleContainer::roundTrip()
{
    const QByteArray packed = packStyleContainer(Sample);
    QVERIFY(packed.startsWith("VCL_STYLE 2.0"));
    const std::optional<VisualStyle> style = unpackStyleContainer(packed);
    QVERIFY(style);
    QCOMPARE(style->name, Sample.name);
    QCOMPARE(style->version, Sample.version);
    QCOMPARE(style->styleSheet, Sample.styleSheet);
}

void TestStyleContainer::rejected_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = packStyleContainer(Sample);

    QTest::newRow("empty") << QByteArray();
    // Both magics are 13 bytes long, so everything after the magic stays as packed and only the
    // version digit differs.
    QTest::newRow("wrong magic") << QByteArray("VCL_STYLE 1.0" + good.mid(13));
    QTest::newRow("magic only") << good.left(13);
    QTest::newRow("truncated stream") << good.left(good.size() - 6);
    QByteArray corrupt = good;
    // Both offsets lie past the 13-byte magic, so the magic check alone cannot reject this row.
    // Writing detaches the copy and leaves good as it was.
    corrupt[20] = char(corrupt[20] ^ 0x5a);
    corrupt[21] = char(corrupt[21] ^ 0x5a);
    QTest::newRow("corrupt stream") << corrupt;
    // A blank line ends the header, and this text has none.
    QTest::newRow("no header end") << QByteArray("VCL_STYLE 2.0" + zlibOf("Name=Turquoise Gray\nVersion=1.0"));
    QTest::newRow("no name") << QByteArray("VCL_STYLE 2.0" + zlibOf("Version=1.0\n\nQWidget {}"));
    // The header is well formed and names a style, so the 8 MiB of blanks is the ground for
    // refusal, although they compress to very little.
    QTest::newRow("inflates past any style sheet")
        << QByteArray("VCL_STYLE 2.0" + zlibOf("Name=x\n\n" + QByteArray(8 * 1024 * 1024, ' ')));
}

void TestStyleContainer::rejected()
{
    QFETCH(QByteArray, data);
    QVERIFY(!unpackStyleContainer(data));
}

void TestStyleContainer::lookUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    QTest::newRow("same name") << QStringLiteral("Turquoise Gray") << true;
    QTest::newRow("other letter case") << QStringLiteral("TURQUOISE gray") << true;
    QTest::newRow("missing name") << QStringLiteral("Turquoise Grey") << false;
    // lookUp() writes the sample to a file called "good", so this row would succeed if file names
    // were matched.
    QTest::newRow("resource name is not the style name") << QStringLiteral("good") << false;
}

void TestStyleContainer::lookUp()
{
    QFETCH(QString, name);
    QFETCH(bool, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const char *file, const QByteArray &data) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        // QVERIFY returns without a value on failure, which a lambda returning a string cannot do,
        // so a failed write aborts instead.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            qFatal("cannot write %s", file);
        }
        return f.fileName();
    };
    QByteArray broken = packStyleContainer(Sample);
    broken.chop(4);
    // A broken container before the good one must be passed over, not end the search.
    const QStringList files{write("broken", broken),
                            write("other", packStyleContainer({QStringLiteral("Carbon"), {}, {}})),
                            write("good", packStyleContainer(Sample)), dir.filePath(QStringLiteral("missing"))};

    const std::optional<VisualStyle> style = findStyle(name, files);
    QCOMPARE(bool(style), found);
    if (found) {
        // The result carries the stored spelling, also when "TURQUOISE gray" was asked for.
        QCOMPARE(style->name, Sample.name);
    }
}

void TestStyleContainer::carriedStyle()
{
    const QStringList files = styleResourceFiles();
    // The whole list is compared, so carrying a further style means extending it here.
    QCOMPARE(files, QStringList{QStringLiteral(":/VCLSTYLE/TURQUOISEGRAY")});
    const std::optional<VisualStyle> style = findStyle(QStringLiteral("turquoise gray"), files);
    QVERIFY(style);
    QCOMPARE(style->version, QStringLiteral("1.0"));
    QVERIFY(style->styleSheet.contains(QStringLiteral("QPushButton")));
}

void TestStyleContainer::missingStyleSaysSoAndCarriesOn()
{
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queued before the call because applyVisualStyle() blocks while its box is open; the box's
    // own event loop then runs this lambda.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons()) {
            buttons.append(box->standardButton(button));
        }
        // Ends the box's loop so that the blocked call can return; the text, icon and buttons are
        // read before that.
        box->done(QMessageBox::Close);
    });
    const QString sheetBefore = qApp->styleSheet();

    QVERIFY(!applyVisualStyle(QStringLiteral("Turquoise Grey")));

    QCOMPARE(text, QStringLiteral("Style 'Turquoise Grey' not found"));
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Close});
    QCOMPARE(icon, QMessageBox::Critical);
    // A failed look-up must leave the current sheet untouched.
    QCOMPARE(qApp->styleSheet(), sheetBefore);

    // After the failure a valid name still applies. The sheet stays set on the application, which
    // a slot added after this one would inherit.
    QVERIFY(applyVisualStyle(QStringLiteral("Turquoise Gray")));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
}

QTEST_MAIN(TestStyleContainer)
#include "tst_stylecontainer.moc"
