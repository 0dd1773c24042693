/*
 * Turns a header's first ascending click on chosen columns into a descending sort.
 */
#include "largestfirst.h"

#include <QHeaderView>
#include <QTableView>

#include <memory>

void sortLargestFirst(QTableView *view, const QList<int> &columns)
{
    QHeaderView *header = view->horizontalHeader();
    auto last = std::make_shared<int>(header->sortIndicatorSection());
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header,
                     [header, columns, last](int section, Qt::SortOrder order) {
                         // last is updated before setSortIndicator, whose signal runs this again
                         // and must find no new column: going from -1 to 3 ascending is turned,
                         // the next click on 3 is left.
                         const bool newColumn = section != *last;
                         *last = section;
                         if (newColumn && columns.contains(section) && order == Qt::AscendingOrder) {
                             // The view sorts on this change too, so the rows follow the arrow.
                             header->setSortIndicator(section, Qt::DescendingOrder);
                         }
                     });
}
