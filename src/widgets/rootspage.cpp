/*
 * Counts the root words of a title list on a worker thread and shows them in a sortable table,
 * with sales sums, the seller's own words and a check of one typed title. Changes to the list go
 * through scheduleUpdate, edits of the seller's words go straight to requestBuild, and one build
 * at a time is queued to the worker. handleBuilt then takes over the table together with the lines
 * it was built from, and refreshes what depends on them. Nothing is built until startLoading has
 * run and handleLoaded has reported a dictionary.
 */
#include "rootspage.h"

#include "largestfirst.h"
#include "rootsworker.h"
#include "roottablemodel.h"
#include "tablecopy.h"
#include "titlecheck.h"
#include "titlememo.h"
#include "wordlists.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Drops blank lines and keeps the others untrimmed and in order. Roots refer to titles by their
// place in this result, not in the raw list: of the lines "a", "" and "b", the title "b" has place
// 1.
QStringList titleLines(const QStringList &lines)
{
    QStringList titles;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty()) {
            titles.append(line);
        }
    }
    return titles;
}
} // namespace

RootsPage::RootsPage(TitleMemo *titles, const QString &dictionaryDir, QWidget *parent)
    : QWidget(parent), m_titles(titles), m_dictionaryDir(dictionaryDir)
{
    // Runs before the timer exists, so nothing in createWidgets may reach scheduleUpdate, for
    // instance by ticking the box once it is connected. requestBuild is reached, but returns
    // because the dictionary is not loaded yet.
    createWidgets();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setTimerType(Qt::PreciseTimer);
    m_updateTimer->setInterval(UpdateMs);
    connect(m_updateTimer, &QTimer::timeout, this, &RootsPage::requestBuild);
    connect(m_titles, &TitleMemo::linesChanged, this, &RootsPage::scheduleUpdate);

    m_thread.setObjectName(QStringLiteral("korvela-roots"));
    // Has no parent, since moveToThread refuses an object with one; the destructor deletes it
    // instead. Its signals come from the other thread, so both handlers are queued to the page's
    // thread and may touch widgets.
    m_worker = new RootsWorker;
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &RootsWorker::loaded, this, &RootsPage::handleLoaded);
    connect(m_worker, &RootsWorker::built, this, &RootsPage::handleBuilt);
    m_thread.start();
}

RootsPage::~RootsPage()
{
    // A build under way stops at its next title instead of holding the window's close.
    m_thread.requestInterruption();
    // quit takes effect once the worker is back in its event loop, so wait lasts as long as the
    // step it is in. The wait must come before the delete and before m_thread goes, as a running
    // QThread must not be destroyed.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void RootsPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("rootsSummaryLabel"));
    layout->addWidget(m_summary);

    m_model = new RootTableModel(this);
    m_sorted = new RootSortModel(this);
    m_sorted->setSourceModel(m_model);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("rootsTableView"));
    m_view->setAccessibleName(QCoreApplication::translate("RootsPage", "标题词根表"));
    m_view->setModel(m_sorted);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(RootTableModel::TitlesColumn, Qt::DescendingOrder);
    // 提示 too: its first click puts the red rows first.
    sortLargestFirst(m_view, {RootTableModel::TitlesColumn, RootTableModel::SalesColumn, RootTableModel::ShareColumn,
                              RootTableModel::HintColumn});
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Arrows move between cells; Tab leaves the table, as it leaves every other control.
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setSectionResizeMode(RootTableModel::WordColumn, QHeaderView::Stretch);
    m_copier = new TableCopier(m_view);
    layout->addWidget(m_view, 1);
    m_rootTitles = new QLabel(this);
    m_rootTitles->setObjectName(QStringLiteral("rootTitlesLabel"));
    m_rootTitles->setWordWrap(true);
    m_rootTitles->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_rootTitles);
    // The view has a selection model only from setModel on, so this connection cannot move above
    // it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RootsPage::showRootTitles);
    // A reset clears the current row without emitting currentRowChanged; without this the label
    // would keep the titles of a root from the previous table.
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &RootsPage::showRootTitles);

    auto *copyRow = new QHBoxLayout;
    m_withAds = new QCheckBox(QCoreApplication::translate("RootsPage", "含广告宝贝"), this);
    m_withAds->setObjectName(QStringLiteral("withAdsCheckBox"));
    m_withAds->setAccessibleName(m_withAds->text());
    m_withAds->setAccessibleDescription(
        QCoreApplication::translate("RootsPage", "词根也统计只以广告出现的宝贝的标题和销量"));
    connect(m_withAds, &QCheckBox::toggled, this, &RootsPage::scheduleUpdate);
    copyRow->addWidget(m_withAds);
    copyRow->addStretch(1);
    m_copyAll = new QPushButton(QCoreApplication::translate("RootsPage", "复制全部"), this);
    m_copyAll->setObjectName(QStringLiteral("copyAllPushButton"));
    m_copyAll->setAccessibleName(m_copyAll->text());
    connect(m_copyAll, &QPushButton::clicked, m_copier, &TableCopier::copyAll);
    copyRow->addWidget(m_copyAll);
    m_export = new QPushButton(QCoreApplication::translate("RootsPage", "导出…"), this);
    m_export->setObjectName(QStringLiteral("exportPushButton"));
    m_export->setAccessibleName(m_export->text());
    m_export->setAccessibleDescription(
        QCoreApplication::translate("RootsPage", "把宝贝明细和标题词根保存为 Excel 或 CSV 文件"));
    connect(m_export, &QPushButton::clicked, this, &RootsPage::exportRequested);
    copyRow->addWidget(m_export);
    layout->addLayout(copyRow);
    createSellerWordsRow(layout);

    auto *titleRow = new QHBoxLayout;
    auto *myTitleLabel = new QLabel(QCoreApplication::translate("RootsPage", "我的标题"), this);
    myTitleLabel->setObjectName(QStringLiteral("myTitleLabel"));
    m_myTitle = new QLineEdit(this);
    m_myTitle->setObjectName(QStringLiteral("myTitleLineEdit"));
    m_myTitle->setAccessibleName(myTitleLabel->text());
    myTitleLabel->setBuddy(m_myTitle);
    connect(m_myTitle, &QLineEdit::textChanged, this, &RootsPage::updateTitleCheck);
    titleRow->addWidget(myTitleLabel);
    titleRow->addWidget(m_myTitle, 1);
    layout->addLayout(titleRow);

    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("titleCheckLabel"));
    m_check->setWordWrap(true);
    m_check->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_check);

    // Brings labels and button to their state for an empty table: the loading text, a length of 0,
    // export disabled and no root titles.
    updateSummary();
    updateTitleCheck();
    updateExportButton();
    showRootTitles();
}

