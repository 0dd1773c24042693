#pragma once

#include "exportsheets.h"
#include "item.h"

#include <QWidget>

class ItemTableModel;
class QLabel;
class QPushButton;
class ItemFilterModel;
class QLineEdit;
class QTableView;
class QTimer;
class TableCopier;
class TitleMemo;

// The page "宝贝明细": each item of the search in a row, with its price, sales, place and shop,
// while the title list names it. It follows the list, whoever changes it, and the search's items,
// at most every UpdateMs.
class ItemsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemsPage)

public:
    static constexpr int UpdateMs = 200;
    // The title's and the link's columns as the window's own size leaves room for them.
    static constexpr int TitleWidth = 170;
    static constexpr int AddressWidth = 100;

    explicit ItemsPage(TitleMemo *titles, QWidget *parent = nullptr);

    // The items a search found so far; a new search begins with none.
    void setItems(const Items &items);
    const ItemTableModel &model() const { return *m_model; }
    void copyAll() const;
    // The rows in the view's order, for a file.
    QVector<ExportItem> exportRows() const;

signals:
    // The rows follow the list's lines and the items now (for the root page, tests and benchmarks).
    void rowsShown();
    // The seller asked for the tables in a file.
    void exportRequested();
    // The seller asked to see an item in the default browser (a web address).
    void openRequested(const QString &address);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createWidgets();
    // Room the columns leave in a wide page (a window of its own) goes to the titles and links.
    void fitTextColumns();
    void scheduleUpdate();
    void showRows();
    void updateSummary();
    // The rows the view shows, in its order.
    Items shownRows() const;

    TitleMemo *m_titles;
    Items m_items;

    QLabel *m_summary = nullptr;
    QLineEdit *m_filter = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_copyAll = nullptr;
    QPushButton *m_export = nullptr;
    ItemTableModel *m_model = nullptr;
    ItemFilterModel *m_sorted = nullptr;
    TableCopier *m_copier = nullptr;
    QTimer *m_updateTimer = nullptr;
};
