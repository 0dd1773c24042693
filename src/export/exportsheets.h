#pragma once

#include "exporttable.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// The three sheets of an export, each built from plain rows, so the pages hand over what they show
// and the sheets stay free of models and widgets.

namespace ExportSheetNames {
inline const QString Items = QStringLiteral("宝贝明细");
inline const QString Roots = QStringLiteral("标题词根");
inline const QString Query = QStringLiteral("查询");
} // namespace ExportSheetNames

/// Excel's bound on the characters of a cell (UTF-16 units), and the end of a text cut to it.
constexpr qsizetype MaxCellLength = 32767;
inline const QString CutMark = QStringLiteral("…（已截断）");

/// One item of the results as the item table holds it.
struct ExportItem
{
    int page = 0;
    int place = 0;
    QString title;
    std::optional<double> price;
    std::optional<double> sales;
    QString salesText; // as the card wrote it ("1万+人付款")
    QString region;
    QString shop;
    QString id;
    QString address;
    bool ad = false; // met only through ads
};

/// One row of the root table.
struct ExportRoot
{
    QString word;
    int titles = 0;
    std::optional<double> sales;
    int first = 0;
    bool forbidden = false;
    bool sellers = false; // one of the seller's own words
};

/// What was searched: the keyword, the pages asked for and read, when it began, the program's version.
struct ExportQuery
{
    QString keyword;
    int pagesAsked = 0;
    int pagesRead = 0;
    QDateTime started;
    QString version;
};

/// "宝贝明细": 页, 位, 标题, 价格 (0.00), 销量, 销量原文, 地区, 店铺, 宝贝ID (text: Excel shows a number of
/// more than 11 digits in scientific notation), 链接, 广告 ("广告" or empty). A missing price or sales is
/// an empty cell.
ExportSheet itemsSheet(const QVector<ExportItem> &items);
/// "标题词根" in the order given: 词根, 标题数, 销量, 占比 (标题数 of titleCount, 0%), 首现, 提示.
ExportSheet rootsSheet(const QVector<ExportRoot> &roots, int titleCount);
/// "查询": one row under its header.
ExportSheet querySheet(const ExportQuery &query);
/// The workbook of the three sheets.
ExportWorkbook exportWorkbook(const QVector<ExportItem> &items, const QVector<ExportRoot> &roots, int titleCount,
                              const ExportQuery &query);
/// The workbook as Excel takes it: a text longer than a cell holds is cut to MaxCellLength, ending in
/// CutMark, and the "查询" sheet says in a column "说明" how many were cut; as it was when none is.
ExportWorkbook fittedToExcel(const ExportWorkbook &workbook);