void RootsPage::startLoading()
{
    // Every state but NotLoaded ends here, so a second call queues no second load, and a
    // dictionary found missing is not looked for again by this page.
    if (m_dictionary != Dictionary::NotLoaded) {
        return;
    }
    m_dictionary = Dictionary::Loading;
    updateSummary();
    // The lambda runs on the worker's thread, so it carries copies of the pointer and the path
    // instead of reading the page's members there.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, dir = m_dictionaryDir] { worker->load(dir); }, Qt::QueuedConnection);
}

// Refers to the model's own table, which the next handleBuilt overwrites in place: a caller must
// not keep references to its roots across a return to the event loop.
const RootTable &RootsPage::table() const
{
    return m_model->table();
}

void RootsPage::handleLoaded(bool ok)
{
    // Set before the calls below, because updateSummary picks its text by it and requestBuild does
    // nothing unless it is Loaded.
    m_dictionary = ok ? Dictionary::Loaded : Dictionary::Missing;
    m_view->setEnabled(ok);
    m_copyAll->setEnabled(ok);
    updateSummary();
    updateExportButton();
    if (ok) {
        // This build takes the list as it is now, so an update the appends armed would build it twice.
        m_updateTimer->stop();
        requestBuild();
    }
}

void RootsPage::scheduleUpdate()
{
    // At most one build per UpdateMs, however fast the list changes.
    if (!m_updateTimer->isActive()) {
        m_updateTimer->start();
    }
}

// Queues a build of the current titles and words. While one is running it only notes that another
// is wanted, so any number of requests during a build lead to a single further one.
void RootsPage::requestBuild()
{
    if (m_dictionary != Dictionary::Loaded) {
        return;
    }
    if (m_buildInFlight != 0) {
        m_buildWanted = true;
        return;
    }
    m_buildWanted = false;
    QStringList titles = buildTitles();
    // One build for one state of the list and the seller's words: an edit undone before its
    // update came needs none.
    if (m_tableBuilt && titles == m_tableTitles && m_sellerWords == m_tableSellerWords) {
        return;
    }
    // Ids start at 1, so 0 can mean that no build is in flight. The inputs are kept beside the id
    // because the list and the words may change before the result arrives.
    m_buildInFlight = ++m_buildCounter;
    m_buildTitles = std::move(titles);
    m_buildSellerWords = m_sellerWords;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, id = m_buildInFlight, titles = m_buildTitles, words = m_buildSellerWords] {
            worker->build(id, titles, words);
        },
        Qt::QueuedConnection);
}

