// The program writes no files: started with empty home and XDG folders, used for a search and
// closed, it leaves them empty.
#include "loopbackserver.h"
#include "testsupport.h"
#include "titlerules.h"

#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {
const char *const Folders[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};

// Everything inside the folders made for the run.
QStringList writtenUnder(const QString &root)
{
    QStringList found;
    for (const char *name : Folders) {
        QDirIterator it(QDir(root).filePath(QString::fromLatin1(name)),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.append(it.next());
        }
    }
    return found;
}
} // namespace

class TestNoHome : public QObject
{
    Q_OBJECT

public:
    explicit TestNoHome(QString root) : m_root(std::move(root)) {}

private slots:
    void searchAndCloseWriteNothing();

private:
    QString m_root;
};

void TestNoHome::searchAndCloseWriteNothing()
{
    LoopbackServer server;
    server.setPage("/search", "<html><body><a href='/item.htm?id=1'>Goji berries 500 g, dried</a>"
                              "<script>document.cookie = 'seen=1; max-age=99999'; localStorage.setItem('k', 'v');"
                              "</script></body></html>");
    {
        SearchWindow window(server.host());
        window.search(QStringLiteral("枸杞子"));
        QTRY_COMPARE_WITH_TIMEOUT(window.activity(), finishedText(), LoadTimeoutMs);
        QCOMPARE(window.memo->lines(), QStringList{QStringLiteral("Goji berries 500 g, dried")});
        QVERIFY(window.form->close());
    }
    QCOMPARE(writtenUnder(m_root), QStringList());
}

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    for (const char *name : Folders) {
        const QString path = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }

    int result = 0;
    {
        prepareWebEngine();
        QApplication app(argc, argv);
        prepareApplication();
        TestNoHome test(root.path());
        result = QTest::qExec(&test, argc, argv);
    }
    // The application object is gone: nothing may have been written on the way out either.
    const QStringList written = writtenUnder(root.path());
    if (!written.isEmpty()) {
        std::fprintf(stderr, "FAIL: written at exit: %s\n", qPrintable(written.join(u' ')));
        return 1;
    }
    return result;
}

#include "tst_nohome.moc"
