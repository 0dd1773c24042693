#pragma once

#include "exportsheets.h"
#include "product.h"
#include "searchpaging.h"
#include "searchsession.h"
#include "wallrules.h"
#include "wordsplitter.h"

#include <QString>
#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ItemsPage;
class LoginKeeper;
class RememberLoginBox;
class RootsPage;
class StatusBar;
class TitleMemo;
class ChromiumBrowser;
class WallNotice;

// The main window: the search page, the About page, the bottom row and the status bar, and every
// handler of the program.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // searchHost is where queries go, dictionaryDir where the word dictionary is; only tests and
    // benchmarks give others.
    explicit TForm1(const QString &searchHost, QWidget *parent = nullptr,
                    const QString &dictionaryDir = WordSplitter::defaultDictionaryDir());
    ~TForm1() override;

    void FormCreate();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Memo1Change();
    void WebBrowser1DownloadBegin();
    void WebBrowser1DownloadComplete(const QStringList &titles);
    void WebBrowser1WallDetected(WallKind kind);
    void WebBrowser1WallPassed();
    void WebBrowser1SearchFinished(SearchSession::Finish how, int count, int pagesRead);
    void resumeSearch();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createWidgets(const QString &dictionaryDir);
    QWidget *createPage(const QString &name);
    void createSearchPage();
    void createItemsPage();
    void createRootsPage(const QString &dictionaryDir);
    void createAboutPage();
    void createBottomRow();
    void createTabOrder();
    void placeBottomRowLast();
    void createConnections();
    void createLoginControls();
    void createBrowser();
    void closeWallWindow();
    // The browser could not start, or ended and could not start again.
    void showBrowserProblem(const QString &text);
    // Ends a running search before the program goes, so what waited for its end is done.
    void endSearchForExit();
    // 停止 while a search runs, or the way on from a closed wall's page.
    void showSearchButtons(bool running);
    // Both places of the choice, the login's state and any problem say what the keeper holds.
    void showLoginState();
    // "退出登录并清除" asks once, then says what it did.
    void askToLogOut();
    // "正在处理数据..." for the page that runs.
    void showProcessing();
    // Offers the tables as a file, from the page showing pageSheet.
    void exportTables(const QString &pageSheet);
    void handleExported(const QString &path);

    const QString m_searchHost;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button3 = nullptr;
    // Ends the search that runs, as the seller's edit does; usable only while one runs.
    QPushButton *m_stop = nullptr;
    // In its place once a wall window of page 2 or later was closed: goes on from that page.
    QPushButton *m_resume = nullptr;
    QLineEdit *Edit_Key = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QSpinBox *m_pagesSpinBox = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    // The hidden browser the searches drive: a program apart, with no view in this window.
    ChromiumBrowser *WebBrowser1 = nullptr;
    TitleMemo *Memo1 = nullptr;
    ItemsPage *m_itemsPage = nullptr;
    RootsPage *m_rootsPage = nullptr;
    QWidget *TabSheet2 = nullptr;
    QLabel *Label1 = nullptr;
    RememberLoginBox *m_rememberLogin = nullptr;
    QLabel *m_loginState = nullptr;
    QPushButton *m_logOut = nullptr;
    // The version, and the maker's site as a link.
    QLabel *m_versionLabel = nullptr;
    StatusBar *StatusBar1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLineEdit *Edit_SoftVer = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button4 = nullptr;
    // Shows the folder of the file last exported; there once a file was.
    QPushButton *m_openFolder = nullptr;
    // Says, while the search stands on a wall, where its page is.
    WallNotice *m_wallNotice = nullptr;
    // The life of the searches; the clock outlives the search that uses it.
    std::unique_ptr<SteadyClock> m_clock;
    SearchSession *m_search = nullptr;
    // The result pages of a search, above the search of each; its pauses have a clock of their own.
    std::unique_ptr<SteadyClock> m_pagingClock;
    SearchPaging *m_paging = nullptr;
    // Keeps the login on disk at the seller's request; goes before the browser it follows.
    LoginKeeper *m_loginKeeper = nullptr;

    // The last search asked for, as a file of its tables names it (the version is added there).
    ExportQuery m_query;
    // Where the last file went: the next "导出…" opens there, and "打开文件夹" shows it.
    QString m_exportFolder;

    bool m_shownOnce = false;
};