// The list's own lines all stay, repeated ones too; an ad's title joins only if no line equals it
// apart from case, so "Red Cup" in the list keeps out "RED CUP". m_adTitles holds no such repeats
// itself, so the set need not grow in the loop.
QStringList RootsPage::buildTitles() const
{
    QStringList titles = titleLines(m_titles->lines());
    if (m_withAds->isChecked()) {
        QSet<QString> listed;
        for (const QString &title : std::as_const(titles)) {
            listed.insert(title.toCaseFolded());
        }
        for (const QString &title : m_adTitles) {
            if (!listed.contains(title.toCaseFolded())) {
                titles.append(title);
            }
        }
    }
    return titles;
}

void RootsPage::handleBuilt(quint64 id, const RootTable &table)
{
    if (id != m_buildInFlight) {
        return;
    }
    m_buildInFlight = 0;
    m_tableBuilt = true;
    // Replaced before setTable, whose reset calls showRootTitles at once: the new roots'
    // titleIndexes point into these lines, not into the previous ones.
    m_tableTitles = m_buildTitles;
    m_tableSellerWords = m_buildSellerWords;
    m_model->setTable(table);
    // Needed after every setTable, which drops the sums because they were in the order of the old
    // roots.
    updateSales();
    updateTitleCheck();
    updateExportButton();
    emit tableShown();
    // Goes through the timer rather than straight to requestBuild, so changes still arriving are
    // gathered into the next build.
    if (m_buildWanted) {
        scheduleUpdate();
    }
}

void RootsPage::updateSummary()
{
    switch (m_dictionary) {
    case Dictionary::Missing:
        m_summary->setText(QCoreApplication::translate("RootsPage", "未找到中文词典：请安装 python3-jieba"));
        break;
    case Dictionary::NotLoaded:
    case Dictionary::Loading:
        m_summary->setText(QCoreApplication::translate("RootsPage", "正在载入中文词典..."));
        break;
    case Dictionary::Loaded: {
        const RootTable &shown = m_model->table();
        QString text = QCoreApplication::translate("RootsPage", "共%1条标题，%2个词根")
                           .arg(shown.titleCount)
                           .arg(shown.roots.size());
        // Left out until a title, or an ad that counts, has sales, so that unknown sales do not
        // read as a total.
        if (!m_titleSales.isEmpty() || (m_withAds->isChecked() && !m_adSales.isEmpty())) {
            text += QCoreApplication::translate("RootsPage", "，销量合计%1").arg(m_salesTotal.text());
        }
        if (shown.forbiddenTitles > 0) {
            text += QCoreApplication::translate("RootsPage", "，%1条含违禁词").arg(shown.forbiddenTitles);
        }
        m_summary->setText(text);
        break;
    }
    }
    m_summary->setAccessibleName(m_summary->text());
}

void RootsPage::setTitleSales(const QHash<QString, SalesSum> &salesByTitle)
{
    m_titleSales = salesByTitle;
    updateSales();
}

// Keeps one entry per case-folded title: the first spelling met goes to the table, and the sales
// of all ads under it are added up. Both are stored even while the box is unticked, so a later
// tick finds them.
void RootsPage::setAdItems(const Items &ads)
{
    QStringList titles;
    QHash<QString, SalesSum> sales;
    QSet<QString> seen;
    for (const Item &ad : ads) {
        const QString key = ad.title.toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            titles.append(ad.title);
        }
        // An ad without sales makes no entry, so an empty m_adSales means that the ads have
        // nothing to add; updateSales and updateSummary rely on that.
        if (ad.sales) {
            sales[key].add(ad);
        }
    }
    const bool titlesChanged = titles != m_adTitles;
    m_adTitles = titles;
    m_adSales = sales;
    if (!m_withAds->isChecked()) {
        return;
    }
    // New sales under the same titles need no build: updateSales works them out on the table
    // already shown.
    if (titlesChanged) {
        scheduleUpdate();
    }
    updateSales();
}

// The key must be case-folded already, as both hashes are keyed that way. A title unknown to a
// hash adds an empty sum.
SalesSum RootsPage::salesOfTitle(const QString &key) const
{
    SalesSum sales = m_titleSales.value(key);
    if (m_withAds->isChecked()) {
        sales.add(m_adSales.value(key));
    }
    return sales;
}

