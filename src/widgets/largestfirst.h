#pragma once

#include <QList>

class QTableView;

// A first click on the header of one of columns sorts from the largest down, as a seller looks for
// the dearest or the best-selling; the next click turns the order, as on any column.
void sortLargestFirst(QTableView *view, const QList<int> &columns);
