// Qt's own dialogs speak the system's language: the save dialog of "导出…" on a Chinese desktop
// (LANG=zh_CN.UTF-8, given by the test's set-up), as the program's start-up prepares it.
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void saveDialogIsChinese();
};

void TestTranslations::saveDialogIsChinese()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
    QVERIFY2(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")),
             "no Qt translations for zh_CN: is qt6-translations-l10n installed?");

    // The dialog the export opens where the desktop gives no native one.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    QVERIFY(save && cancel);
    // The mnemonic Qt's catalogue gives, if any, is no part of the word.
    QCOMPARE(save->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))), QStringLiteral("保存"));
    QCOMPARE(cancel->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))), QStringLiteral("取消"));
}

KORVELA_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