// Works out the overall total and one sum per root of the table shown. The total adds titles, not
// rows: a title with three roots is part of three rows, and adding those would count its sales
// three times.
void RootsPage::updateSales()
{
    const bool withAds = m_withAds->isChecked() && !m_adSales.isEmpty();
    m_salesTotal = {};
    for (const SalesSum &sales : std::as_const(m_titleSales)) {
        m_salesTotal.add(sales);
    }
    if (withAds) {
        for (const SalesSum &sales : std::as_const(m_adSales)) {
            m_salesTotal.add(sales);
        }
    }
    // Stays empty when no sales are known, which leaves the column blank. Otherwise it gets one
    // entry per root in the table's order, the only size setSales accepts.
    QVector<SalesSum> perRoot;
    if (!m_titleSales.isEmpty() || withAds) {
        const QVector<Root> &roots = m_model->table().roots;
        perRoot.reserve(roots.size());
        for (const Root &root : roots) {
            // An item counts once for a root, whichever of the list's lines name it.
            QSet<QString> counted;
            SalesSum sum;
            for (const int title : root.titleIndexes) {
                const QString key = m_tableTitles.value(title).toCaseFolded();
                // With the lines "Red Cup" and "red cup" and 120 sold under that title, the root
                // gets 120, not 240.
                if (!counted.contains(key)) {
                    counted.insert(key);
                    sum.add(salesOfTitle(key));
                }
            }
            perRoot.append(sum);
        }
    }
    m_model->setSales(perRoot);
    updateSummary();
}

// Runs on every edit of the title, and after a build because the roots it is compared with have
// changed. A length of exactly TitleLengthLimit is still unmarked; one more, or a forbidden word,
// turns the text red.
void RootsPage::updateTitleCheck()
{
    const QString title = m_myTitle->text();
    bool faulty = false;
    if (title.isEmpty()) {
        m_check->setText(QStringLiteral("0/%1").arg(TitleLengthLimit));
    } else {
        const TitleCheck check = checkTitle(title, m_model->table(), rulesWith(m_sellerWords));
        m_check->setText(titleCheckText(check));
        faulty = check.length > TitleLengthLimit || !check.forbidden.isEmpty();
    }
    m_check->setStyleSheet(faulty ? QStringLiteral("color: #c00000;") : QString());
    // The red is for the eye; a screen reader says the name, so the result goes into it.
    m_check->setAccessibleName(QCoreApplication::translate("RootsPage", "标题检查：%1").arg(m_check->text()));
}

QVector<ExportRoot> RootsPage::exportRows() const
{
    const RootTable &table = m_model->table();
    QVector<ExportRoot> rows;
    rows.reserve(m_sorted->rowCount());
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        // r counts rows as sorted, so it is mapped back first: a source row is the root's place in
        // table.roots.
        const Root &root = table.roots.at(m_sorted->mapToSource(m_sorted->index(r, 0)).row());
        // Blank, as in the view, until an item of the search has sales; a number, "+" or not.
        const QModelIndex sales = m_sorted->index(r, RootTableModel::SalesColumn);
        // SortRole gives a number even for a blank cell, so the display value decides whether
        // there are sales at all.
        rows.append({root.word, root.titles,
                     sales.data().isValid() ? std::optional<double>(sales.data(RootTableModel::SortRole).toDouble())
                                            : std::nullopt,
                     root.first, root.forbidden, root.sellers});
    }
    return rows;
}

