#include "unit1.h"

#include "accessiblelisting.h"
#include "chromiumbrowser.h"
#include "exportdialog.h"
#include "exportname.h"
#include "failurereport.h"
#include "itemspage.h"
#include "itemtablemodel.h"
#include "loginkeeper.h"
#include "outboundaddress.h"
#include "outboundlinks.h"
#include "pagekeys.h"
#include "product.h"
#include "rememberloginbox.h"
#include "rootspage.h"
#include "searchdriver.h"
#include "statusbar.h"
#include "tablewindows.h"
#include "titlememo.h"
#include "titlerules.h"
#include "version.h"
#include "wallnotice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {
// The keyword field, the list and the version field would each switch to the input method
// "中文(简体) - 百度输入法" while focused. Qt has no call that selects a system input method by
// name, so the desktop's own choice stays in force, as it does where that one is not installed.

QFont windowFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

QPushButton *createButton(const QString &name, const QString &text, QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setGeometry(geometry);
    // Enter presses the focused button, as Space does; no button is the window's default.
    button->setAutoDefault(true);
    return button;
}
} // namespace

TForm1::TForm1(const QString &searchHost, QWidget *parent, const QString &dictionaryDir)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_searchHost(searchHost)
{
    AccessibleListing::install();
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(595, 566);
    setFont(windowFont(13));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    createWidgets(dictionaryDir);
    createBrowser();
    m_clock = std::make_unique<SteadyClock>();
    m_search = new SearchSession(*WebBrowser1, *m_clock, this);
    m_search->setObjectName(QStringLiteral("search"));
    m_pagingClock = std::make_unique<SteadyClock>();
    m_paging = new SearchPaging(*m_search, *m_pagingClock, this);
    m_paging->setObjectName(QStringLiteral("paging"));
    m_loginKeeper = new LoginKeeper(*WebBrowser1, LoginKeeper::defaultFolder(), this);
    createTabOrder();
    createConnections();
    FormCreate();
    // A kept login is in the browser before the first search.
    m_loginKeeper->restore();
    showLoginState();
}

TForm1::~TForm1()
{
    // Also when the program ends without the window being closed.
    endSearchForExit();
    // Nothing the keeper says as it goes reaches a window that is going.
    m_loginKeeper->disconnect(this);
    // The search goes before its clock, and both it and the keeper before the browser they follow.
    delete m_paging;
    delete m_search;
    delete m_loginKeeper;
}

void TForm1::createWidgets(const QString &dictionaryDir)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 595, 510);
    createSearchPage();
    createItemsPage();
    createRootsPage(dictionaryDir);
    createAboutPage();
    PageControl1->setCurrentWidget(TabSheet1);
    // Under a style sheet Qt passes a font on neither through the page control's inner widgets nor
    // into group boxes: every control of the pages takes the window font itself.
    const QList<QWidget *> controls = PageControl1->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const bool ownFont = control == Memo1 || Memo1->isAncestorOf(control);
        if (!ownFont) {
            control->setFont(font());
        }
    }
    // The About text wraps at its width; the label is as high as its lines.
    Label1->setFixedHeight(Label1->heightForWidth(296));

    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 547, 595, 19);
    StatusBar1->setFont(QApplication::font());

    createBottomRow();
}

QWidget *TForm1::createPage(const QString &name)
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(name);
    return page;
}

