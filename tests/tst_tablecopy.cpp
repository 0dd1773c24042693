// The two tables as a spreadsheet gets them from the clipboard, by Ctrl+C and by "复制全部": a text
// cell that would run as a formula is guarded in the text and in the HTML copy alike.
#include "itemtablemodel.h"
#include "roottablemodel.h"
#include "tablecopy.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTableView>
#include <QTest>

namespace {
// A table as a page shows it, with the page's copier.
struct CopyFixture
{
    explicit CopyFixture(QAbstractItemModel *model, int linkColumn = -1) : view(new QTableView(&host))
    {
        model->setParent(&host);
        view->setModel(model);
        copier = new TableCopier(view, linkColumn);
        host.resize(600, 300);
        view->resize(600, 300);
        host.show();
    }
    // The first row's cells as Ctrl+C puts them on the clipboard.
    QStringList ctrlC()
    {
        QApplication::clipboard()->clear();
        view->setFocus();
        view->selectRow(0);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text().chopped(1).split(u'\t');
    }
    // The first row's cells as "复制全部" gives them as text (under the header), and its HTML.
    QStringList copyAll(QString *html)
    {
        QApplication::clipboard()->clear();
        copier->copyAll();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        *html = data->html();
        return data->text().split(u'\n').value(1).split(u'\t');
    }

    QWidget host;
    QTableView *view;
    TableCopier *copier = nullptr;
};
} // namespace

class TestTableCopy : public QObject
{
    Q_OBJECT

private slots:
    void itemCells_data();
    void itemCells();
    void rootCells();
};

void TestTableCopy::itemCells_data()
{
    // Text in the title, shop and link columns; how each is pasted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pasted");
    QTest::newRow("plain") << QStringLiteral("枸杞子 500g") << QStringLiteral("枸杞子 500g");
    QTest::newRow("=") << QStringLiteral("=HYPERLINK(\"http://x\")") << QStringLiteral("'=HYPERLINK(\"http://x\")");
    QTest::newRow("+") << QStringLiteral("+86 手机") << QStringLiteral("'+86 手机");
    QTest::newRow("-") << QStringLiteral("-5折") << QStringLiteral("'-5折");
    QTest::newRow("@") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    // A tab or a line break would end the cell: the rest would be a cell of its own, unguarded.
    QTest::newRow("tab") << QStringLiteral("\t=1+2") << QStringLiteral("' =1+2");
    QTest::newRow("CR") << QStringLiteral("\r=1+2") << QStringLiteral("' =1+2");
    QTest::newRow("tab inside") << QStringLiteral("a\t=1+2") << QStringLiteral("a =1+2");
    QTest::newRow("line break inside") << QStringLiteral("a\n=1+2") << QStringLiteral("a =1+2");
    QTest::newRow("leader inside") << QStringLiteral("a=b") << QStringLiteral("a=b");
}

void TestTableCopy::itemCells()
{
    QFETCH(QString, text);
    QFETCH(QString, pasted);
    auto *model = new ItemTableModel;
    Item item;
    item.page = 1;
    item.place = 2;
    item.title = text;
    item.price = 39.9;
    item.sales = 1500;
    item.salesText = QStringLiteral("1500人付款");
    item.id = QStringLiteral("600001");
    item.region = QStringLiteral("宁夏 中卫");
    item.shop = text;
    item.address = text;
    model->setItems({item}, {text});
    QCOMPARE(model->rowCount(), 1);
    CopyFixture table(model, ItemTableModel::AddressColumn);

    // The sheet's columns in its order; not an ad: its 广告 cell is empty.
    const QStringList expected{QStringLiteral("1"),
                               QStringLiteral("2"),
                               pasted,
                               QStringLiteral("39.90"),
                               QStringLiteral("1500"),
                               QStringLiteral("1500人付款"),
                               QStringLiteral("宁夏 中卫"),
                               pasted,
                               QStringLiteral("600001"),
                               pasted,
                               QString()};
    QCOMPARE(table.ctrlC(), expected);
    QString html;
    QCOMPARE(table.copyAll(&html), expected);
    const QString escaped = pasted.toHtmlEscaped();
    QVERIFY2(html.contains(QStringLiteral("<td>1</td><td>2</td><td>%1</td><td>39.90</td><td>1500</td><td>1500人付款</"
                                          "td><td>宁夏 中卫</td><td>%1</td><td>600001</td><td><a "
                                          "href=\"%1\">%1</a></td><td></td>")
                               .arg(escaped)),
             qPrintable(html));
}

// Numbers are pasted as they are; a root that reads as a formula is guarded.
void TestTableCopy::rootCells()
{
    auto *model = new RootTableModel;
    RootTable roots;
    roots.titleCount = 4;
    roots.roots = {Root{QStringLiteral("-5折"), 3, 1, false, {0, 1, 2}},
                   Root{QStringLiteral("枸杞"), 2, 2, true, {1, 3}}};
    model->setTable(roots);
    CopyFixture table(model);
    const QStringList expected{QStringLiteral("'-5折"), QStringLiteral("3"), QString(),
                               QStringLiteral("75%"),   QStringLiteral("1"), QString()};
    QCOMPARE(table.ctrlC(), expected);
    QString html;
    QCOMPARE(table.copyAll(&html), expected);
    QVERIFY2(html.contains(QStringLiteral("<tr><td>'-5折</td><td>3</td><td></td><td>75%</td><td>1</td><td></td></tr>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<td>枸杞</td><td>2</td>")));
}

QTEST_MAIN(TestTableCopy)
#include "tst_tablecopy.moc"