void RootsPage::createSellerWordsRow(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QCoreApplication::translate("RootsPage", "自定义词"), this);
    m_sellerWord = new QLineEdit(this);
    m_sellerWord->setObjectName(QStringLiteral("sellerWordLineEdit"));
    m_sellerWord->setAccessibleName(label->text());
    m_sellerWord->setPlaceholderText(QCoreApplication::translate("RootsPage", "品牌、型号、新词"));
    label->setBuddy(m_sellerWord);
    row->addWidget(label);
    row->addWidget(m_sellerWord, 1);
    // Adds a button at the row's end, so the order of the calls is the order on screen. A handler
    // runs long after this function has returned and must not capture its locals by reference.
    const auto button = [&](const char *text, const char *name, auto handler) {
        auto *push = new QPushButton(QCoreApplication::translate("RootsPage", text), this);
        push->setObjectName(QString::fromLatin1(name));
        push->setAccessibleName(push->text());
        connect(push, &QPushButton::clicked, this, handler);
        row->addWidget(push);
        return push;
    };
    button("加为词根", "addSellerWordPushButton", [this] { changeSellerWords(true); });
    // Without a word typed, the table's selected row.
    button("不是词根", "notRootPushButton", [this] { changeSellerWords(false); });
    button("保存我的词", "saveSellerWordsPushButton", [this] {
        QString problem;
        // The write is the condition, so problem is filled before the failing branch reads it.
        updateSellerWords(writeSellerWords(m_sellerWordsFile, m_sellerWords, &problem)
                              ? QCoreApplication::translate("RootsPage", "已保存")
                              : QCoreApplication::translate("RootsPage", "未能保存：%1").arg(problem));
    });
    button("清除我的词", "clearSellerWordsPushButton", [this] {
        // The words leave memory whether or not the file can be removed; if it stays, the next
        // read of it brings them back, hence the message.
        m_sellerWords = {};
        const bool removed = removeSellerWords(m_sellerWordsFile);
        requestBuild();
        updateSellerWords(removed ? QString() : QCoreApplication::translate("RootsPage", "未能删除保存的词"));
    });
    layout->addLayout(row);
    m_sellerWordsLabel = new QLabel(this);
    m_sellerWordsLabel->setObjectName(QStringLiteral("sellerWordsLabel"));
    m_sellerWordsLabel->setWordWrap(true);
    layout->addWidget(m_sellerWordsLabel);
    // Comes last because it fills m_sellerWordsLabel, which has to exist by then.
    setSellerWordsFile(defaultSellerWordsFile());
}

// Replaces the words in memory, unsaved ones included, by those read from path. Once the
// dictionary is loaded, the table is rebuilt with them.
void RootsPage::setSellerWordsFile(const QString &path)
{
    m_sellerWordsFile = path;
    m_sellerWords = readSellerWords(path);
    updateSellerWords();
    requestBuild();
}

// own adds a root, otherwise the word is excluded as one; only excluding falls back to the table's
// current row. If the add returns false, the typed text stays and no build is asked for. The file
// is not written here, only by "保存我的词".
void RootsPage::changeSellerWords(bool own)
{
    QString word = m_sellerWord->text().trimmed();
    const QModelIndex selected = m_view->currentIndex();
    if (word.isEmpty() && !own && selected.isValid()) {
        word = m_sorted->index(selected.row(), RootTableModel::WordColumn).data().toString();
    }
    if (own ? m_sellerWords.addOwn(word) : m_sellerWords.addNotRoot(word)) {
        m_sellerWord->clear();
        requestBuild();
    }
    updateSellerWords();
}

// The status lasts until the next call, since the text is put together anew each time. With no
// words and no status the label is hidden and takes no room.
void RootsPage::updateSellerWords(const QString &status)
{
    QStringList parts;
    if (!m_sellerWords.own.isEmpty()) {
        parts.append(QCoreApplication::translate("RootsPage", "我的词：%1").arg(m_sellerWords.own.join(u' ')));
    }
    if (!m_sellerWords.notRoots.isEmpty()) {
        parts.append(QCoreApplication::translate("RootsPage", "不是词根：%1").arg(m_sellerWords.notRoots.join(u' ')));
    }
    if (!status.isEmpty()) {
        parts.append(status);
    }
    m_sellerWordsLabel->setText(parts.join(QStringLiteral("  ")));
    m_sellerWordsLabel->setVisible(!parts.isEmpty());
}

// The current row is a sorted one and is mapped before it picks a root, whose titleIndexes then
// pick from m_tableTitles. With five titles the label gives the count 5, three of them and "…",
// and the tooltip holds all five.
void RootsPage::showRootTitles()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) {
        m_rootTitles->clear();
        m_rootTitles->hide();
        return;
    }
    const Root &root = m_model->table().roots.at(m_sorted->mapToSource(current).row());
    QStringList titles;
    for (const int title : root.titleIndexes) {
        titles.append(m_tableTitles.value(title));
    }
    // A few lines here; every one in the tooltip.
    constexpr int Shown = 3;
    QString text = QCoreApplication::translate("RootsPage", "含“%1”的标题（%2条）：%3")
                       .arg(root.word)
                       .arg(titles.size())
                       .arg(QStringList(titles.mid(0, Shown)).join(QStringLiteral(" ／ ")));
    if (titles.size() > Shown) {
        text += QStringLiteral(" …");
    }
    m_rootTitles->setText(text);
    m_rootTitles->setToolTip(titles.join(u'\n'));
    m_rootTitles->setAccessibleName(text);
    m_rootTitles->show();
}

// Goes by the model's rows, so it has to run after each setTable: a build without roots disables
// the button again.
void RootsPage::updateExportButton()
{
    m_export->setEnabled(m_model->rowCount() > 0);
}
