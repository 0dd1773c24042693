// The strip above a wall page: where the user types, whether the connection is encrypted, and a
// lock that shows it.
#include "wallwindow.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace {
// Renders an icon resource afresh as the picture the lock label is expected to hold.
QImage drawn(const QString &resource, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the area around the lock would
    // compare unpredictably.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(resource).render(&painter);
    return image;
}
} // namespace

class TestWallStrip : public QObject
{
    Q_OBJECT

private slots:
    void strip_data();
    void strip();
};

void TestWallStrip::strip_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("lock");
    // Path and query drop out of the expected host, leaving login.taobao.com.
    QTest::newRow("encrypted login page")
        << QUrl(QStringLiteral("https://login.taobao.com/member/login.jhtml?x=1")) << QStringLiteral("login.taobao.com")
        << QStringLiteral("安全连接") << QStringLiteral(":/widgets/lock.svg");
    // The port stays beside the host, and a loopback address over http still counts as
    // unencrypted.
    QTest::newRow("plain page with a port")
        << QUrl(QStringLiteral("http://127.0.0.2:8080/login")) << QStringLiteral("127.0.0.2:8080")
        << QStringLiteral("未加密") << QStringLiteral(":/widgets/lock-open.svg");
    // A look-alike name shows in its ASCII form.
    QTest::newRow("international name") << QUrl(QStringLiteral("https://淘宝.example/login"))
                                        << QStringLiteral("xn--pbt173b.example") << QStringLiteral("安全连接")
                                        << QStringLiteral(":/widgets/lock.svg");
}

// Finds the labels by object name, so renaming one in the window means renaming it here too.
void TestWallStrip::strip()
{
    QFETCH(QUrl, address);
    QFETCH(QString, host);
    QFETCH(QString, security);
    QFETCH(QString, lock);
    WallWindow wall(QStringLiteral("登录或验证 - Korvela"), nullptr);

    wall.setPageAddress(address);

    QCOMPARE(wall.findChild<QLabel *>(QStringLiteral("hostLabel"))->text(), host);
    QCOMPARE(wall.findChild<QLabel *>(QStringLiteral("securityLabel"))->text(), security);
    const QPixmap shown = wall.findChild<QLabel *>(QStringLiteral("lockLabel"))->pixmap();
    // Without this check a missing lock could pass, since a null image has an empty size and
    // drawn() would return an equally null one.
    QVERIFY(!shown.isNull());
    // QImage equality also depends on the format, so this must match the one drawn() uses.
    const QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image, drawn(lock, image.size()));
}

QTEST_MAIN(TestWallStrip)
#include "tst_wallstrip.moc"