void TForm1::createSearchPage()
{
    TabSheet1 = createPage(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QString());

    // Placed at the pixels of the layout, not by layouts, whose margins add to the style's own.
    GroupBox1 = new QGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 587, 49);
    GroupBox1->setAccessibleName(QStringLiteral("宝贝查询"));

    Label2 = new QLabel(QStringLiteral("请输入宝贝名称"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 21, 91, 19);
    Label2->setAccessibleName(Label2->text());

    Button3 = createButton(QStringLiteral("Button3"), QStringLiteral("查询"), GroupBox1, QRect(313, 18, 75, 25));
    m_stop = createButton(QStringLiteral("stopPushButton"), QStringLiteral("停止"), GroupBox1, QRect(500, 18, 75, 25));
    m_stop->setAccessibleName(QStringLiteral("停止查询"));
    m_stop->setEnabled(false);
    m_resume = createButton(QStringLiteral("resumePushButton"), QString(), GroupBox1, QRect(494, 18, 90, 25));
    m_resume->hide();

    // How many result pages one search reads.
    m_pagesLabel = new QLabel(QStringLiteral("页数"), GroupBox1);
    m_pagesLabel->setObjectName(QStringLiteral("pagesLabel"));
    m_pagesLabel->setGeometry(400, 21, 30, 19);
    m_pagesSpinBox = new QSpinBox(GroupBox1);
    m_pagesSpinBox->setObjectName(QStringLiteral("pagesSpinBox"));
    m_pagesSpinBox->setGeometry(432, 18, 56, 27);
    m_pagesSpinBox->setRange(1, SearchPaging::MaxPages);
    m_pagesSpinBox->setValue(1);
    m_pagesSpinBox->setAccessibleName(m_pagesLabel->text());
    m_pagesLabel->setBuddy(m_pagesSpinBox);

    Edit_Key = new QLineEdit(QStringLiteral("枸杞子"), GroupBox1);
    Edit_Key->setObjectName(QStringLiteral("Edit_Key"));
    Edit_Key->setGeometry(130, 18, 177, 27);
    Edit_Key->setAccessibleName(Label2->text());
    Label2->setBuddy(Edit_Key);

    GroupBox2 = new QGroupBox(QStringLiteral("宝贝标题列表"), TabSheet1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 49, 587, 424);
    GroupBox2->setAccessibleName(GroupBox2->title());

    Memo1 = new TitleMemo(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(2, 21, 583, 401);
    Memo1->setFont(windowFont(15));
    Memo1->setAccessibleListName(GroupBox2->title());

    // Over the top of the list while a wall's page is in the browser's window.
    m_wallNotice = new WallNotice(GroupBox2);
    m_wallNotice->setGeometry(2, 21, 583, 64);
    m_wallNotice->hide();
}

void TForm1::createBrowser()
{
    // The page is in no window of ours: the browser runs apart, without one, and shows its own
    // window at a wall.
    WebBrowser1 = new ChromiumBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    ChromiumProcess::Options options;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        options.screenSize = screen->size();
        // About 1000 × 720 where the screen has room; on a small one, as much as it has.
        WebBrowser1->setWallWindow(QSize(1000, 720).boundedTo(available), options.screenSize);
    }
    WebBrowser1->start(options);
}

void TForm1::createItemsPage()
{
    m_itemsPage = new ItemsPage(Memo1, PageControl1);
    m_itemsPage->setObjectName(QStringLiteral("itemsPage"));
    PageControl1->addTab(m_itemsPage, QStringLiteral("宝贝明细"));
    m_itemsPage->setAccessibleName(QStringLiteral("宝贝明细"));
}

void TForm1::createRootsPage(const QString &dictionaryDir)
{
    m_rootsPage = new RootsPage(Memo1, dictionaryDir, PageControl1);
    m_rootsPage->setObjectName(QStringLiteral("rootsPage"));
    PageControl1->addTab(m_rootsPage, QStringLiteral("标题词根"));
    m_rootsPage->setAccessibleName(QStringLiteral("标题词根"));
}

