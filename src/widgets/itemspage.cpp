/*
 * Lays out the item table with its summary, filter and buttons, and keeps it in step with two
 * sources, the search's items and the title list. A change in either only starts a timer; when it
 * fires, showRows gives both to the model, whose rows pass through the filter model to the view.
 * The filter text skips the timer and narrows the view at once. The summary and the exported rows
 * are read through the filter model, so they follow its filter and sort order.
 */
#include "itemspage.h"

#include "itemfiltermodel.h"
#include "itemrowactions.h"
#include "itemsummary.h"
#include "itemtablemodel.h"
#include "largestfirst.h"
#include "tablecopy.h"
#include "titlememo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ItemsPage::ItemsPage(TitleMemo *titles, QWidget *parent) : QWidget(parent), m_titles(titles)
{
    createWidgets();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setTimerType(Qt::PreciseTimer);
    m_updateTimer->setInterval(UpdateMs);
    connect(m_updateTimer, &QTimer::timeout, this, &ItemsPage::showRows);
    connect(m_titles, &TitleMemo::linesChanged, this, &ItemsPage::scheduleUpdate);
}

void ItemsPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("itemsSummaryLabel"));
    layout->addWidget(m_summary);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("itemsFilterLineEdit"));
    m_filter->setPlaceholderText(QCoreApplication::translate("ItemsPage", "筛选：标题、店铺或地区含…"));
    m_filter->setAccessibleName(QCoreApplication::translate("ItemsPage", "筛选宝贝"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);

    m_model = new ItemTableModel(this);
    m_sorted = new ItemFilterModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorts by the raw numbers; the shown prices are text, in which 100.00 would come before
    // 59.00.
    m_sorted->setSortRole(ItemTableModel::SortRole);
    m_sorted->setSortLocaleAware(true);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("itemsTableView"));
    m_view->setAccessibleName(QCoreApplication::translate("ItemsPage", "宝贝明细表"));
    m_view->setModel(m_sorted);
    // Unsorted until the seller clicks a header: the search's order, page by page.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the indicator, so it has to be at no column by now.
    m_view->setSortingEnabled(true);
    // Called after setSortingEnabled: the view's own sort is connected first, so the turned,
    // descending sort comes last and stands.
    sortLargestFirst(m_view, {ItemTableModel::PriceColumn, ItemTableModel::SalesColumn});
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Arrows move between cells; Tab leaves the table, as it leaves every other control.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(22);
    // Sections are addressed by logical column, which neither moving nor hiding one changes.
    QHeaderView *header = m_view->horizontalHeader();
    header->setMinimumSectionSize(24);
    for (const int column : {ItemTableModel::PageColumn, ItemTableModel::PlaceColumn}) {
        header->resizeSection(column, 30);
    }
    // Narrower than the title's text, so 广告 stays in sight beside the shop.
    header->resizeSection(ItemTableModel::TitleColumn, TitleWidth);
    header->resizeSection(ItemTableModel::AddressColumn, AddressWidth);
    header->resizeSection(ItemTableModel::PriceColumn, 60);
    header->resizeSection(ItemTableModel::SalesColumn, 60);
    header->resizeSection(ItemTableModel::RegionColumn, 70);
    header->resizeSection(ItemTableModel::ShopColumn, 100);
    header->resizeSection(ItemTableModel::AdColumn, 36);
    // The copies carry these as the sheet does; the view has no room for them (the sales' tooltip
    // shows the card's words).
    m_view->setColumnHidden(ItemTableModel::SalesTextColumn, true);
    m_view->setColumnHidden(ItemTableModel::IdColumn, true);
    // 广告 stays in sight beside the shop; the long link comes last.
    header->moveSection(header->visualIndex(ItemTableModel::AdColumn),
                        header->visualIndex(ItemTableModel::AddressColumn));
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Filter first: the summary counts the rows the view shows.
        m_sorted->setText(text);
        updateSummary();
    });
    m_copier = new TableCopier(m_view, ItemTableModel::AddressColumn);
    auto *rowActions = new ItemRowActions(m_view, m_copier, ItemTableModel::AddressColumn);
    connect(rowActions, &ItemRowActions::openRequested, this, &ItemsPage::openRequested);
    layout->addWidget(m_view, 1);

    auto *copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    m_copyAll = new QPushButton(QCoreApplication::translate("ItemsPage", "复制全部"), this);
    m_copyAll->setObjectName(QStringLiteral("itemsCopyAllPushButton"));
    m_copyAll->setAccessibleName(QCoreApplication::translate("ItemsPage", "复制全部宝贝明细"));
    connect(m_copyAll, &QPushButton::clicked, m_copier, &TableCopier::copyAll);
    copyRow->addWidget(m_copyAll);
    m_export = new QPushButton(QCoreApplication::translate("ItemsPage", "导出…"), this);
    m_export->setObjectName(QStringLiteral("itemsExportPushButton"));
    m_export->setAccessibleName(QCoreApplication::translate("ItemsPage", "导出宝贝明细"));
    m_export->setAccessibleDescription(
        QCoreApplication::translate("ItemsPage", "把宝贝明细和标题词根保存为 Excel 或 CSV 文件"));
    connect(m_export, &QPushButton::clicked, this, &ItemsPage::exportRequested);
    copyRow->addWidget(m_export);
    layout->addLayout(copyRow);

    // Comes last, as it reads the model and sets the label and the export button made above.
    updateSummary();
}

