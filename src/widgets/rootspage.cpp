#include "rootspage.h"

#include "rootsworker.h"
#include "roottablemodel.h"
#include "titlecheck.h"
#include "titlememo.h"
#include "wordlists.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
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
    createWidgets();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setTimerType(Qt::PreciseTimer);
    m_updateTimer->setInterval(UpdateMs);
    connect(m_updateTimer, &QTimer::timeout, this, &RootsPage::requestBuild);
    connect(m_titles, &TitleMemo::linesChanged, this, &RootsPage::scheduleUpdate);

    m_thread.setObjectName(QStringLiteral("korvela-roots"));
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
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->horizontalHeader()->setSectionResizeMode(RootTableModel::WordColumn, QHeaderView::Stretch);
    m_view->installEventFilter(this);
    layout->addWidget(m_view, 1);

    auto *copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    m_copyAll = new QPushButton(QCoreApplication::translate("RootsPage", "复制全部"), this);
    m_copyAll->setObjectName(QStringLiteral("copyAllPushButton"));
    m_copyAll->setAccessibleName(m_copyAll->text());
    connect(m_copyAll, &QPushButton::clicked, this, &RootsPage::copyAll);
    copyRow->addWidget(m_copyAll);
    layout->addLayout(copyRow);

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

    updateSummary();
    updateTitleCheck();
}

void RootsPage::startLoading()
{
    if (m_dictionary != Dictionary::NotLoaded) {
        return;
    }
    m_dictionary = Dictionary::Loading;
    updateSummary();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, dir = m_dictionaryDir] { worker->load(dir); }, Qt::QueuedConnection);
}

const RootTable &RootsPage::table() const
{
    return m_model->table();
}

void RootsPage::handleLoaded(bool ok)
{
    m_dictionary = ok ? Dictionary::Loaded : Dictionary::Missing;
    m_view->setEnabled(ok);
    m_copyAll->setEnabled(ok);
    updateSummary();
    if (ok) {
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
    m_buildInFlight = ++m_buildCounter;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, id = m_buildInFlight, titles = titleLines(m_titles->lines())] {
            worker->build(id, titles);
        },
        Qt::QueuedConnection);
}

void RootsPage::handleBuilt(quint64 id, const RootTable &table)
{
    if (id != m_buildInFlight) {
        return;
    }
    m_buildInFlight = 0;
    m_model->setTable(table);
    updateSummary();
    updateTitleCheck();
    emit tableShown();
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
        if (shown.forbiddenTitles > 0) {
            text += QCoreApplication::translate("RootsPage", "，%1条含违禁词").arg(shown.forbiddenTitles);
        }
        m_summary->setText(text);
        break;
    }
    }
    m_summary->setAccessibleName(m_summary->text());
}

void RootsPage::updateTitleCheck()
{
    const QString title = m_myTitle->text();
    bool faulty = false;
    if (title.isEmpty()) {
        m_check->setText(QStringLiteral("0/%1").arg(TitleLengthLimit));
    } else {
        const TitleCheck check = checkTitle(title, m_model->table(), wordRules());
        m_check->setText(titleCheckText(check));
        faulty = check.length > TitleLengthLimit || !check.forbidden.isEmpty();
    }
    m_check->setStyleSheet(faulty ? QStringLiteral("color: #c00000;") : QString());
    // The red is for the eye; a screen reader says the name, so the result goes into it.
    m_check->setAccessibleName(QCoreApplication::translate("RootsPage", "标题检查：%1").arg(m_check->text()));
}

QString RootsPage::rowsAsText(const QList<int> &rows, bool withHeader) const
{
    QStringList lines;
    const int columns = m_sorted->columnCount();
    if (withHeader) {
        QStringList header;
        for (int c = 0; c < columns; ++c) {
            header.append(m_sorted->headerData(c, Qt::Horizontal).toString());
        }
        lines.append(header.join(u'\t'));
    }
    for (const int row : rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            cells.append(m_sorted->index(row, c).data().toString());
        }
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n') + u'\n';
}

QString RootsPage::tableAsHtml() const
{
    QString html = QStringLiteral("<table><tr>");
    const int columns = m_sorted->columnCount();
    for (int c = 0; c < columns; ++c) {
        html += QStringLiteral("<th>") + m_sorted->headerData(c, Qt::Horizontal).toString().toHtmlEscaped() +
                QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c) {
            html += QStringLiteral("<td>") + m_sorted->index(r, c).data().toString().toHtmlEscaped() +
                    QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void RootsPage::copySelection()
{
    QList<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected) {
        rows.append(index.row());
    }
    if (rows.isEmpty()) {
        return;
    }
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(rowsAsText(rows, false));
}

void RootsPage::copyAll()
{
    QList<int> rows;
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        rows.append(r);
    }
    auto *data = new QMimeData;
    data->setText(rowsAsText(rows, true));
    data->setHtml(tableAsHtml());
    QApplication::clipboard()->setMimeData(data);
}

bool RootsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
