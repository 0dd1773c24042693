// The program writes no files: started with empty home and XDG folders, used for a search and
// closed, it leaves them empty.
#include "emptyhome.h"
#include "loopbackserver.h"
#include "testsupport.h"
#include "titlerules.h"
#include "todaypages.h"
#include "wallrules.h"

#include <QApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

namespace {
// What was written besides the desktop's certificate store, which chromium opens as the user's
// own (HOME/.pki/nssdb where it exists, else XDG_DATA_HOME/pki/nssdb, made there when missing).
// The home here has none, so only the second may appear.
QStringList outsideCertificateStore(const QString &root, const QStringList &written)
{
    const QString store = QDir(root).filePath(QStringLiteral("XDG_DATA_HOME/pki"));
    QStringList outside;
    for (const QString &path : written) {
        if (path != store && !path.startsWith(store + u'/')) {
            outside.append(path);
        }
    }
    return outside;
}
} // namespace

class TestNoHome : public QObject
{
    Q_OBJECT

public:
    explicit TestNoHome(QString root) : m_root(std::move(root)) {}

private slots:
    void searchAndCloseWriteNothing();
    void downloadWritesNothing();
    void wallInTheBrowsersWindowWritesNothing();
    void httpsPageWritesNothing();

private:
    QString m_root;
};

void TestNoHome::searchAndCloseWriteNothing()
{
    LoopbackServer server;
    server.setPage(
        "/search",
        "<html><body><a href='/item.htm?id=1'>Goji berries 500 g, dried</a>"
        "<script>document.cookie = 'seen=1; max-age=99999'; document.cookie = 'unb=2200012345; max-age=99999';"
        "localStorage.setItem('k', 'v');"
        "</script></body></html>");
    {
        SearchWindow window(server.host());
        window.search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(window.activity(), finishedText());
        QCOMPARE(window.memo->lines(), QStringList{QStringLiteral("Goji berries 500 g, dried")});
        QVERIFY(window.form->close());
    }
    QCOMPARE(EmptyHome::writtenUnder(m_root), QStringList());
}

void TestNoHome::downloadWritesNothing()
{
    // Left to itself, the browser saves an attachment into HOME/Downloads.
    LoopbackServer server;
    server.setPage("/search", LoopbackServer::Page{"PK", "application/zip", 200, LoopbackServer::Behaviour::Respond,
                                                   "Content-Disposition: attachment; filename=\"a.zip\"\r\n"});
    {
        SearchWindow window(server.host());
        window.search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(window.activity(), finishedText());
        QVERIFY(window.form->close());
    }
    QCOMPARE(EmptyHome::writtenUnder(m_root), QStringList());
}

void TestNoHome::wallInTheBrowsersWindowWritesNothing()
{
    // The browser with a window of its own (the desktop's settings, fonts, the window toolkit) and
    // the seller's typing in it, the login unticked.
    LoopbackServer server;
    LoopbackServer loginServer(nullptr, QHostAddress(LoginHostAddress), LoginHostName);
    server.setPage("/search", LoopbackServer::redirect(loginServer.baseUrl() + "/member/login.jhtml"));
    loginServer.setPage("/member/login.jhtml", loginPage("/pass"));
    {
        SearchWindow window(server.host());
        window.search(QStringLiteral("枸杞子"));
        KORVELA_WAIT_COMPARE(window.activity(), wallText(WallKind::Login));
        KORVELA_WAIT(window.browser->isPageWindowShown());
        // The window loads the wall's page again: the seller types once it is there.
        KORVELA_WAIT(
            runInPage(*window.browser, QStringLiteral("location.pathname + ' ' + document.readyState")).toString() ==
            QStringLiteral("/member/login.jhtml complete"));
        QVERIFY(runInPage(*window.browser,
                          QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<input id=typed>');"
                                         "document.getElementById('typed').value = 'seller'; localStorage.k = 'v';"
                                         "document.cookie = 'seen=1; max-age=99999'; true"),
                          true, 3 * LoadTimeoutMs)
                    .toBool());
        QVERIFY(window.form->close());
    }
    QCOMPARE(EmptyHome::writtenUnder(m_root), QStringList());
}

void TestNoHome::httpsPageWritesNothing()
{
    // A TLS server on loopback with a certificate nobody trusts: the engine checks it (and refuses
    // it), which is where a certificate store would be opened.
    QFile certFile(QStringLiteral(KORVELA_FIXTURES "/loopback-cert.pem"));
    QFile keyFile(QStringLiteral(KORVELA_FIXTURES "/loopback-key.pem"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    QSslServer server;
    server.setSslConfiguration(tls);
    int handshakes = 0;
    connect(&server, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    {
        SearchWindow window(QStringLiteral("127.0.0.1:1"));
        window.browser->open(1, QStringLiteral("https://127.0.0.1:%1/search").arg(server.serverPort()));
        QVERIFY(waitUntil([&] { return handshakes > 0; }));
        QTest::qWait(1000);
        QVERIFY(window.form->close());
    }
    // Measured, not fought: the browser opens the desktop's certificate store (NSS) on its first
    // https page, and creates it if it is missing: the user's own trust (an imported authority, a
    // client certificate) lives there. Nothing else may appear, chromium's own folders included.
    const QStringList written = EmptyHome::writtenUnder(m_root);
    qInfo("written under HOME for an https page: %s", qPrintable(written.join(u' ')));
    QCOMPARE(outsideCertificateStore(m_root, written), QStringList());
}

int main(int argc, char *argv[])
{
    // Once the application object is gone, nothing may have been written on the way out either.
    setHostRules(hostRule(LoginHostName, LoginHostAddress));
    return EmptyHome::run(
        [&](const QString &root) {
            OwnDisplay display;
            QApplication app(argc, argv);
            prepareApplication();
            TestNoHome test(root);
            return QTest::qExec(&test, argc, argv);
        },
        outsideCertificateStore);
}

#include "tst_nohome.moc"