void ItemsPage::setItems(const Items &items)
{
    // Only kept here; the model gets the items when the timer fires, so of several calls within an
    // interval the last one counts.
    m_items = items;
    scheduleUpdate();
}

void ItemsPage::copyAll() const
{
    m_copier->copyAll();
}

void ItemsPage::scheduleUpdate()
{
    // At most one update per UpdateMs, however fast the list changes.
    if (!m_updateTimer->isActive()) {
        // A running timer isn't restarted, which would put the update off as long as changes kept
        // coming: changes at 0, 50 and 190 ms share the update at 200.
        m_updateTimer->start();
    }
}

void ItemsPage::showRows()
{
    // The lines are read now rather than at the signal, so the model gets the latest list.
    m_model->setItems(m_items, m_titles->lines());
    updateSummary();
    // Sent after the summary is set, and also when the rows turned out the same.
    emit rowsShown();
}

Items ItemsPage::shownRows() const
{
    const Items &rows = m_model->rows();
    Items shown;
    shown.reserve(m_sorted->rowCount());
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        // The model keeps the search's order, so each shown row is mapped back: with source rows 0
        // to 2 sorted as 2, 0, 1, row 0 here takes item 2.
        shown.append(rows.at(m_sorted->mapToSource(m_sorted->index(r, 0)).row()));
    }
    return shown;
}

QVector<ExportItem> ItemsPage::exportRows() const
{
    QVector<ExportItem> items;
    const Items shown = shownRows();
    items.reserve(shown.size());
    for (const Item &item : shown) {
        const std::optional<double> sales = item.sales ? std::optional<double>(double(*item.sales)) : std::nullopt;
        items.append({item.page, item.place, item.title, item.price, sales, item.salesText, item.region, item.shop,
                      item.id, item.address, item.ad});
    }
    return items;
}

void ItemsPage::updateSummary()
{
    m_export->setEnabled(m_model->rowCount() > 0);
    // Of the rows shown: a filter narrows the figures too.
    const Items shown = shownRows();
    QString text = itemsSummaryText(shown);
    const QString prices = itemsPriceText(shown);
    if (!prices.isEmpty()) {
        text += u'\n' + prices;
    }
    m_summary->setText(text);
    m_summary->setAccessibleName(m_summary->text());
}

void ItemsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view takes its new size from the layout after this event.
    QMetaObject::invokeMethod(this, &ItemsPage::fitTextColumns, Qt::QueuedConnection);
}

void ItemsPage::fitTextColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    int others = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column != ItemTableModel::TitleColumn && column != ItemTableModel::AddressColumn &&
            !header->isSectionHidden(column)) {
            // The other columns keep their widths, also ones the seller dragged.
            others += header->sectionSize(column);
        }
    }
    // At the widths set in createWidgets the others take 386, so a viewport 756 wide leaves 756 -
    // 386 - 170 - 100 = 100; one under 656 gives 0, and the two columns keep their base widths.
    const int extra = std::max(0, m_view->viewport()->width() - others - TitleWidth - AddressWidth);
    header->resizeSection(ItemTableModel::TitleColumn, TitleWidth + extra * 2 / 3);
    // Takes what the title left rather than a third of its own, so rounding loses no pixel: of
    // 100, 66 go to the title (236) and 34 to the link (134).
    header->resizeSection(ItemTableModel::AddressColumn, AddressWidth + extra - extra * 2 / 3);
}