void TForm1::createAboutPage()
{
    TabSheet2 = createPage(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("关于"));

    // The maker's site name and address, then the motto.
    Label1 =
        new QLabel(QStringLiteral("Korvela软件工作室 http://") + UpdateHost + QStringLiteral("      我为人人 人人为我"),
                   TabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(144, 128, 296, 19);
    Label1->setFixedWidth(296);
    Label1->setAccessibleName(Label1->text());
    // The version the window's title shows, and the maker's site to open from here.
    const QString site = QStringLiteral("http://") + UpdateHost;
    m_versionLabel = new QLabel(QStringLiteral("版本 %1　<a href=\"%2\">访问网站</a>")
                                    .arg(QString::fromLatin1(KorvelaVersion), site.toHtmlEscaped()),
                                TabSheet2);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setTextFormat(Qt::RichText);
    m_versionLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_versionLabel->setGeometry(144, 172, 296, 22);
    m_versionLabel->setAccessibleName(
        QStringLiteral("版本 %1，访问网站 %2").arg(QString::fromLatin1(KorvelaVersion), site));
    createLoginControls();
}

void TForm1::createLoginControls()
{
    // Under the maker's line: the one place a seller who logged in once finds the kept login.
    m_rememberLogin = new RememberLoginBox(TabSheet2);
    m_rememberLogin->setObjectName(QStringLiteral("rememberLoginBox"));
    m_rememberLogin->setGeometry(144, 200, 296, 44);
    m_loginState = new QLabel(TabSheet2);
    m_loginState->setObjectName(QStringLiteral("loginStateLabel"));
    m_loginState->setGeometry(144, 250, 120, 25);
    m_logOut = createButton(QStringLiteral("logOutButton"), QStringLiteral("退出登录并清除"), TabSheet2,
                            QRect(270, 250, 130, 25));
}

void TForm1::createBottomRow()
{
    Button1 = createButton(QStringLiteral("Button1"), QStringLiteral("退出"), this, QRect(504, 516, 75, 25));

    Edit_SoftVer = new QLineEdit(QString::fromLatin1(KorvelaVersion), this);
    Edit_SoftVer->setObjectName(QStringLiteral("Edit_SoftVer"));
    Edit_SoftVer->setGeometry(317, 82, 121, 27);
    Edit_SoftVer->setFocusPolicy(Qt::NoFocus);
    Edit_SoftVer->hide();
    AccessibleListing::unlist(Edit_SoftVer);
    Edit_SoftVer->setAccessibleName(QStringLiteral("软件版本"));

    Button2 = createButton(QStringLiteral("Button2"), QStringLiteral("软件更新"), this, QRect(414, 516, 75, 25));
    Button4 = createButton(QStringLiteral("Button4"), QStringLiteral("淘宝卖家QQ群"), this, QRect(280, 516, 121, 25));
    m_openFolder = createButton(QStringLiteral("openFolderPushButton"), QStringLiteral("打开文件夹"), this,
                                QRect(16, 516, 100, 25));
    m_openFolder->setAccessibleName(QStringLiteral("打开导出文件所在的文件夹"));
    m_openFolder->hide();
}

void TForm1::createTabOrder()
{
    QWidget::setTabOrder(Button1, Button2);
    // The page control takes the focus on its tab bar only. As the bar's proxy it would stand a
    // second time in the chain, at its place of creation.
    PageControl1->setFocusProxy(nullptr);
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->tabBar()->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(Button2, PageControl1->tabBar());
    QWidget::setTabOrder(PageControl1->tabBar(), Button3);
    QWidget::setTabOrder(Button3, m_stop);
    QWidget::setTabOrder(m_stop, m_resume);
    QWidget::setTabOrder(m_resume, m_pagesSpinBox);
    QWidget::setTabOrder(m_pagesSpinBox, Edit_Key);
    QWidget::setTabOrder(Edit_Key, Memo1);
    placeBottomRowLast();
    new PageKeys(PageControl1, this);
    auto *tableWindows = new TableWindows(PageControl1, this);
    tableWindows->addPage(m_itemsPage);
    tableWindows->addPage(m_rootsPage);
    // A table back from its window joins the chain at its end.
    connect(tableWindows, &TableWindows::placeChanged, this, &TForm1::placeBottomRowLast);
}

void TForm1::placeBottomRowLast()
{
    // The last button of the bottom row follows the controls of every page, so each page is walked
    // between its tab and that button. Moved there, not the list: the parts of a list or a table that
    // take no focus of their own (a viewport) cannot be moved, and Shift+Tab finds the list through
    // them, so they must stay behind it.
    QWidget *lastOnPages = PageControl1->tabBar();
    for (QWidget *widget = Button1->nextInFocusChain(); widget != Button1; widget = widget->nextInFocusChain()) {
        if (PageControl1->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus && widget != Button4) {
            lastOnPages = widget;
        }
    }
    QWidget::setTabOrder(lastOnPages, Button4);
    QWidget::setTabOrder(Button4, m_openFolder);
}

void TForm1::createConnections()
{
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(m_stop, &QPushButton::clicked, m_paging, &SearchPaging::stop);
    connect(m_resume, &QPushButton::clicked, this, &TForm1::resumeSearch);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(m_openFolder, &QPushButton::clicked, this, [this] { openFolder(m_exportFolder); });
    // Enter where the seller has just typed what to search for asks for it, as "查询" does.
    connect(Edit_Key, &QLineEdit::returnPressed, this, &TForm1::Button3Click);
    // The spin box reads what was typed into it first, then its field reports the Enter.
    connect(m_pagesSpinBox->findChild<QLineEdit *>(), &QLineEdit::returnPressed, this, &TForm1::Button3Click);
    // The search's own appends raise the list's change notice too; only the user's edits stop it.
    connect(Memo1, &TitleMemo::edited, this, &TForm1::Memo1Change);
    SearchSession *search = m_search;
    connect(search, &SearchSession::loadBegan, this, &TForm1::WebBrowser1DownloadBegin);
    connect(m_paging, &SearchPaging::pageStarted, this, &TForm1::showProcessing);
    connect(m_paging, &SearchPaging::titlesChanged, this, &TForm1::WebBrowser1DownloadComplete);
    connect(m_paging, &SearchPaging::itemsChanged, m_itemsPage, &ItemsPage::setItems);
    connect(m_itemsPage, &ItemsPage::rowsShown, m_rootsPage, [this] {
        m_rootsPage->setAdItems(m_itemsPage->model().adRows());
        m_rootsPage->setTitleSales(m_itemsPage->model().salesByTitle());
    });
    connect(search, &SearchSession::wallDetected, this, &TForm1::WebBrowser1WallDetected);
    connect(search, &SearchSession::wallPassed, this, &TForm1::WebBrowser1WallPassed);
    // Each page's end gives the page back; the search's end is the paging's.
    connect(search, &SearchSession::finished, this, &TForm1::closeWallWindow);
    connect(m_paging, &SearchPaging::finished, this, &TForm1::WebBrowser1SearchFinished);
    // At once: nothing the page reports after the close may open the window again.
    connect(WebBrowser1, &ChromiumBrowser::wallClosed, search, &SearchSession::abandon);
    connect(WebBrowser1, &ChromiumBrowser::failed, this, &TForm1::showBrowserProblem);
    connect(m_loginKeeper, &LoginKeeper::changed, this, &TForm1::showLoginState);
    for (RememberLoginBox *box : {m_rememberLogin, m_wallNotice->rememberLoginBox()}) {
        connect(box, &RememberLoginBox::toggledByUser, m_loginKeeper, &LoginKeeper::setKept);
    }
    connect(m_logOut, &QPushButton::clicked, this, &TForm1::askToLogOut);
    connect(m_versionLabel, &QLabel::linkActivated, this, &openInDefaultBrowser);
    // An item goes the way of the window's other links.
    connect(m_itemsPage, &ItemsPage::openRequested, this, &openInDefaultBrowser);
    connect(m_itemsPage, &ItemsPage::exportRequested, this, [this] { exportTables(ExportSheetNames::Items); });
    connect(m_rootsPage, &RootsPage::exportRequested, this, [this] { exportTables(ExportSheetNames::Roots); });
}

void TForm1::FormCreate()
{
    reportFailures(this, [this] {
        setWindowTitle(SoftName + Edit_SoftVer->text());
        PageControl1->setTabText(PageControl1->indexOf(TabSheet1), SoftName);
        PageControl1->setAccessibleName(SoftName);
        TabSheet1->setAccessibleName(SoftName);
        TabSheet2->setAccessibleName(PageControl1->tabText(PageControl1->indexOf(TabSheet2)));
        Button1->setFocus();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The dictionary loads on its own thread once the window is there.
        m_rootsPage->startLoading();
        // Centred on the whole virtual desktop, once; afterwards the window stays where it is put.
        const QRect desktop = screen()->virtualGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(desktop.center());
        move(frame.topLeft());
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    endSearchForExit();
    QWidget::closeEvent(event);
}

void TForm1::endSearchForExit()
{
    // A switch of the kept login waits for the search's end: closed before it, the switch is carried
    // out all the same, with the login made so far.
    m_paging->end();
    m_loginKeeper->setSearchRunning(false);
}

void TForm1::Button1Click()
{
    close();
}

void TForm1::Button2Click()
{
    openInDefaultBrowser(buildUpdateAddress(UpdateHost, SoftCode, Edit_SoftVer->text()));
}

void TForm1::Button3Click()
{
    try {
        // A browser that could not start is tried again: it may have been installed meanwhile.
        if (WebBrowser1->process().state() == ChromiumProcess::State::Failed) {
            WebBrowser1->start(WebBrowser1->startOptions());
        }
        runQuery(*m_paging, *Memo1, *StatusBar1, m_searchHost, Edit_Key->text(), m_pagesSpinBox->value());
        m_query = {Edit_Key->text(), m_pagesSpinBox->value(), 0, QDateTime::currentDateTime(), {}};
        showSearchButtons(true);
        m_loginKeeper->setSearchRunning(true);
    } catch (...) {
        // The query fails silently; the user sees only what had already happened.
    }
}

void TForm1::Button4Click()
{
    openInDefaultBrowser(GroupLink);
}

void TForm1::Memo1Change()
{
    reportFailures(this, [this] {
        // The list is the user's from his first edit: the search ends, and nothing replaces it.
        if (!Memo1->isEmpty()) {
            m_paging->end();
        }
    });
}

void TForm1::WebBrowser1DownloadBegin()
{
    showProcessing();
}

void TForm1::showProcessing()
{
    // While the browser's window shows the page, the wall's text stays: the user is at work there.
    if (m_wallNotice->isVisible()) {
        return;
    }
    StatusBar1->setPanelText(StatusPanels::ActivityPanel, processingText(m_paging->page(), m_paging->pages()));
}

void TForm1::WebBrowser1DownloadComplete(const QStringList &titles)
{
    reportFailures(this, [&] { listTitles(*Memo1, *StatusBar1, titles); });
}

void TForm1::WebBrowser1WallDetected(WallKind kind)
{
    StatusBar1->setPanelText(StatusPanels::ActivityPanel, wallText(kind));
    m_wallNotice->show();
    m_wallNotice->raise();
}

void TForm1::WebBrowser1WallPassed()
{
    closeWallWindow();
    showProcessing();
}

void TForm1::WebBrowser1SearchFinished(SearchSession::Finish how, int count, int pagesRead)
{
    closeWallWindow();
    if (how == SearchSession::Finish::Done) {
        Memo1->scrollToTop();
    }
    StatusBar1->setPanelText(StatusPanels::ActivityPanel, finishText(how, m_paging->ending(), pagesRead,
                                                                     m_paging->pages(), m_search->redirectedTo()));
    // The focus on 停止 goes back to "查询", not on to whatever follows it.
    if (m_stop->hasFocus()) {
        Button3->setFocus(Qt::OtherFocusReason);
    }
    showSearchButtons(false);
    showTotal(*StatusBar1, count);
    m_query.pagesRead = pagesRead;
    // A switch of the kept login waited for this end; it carries the login made in this search.
    m_loginKeeper->setSearchRunning(false);
}

void TForm1::resumeSearch()
{
    try {
        m_paging->resume();
    } catch (...) {
        // As a query that fails: silently.
        return;
    }
    const bool focused = m_resume->hasFocus();
    showSearchButtons(true);
    if (focused) {
        m_stop->setFocus(Qt::OtherFocusReason);
    }
    m_loginKeeper->setSearchRunning(true);
}

void TForm1::showSearchButtons(bool running)
{
    const bool resumable = !running && m_paging->canResume();
    if (resumable) {
        m_resume->setText(resumeText(m_paging->page()));
        m_resume->setAccessibleName(m_resume->text());
    }
    m_resume->setVisible(resumable);
    m_stop->setVisible(!resumable);
    m_stop->setEnabled(running);
}

void TForm1::exportTables(const QString &pageSheet)
{
    // A copy of the tables as they are at the click: a search that goes on changes the pages, not the file.
    ExportQuery query = m_query;
    if (m_paging->Busy()) {
        query.pagesRead = m_paging->page() - 1;
    }
    query.version = QString::fromLatin1(KorvelaVersion);
    const ExportWorkbook workbook =
        exportWorkbook(m_itemsPage->exportRows(), m_rootsPage->exportRows(), m_rootsPage->table().titleCount, query);
    // Lines of the seller's own, with no search, are named after the program and the hour.
    const QString keyword = query.keyword.trimmed().isEmpty() ? SoftName : query.keyword;
    const QDateTime started = query.started.isValid() ? query.started : QDateTime::currentDateTime();
    auto *dialog = new ExportDialog(workbook, pageSheet, keyword, started, this);
    dialog->openIn(m_exportFolder);
    connect(dialog, &ExportDialog::saved, this, &TForm1::handleExported);
    dialog->open();
}

void TForm1::handleExported(const QString &path)
{
    m_exportFolder = QFileInfo(path).absolutePath();
    StatusBar1->setPanelText(StatusPanels::ActivityPanel, exportedText(path));
    m_openFolder->setToolTip(QDir::toNativeSeparators(m_exportFolder));
    m_openFolder->show();
}

void TForm1::showLoginState()
{
    const bool kept = m_loginKeeper->isKept();
    const QString problem = m_loginKeeper->problem();
    for (RememberLoginBox *box : {m_rememberLogin, m_wallNotice->rememberLoginBox()}) {
        box->setChecked(kept);
        box->setProblem(problem);
    }
    const QString state = m_loginKeeper->isLoggedIn() ? QStringLiteral("已登录") : QStringLiteral("未登录");
    m_loginState->setText(state);
    m_loginState->setAccessibleName(QStringLiteral("淘宝登录：") + state);
    if (!problem.isEmpty() && !m_paging->Busy()) {
        StatusBar1->setPanelText(StatusPanels::ActivityPanel, problem);
    }
}

void TForm1::askToLogOut()
{
    const bool wasKept = m_loginKeeper->isKept();
    auto *box = new QMessageBox(QMessageBox::Question, SoftName, QStringLiteral("退出淘宝登录，并删除本机保存的登录？"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("logOutMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(QStringLiteral("退出登录并清除"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("logOutConfirmPushButton"));
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    connect(yes, &QPushButton::clicked, this, [this, wasKept] {
        m_loginKeeper->logOutAndClear();
        if (m_loginKeeper->problem().isEmpty()) {
            StatusBar1->setPanelText(StatusPanels::ActivityPanel,
                                     wasKept ? QStringLiteral("已退出登录，并已删除本机保存的登录")
                                             : QStringLiteral("已退出登录"));
        }
    });
    box->open();
}

void TForm1::closeWallWindow()
{
    m_wallNotice->hide();
}

void TForm1::showBrowserProblem(const QString &text)
{
    // A search waiting for a browser that is not there would wait in vain.
    m_paging->end();
    StatusBar1->setPanelText(StatusPanels::ActivityPanel, text);
}
