#include "exportsheets.h"

#include <QCoreApplication>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("ExportSheets", text);
}

ExportCell optionalNumber(const std::optional<double> &number, const QString &format = {})
{
    return number ? ExportCell::numberCell(*number, format) : ExportCell::empty();
}
} // namespace

ExportSheet itemsSheet(const QVector<ExportItem> &items)
{
    ExportSheet sheet{ExportSheetNames::Items,
                      {tr("页"), tr("位"), tr("标题"), tr("价格"), tr("销量"), tr("销量原文"), tr("地区"), tr("店铺"),
                       tr("宝贝ID"), tr("链接"), tr("广告")},
                      {}};
    sheet.rows.reserve(items.size());
    for (const ExportItem &item : items) {
        sheet.rows.append({ExportCell::numberCell(item.page), ExportCell::numberCell(item.place),
                           ExportCell::textCell(item.title), optionalNumber(item.price, QStringLiteral("0.00")),
                           optionalNumber(item.sales), ExportCell::textCell(item.salesText),
                           ExportCell::textCell(item.region), ExportCell::textCell(item.shop),
                           ExportCell::textCell(item.id), ExportCell::linkCell(item.address),
                           ExportCell::textCell(item.ad ? tr("广告") : QString())});
    }
    return sheet;
}

ExportSheet rootsSheet(const QVector<ExportRoot> &roots, int titleCount)
{
    ExportSheet sheet{ExportSheetNames::Roots,
                      {tr("词根"), tr("标题数"), tr("销量"), tr("占比"), tr("首现"), tr("提示"), tr("自定义")},
                      {}};
    sheet.rows.reserve(roots.size());
    for (const ExportRoot &root : roots) {
        const ExportCell share = titleCount > 0
                                     ? ExportCell::numberCell(double(root.titles) / titleCount, QStringLiteral("0%"))
                                     : ExportCell::empty();
        sheet.rows.append({ExportCell::textCell(root.word), ExportCell::numberCell(root.titles),
                           optionalNumber(root.sales), share, ExportCell::numberCell(root.first),
                           ExportCell::textCell(root.forbidden ? tr("违禁") : QString()),
                           ExportCell::textCell(root.sellers ? tr("是") : QString())});
    }
    return sheet;
}

ExportSheet querySheet(const ExportQuery &query)
{
    const QString started =
        query.started.isValid() ? query.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    return {ExportSheetNames::Query,
            {tr("关键词"), tr("要求页数"), tr("已读页数"), tr("开始时间"), tr("版本")},
            {{ExportCell::textCell(query.keyword), ExportCell::numberCell(query.pagesAsked),
              ExportCell::numberCell(query.pagesRead), ExportCell::textCell(started),
              ExportCell::textCell(query.version)}}};
}

ExportWorkbook exportWorkbook(const QVector<ExportItem> &items, const QVector<ExportRoot> &roots, int titleCount,
                              const ExportQuery &query)
{
    return {{itemsSheet(items), rootsSheet(roots, titleCount), querySheet(query)}};
}

ExportWorkbook fittedToExcel(const ExportWorkbook &workbook)
{
    ExportWorkbook fitted = workbook;
    int cut = 0;
    for (ExportSheet &sheet : fitted.sheets) {
        for (QVector<ExportCell> &row : sheet.rows) {
            for (ExportCell &cell : row) {
                if (cell.kind == ExportCell::Kind::Number || cell.text.size() <= MaxCellLength) {
                    continue;
                }
                qsizetype keep = MaxCellLength - CutMark.size();
                // No half of a character beyond the first plane.
                if (cell.text.at(keep - 1).isHighSurrogate()) {
                    --keep;
                }
                cell.text = cell.text.left(keep) + CutMark;
                ++cut;
            }
        }
    }
    if (cut == 0) {
        return fitted;
    }
    for (ExportSheet &sheet : fitted.sheets) {
        if (sheet.name == ExportSheetNames::Query && sheet.rows.size() == 1) {
            sheet.header.append(tr("说明"));
            sheet.rows.first().resize(sheet.header.size() - 1);
            sheet.rows.first().append(ExportCell::textCell(
                tr("%1个单元格超过 Excel 每格 %2 个字符的上限，只存了开头，以“%3”结尾；CSV 文件存有全文")
                    .arg(cut)
                    .arg(MaxCellLength)
                    .arg(CutMark)));
        }
    }
    return fitted;
}
