// The next step from a row of "宝贝明细": opening the item (double-click, Enter, its menu; web
// addresses only) and copying a link, a cell or the rows selected.
#include "itemspage.h"
#include "itemtablemodel.h"
#include "titlememo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Drives a real ItemsPage with mouse, key, context-menu and input-method events, then checks what
// comes out of it: the openRequested signal, the clipboard, the cells in view order and the
// summary label. The cases share three items that init builds: the first has an https address, the
// second a javascript: one, the third an http one. Row numbers and expected texts in the data
// functions refer to these items, so a change in init has to be carried through to them. The
// opening and copying cases both go through triggerMenu, while menu checks the entries themselves.
class TestItemRows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, and again for each of its
    // data rows, so a sort order, filter or selection left by one case does not reach the next.
    void init();
    void cleanup();
    void opens_data();
    void opens();
    void menu();
    void copies_data();
    void copies();
    void firstClickOnANumberSortsDown();
    void filterAndSummary_data();
    void filterAndSummary();

private:
    // Looked up by object name on each call, because each case has a new page. The name has to
    // match the one the page gives its table.
    QTableView *view() const { return m_page->findChild<QTableView *>(QStringLiteral("itemsTableView")); }
    // The cell of the view's row (in the search's order, as nothing is sorted) and column.
    QRect cellRect(int row, int column) const { return view()->visualRect(view()->model()->index(row, column)); }
    void triggerMenu(int row, const QString &action);

    // Owns the memo and the page, which are created with it as parent. The two plain pointers
    // below are valid only from init until cleanup resets the window.
    std::unique_ptr<QWidget> m_window;
    TitleMemo *m_memo = nullptr;
    ItemsPage *m_page = nullptr;
};

void TestItemRows::init()
{
    m_window = std::make_unique<QWidget>();
    m_memo = new TitleMemo(m_window.get());
    m_page = new ItemsPage(m_memo, m_window.get());
    // There is no layout here, so window and page are sized by hand. The cells have to lie in the
    // visible part of the table for the simulated clicks to land on them.
    m_window->resize(900, 500);
    m_page->resize(900, 400);
    Items items;
    const QStringList addresses{QStringLiteral("https://item.taobao.com/item.htm?id=11"),
                                QStringLiteral("javascript:alert(1)"),
                                QStringLiteral("http://detail.tmall.com/item.htm?id=33")};
    for (int i = 0; i < addresses.size(); ++i) {
        Item item;
        item.page = 1;
        item.place = i + 1;
        item.title = QStringLiteral("枸杞 %1").arg(i + 1);
        // Prices are 10.5, 11.5 and 12.5, all different, so that an expected text such as "12.50"
        // names one row and a sort has a single right order.
        item.price = 10.5 + i;
        item.address = addresses.at(i);
        // The script's row has no id, as an address without id= gives none.
        item.id = i == 1 ? QString() : QString::number(11 * (i + 1));
        // Only the third item has sales. The others leave both fields unset, which is why the
        // copied text of row 1 has empty cells there.
        if (i == 2) {
            item.sales = 10000;
            item.salesText = QStringLiteral("1万+人付款");
        }
        // Only the second shop contains 旗舰店 and only the third region contains 宁夏; the filter
        // cases count on one match for each.
        item.shop = i == 1 ? QStringLiteral("中宁枸杞旗舰店") : QStringLiteral("小店%1").arg(i + 1);
        item.region = i == 2 ? QStringLiteral("宁夏 银川") : QStringLiteral("浙江 杭州");
        items.append(item);
        m_memo->appendLine(item.title);
    }
    // wait() sees only signals that arrive while it runs, so this passes only if rowsShown comes
    // from the event loop after setItems has returned, within 5 seconds.
    QSignalSpy shown(m_page, &ItemsPage::rowsShown);
    m_page->setItems(items);
    QVERIFY(shown.wait(5000));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(view()->model()->rowCount(), 3);
}

void TestItemRows::cleanup()
{
    m_window.reset();
}

void TestItemRows::opens_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opened");
    const QString first = QStringLiteral("https://item.taobao.com/item.htm?id=11");
    // Four ways of opening times three rows gives twelve cases. An empty "opened" means that no
    // request may be made.
    for (const char *how : {"double-click", "Enter", "Return", "menu"}) {
        QTest::addRow("%s, https", how) << QString::fromLatin1(how) << 0 << first;
        QTest::addRow("%s, http", how) << QString::fromLatin1(how) << 2
                                       << QStringLiteral("http://detail.tmall.com/item.htm?id=33");
        // A page's link can be any script; it never reaches the desktop.
        QTest::addRow("%s, a script", how) << QString::fromLatin1(how) << 1 << QString();
    }
}

void TestItemRows::opens()
{
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QString, opened);
    QSignalSpy requests(m_page, &ItemsPage::openRequested);
    // visualRect answers in viewport coordinates, so mouse events at this point go to the viewport
    // and not to the view itself.
    const QPoint cell = cellRect(row, ItemTableModel::TitleColumn).center();
    if (how == u"double-click") {
        // The view accepts a double-click only on the cell it last saw pressed, so a plain click
        // on the same cell goes first.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    } else if (how == u"menu") {
        triggerMenu(row, QStringLiteral("打开宝贝"));
    } else {
        view()->setFocus();
        // The current cell is the price, not the title or the link: the key has to open the item
        // of the row, whichever column is current.
        view()->setCurrentIndex(view()->model()->index(row, ItemTableModel::PriceColumn));
        // Qt has two codes for this key, Key_Enter on the keypad and Key_Return on the main block,
        // and both have to work.
        QTest::keyClick(view(), how == u"Enter" ? Qt::Key_Enter : Qt::Key_Return);
    }
    if (opened.isEmpty()) {
        QCOMPARE(requests.count(), 0);
    } else {
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.at(0).at(0).toString(), opened);
    }
}

// Opens the row's menu with a context-menu event and triggers the entry whose text equals action.
// A failed check in here returns from this helper only: the calling test goes on, already marked
// as failed.
void TestItemRows::triggerMenu(int row, const QString &action)
{
    const QPoint cell = cellRect(row, ItemTableModel::PriceColumn).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell, view()->viewport()->mapToGlobal(cell));
    // sendEvent returns once the event is handled, so the view has to show its menu without
    // blocking; otherwise the lookup below would not be reached while the menu is open.
    QApplication::sendEvent(view()->viewport(), &event);
    QMenu *menu = view()->findChild<QMenu *>(QStringLiteral("itemRowMenu"));
    QVERIFY(menu);
    for (QAction *item : menu->actions()) {
        if (item->text() == action) {
            // Whether it may be used is the menu test's; here it is used as it stands.
            item->trigger();
            menu->close();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + action));
}

void TestItemRows::menu()
{
    const QPoint cell = cellRect(1, 0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell, view()->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(view()->viewport(), &event);
    QMenu *menu = view()->findChild<QMenu *>(QStringLiteral("itemRowMenu"));
    QVERIFY(menu);
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        // A disabled entry gets " (off)" after its text, so one comparison covers the texts, their
        // order and which of them can be used.
        entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    }
    // A script is no item page: it cannot be opened, only its text copied.
    QCOMPARE(entries, (QStringList{QStringLiteral("打开宝贝 (off)"), QStringLiteral("复制链接"),
                                   QStringLiteral("复制单元格"), QStringLiteral("复制所选行")}));
    menu->close();
}

void TestItemRows::copies_data()
{
    // The last word of "how" tells which cells are set up (cell, link or rows), the beginning
    // tells whether the shortcut or the menu does the copying.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("html");
    // The columns of the export's sheet, 销量原文 and 宝贝ID too, though the view hides them. No row
    // is an ad: their 广告 cells are empty.
    const QString header = QStringLiteral("页\t位\t标题\t价格\t销量\t销量原文\t地区\t店铺\t宝贝ID\t链接\t广告\n");
    const QString row1 =
        QStringLiteral("1\t1\t枸杞 1\t10.50\t\t\t浙江 杭州\t小店1\t11\thttps://item.taobao.com/item.htm?id=11\t\n");
    const QString row3 = QStringLiteral(
        "1\t3\t枸杞 3\t12.50\t10000\t1万+人付款\t宁夏 银川\t小店3\t33\thttp://detail.tmall.com/item.htm?id=33\t\n");
    QTest::newRow("Ctrl+C on one cell: the cell") << "Ctrl+C cell" << QStringLiteral("12.50") << false;
    QTest::newRow("Ctrl+C on rows: under the header") << "Ctrl+C rows" << header + row1 + row3 << true;
    QTest::newRow("menu: the cell") << "menu cell" << QStringLiteral("12.50") << false;
    QTest::newRow("menu: the link") << "menu link" << QStringLiteral("http://detail.tmall.com/item.htm?id=33") << false;
    QTest::newRow("menu: the rows") << "menu rows" << header + row1 + row3 << true;
}

void TestItemRows::copies()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, html);
    // Without this, text left by the case before could pass for a copy that did not happen: two
    // cases expect the same "12.50".
    QApplication::clipboard()->clear();
    view()->setFocus();
    QItemSelectionModel *selection = view()->selectionModel();
    const QAbstractItemModel *model = view()->model();
    if (how.endsWith(u"cell") || how.endsWith(u"link")) {
        view()->setCurrentIndex(model->index(2, ItemTableModel::PriceColumn));
    } else {
        // Cells of rows 1 and 3, picked with Ctrl as a seller does.
        selection->select(model->index(0, ItemTableModel::TitleColumn), QItemSelectionModel::ClearAndSelect);
        // One cell in each of two rows is enough to have both rows copied whole. Row 2 lies
        // between them without a selected cell and has to stay out.
        selection->select(model->index(2, ItemTableModel::PriceColumn), QItemSelectionModel::Select);
    }
    if (how.startsWith(u"Ctrl+C")) {
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    } else if (how == u"menu cell") {
        triggerMenu(2, QStringLiteral("复制单元格"));
    } else if (how == u"menu link") {
        triggerMenu(2, QStringLiteral("复制链接"));
    } else {
        triggerMenu(2, QStringLiteral("复制所选行"));
    }
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), text);
    QCOMPARE(data->hasHtml(), html);
    if (html) {
        QVERIFY(data->html().contains(QStringLiteral("<th>链接</th>")));
        QVERIFY(data->html().contains(QStringLiteral("枸杞 3")));
        QVERIFY(!data->html().contains(QStringLiteral("枸杞 2")));
    }
}

void TestItemRows::firstClickOnANumberSortsDown()
{
    QHeaderView *header = view()->horizontalHeader();
    // Clicks the middle of the section, since a press near its edge would start resizing the
    // column instead of sorting.
    const auto click = [header](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    // The column's displayed texts from top to bottom, joined with blanks, so one comparison
    // checks the order.
    const auto column = [this](int c) {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r) {
            cells.append(view()->model()->index(r, c).data().toString());
        }
        return cells.join(u' ');
    };
    // A header's first click sorts ascending by default; a number column is expected to begin with
    // its highest value, and the second click turns it round.
    click(ItemTableModel::PriceColumn);
    QCOMPARE(column(ItemTableModel::PriceColumn), QStringLiteral("12.50 11.50 10.50"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(ItemTableModel::PriceColumn);
    QCOMPARE(column(ItemTableModel::PriceColumn), QStringLiteral("10.50 11.50 12.50"));
    // Words sort from the start of the alphabet, as ever.
    click(ItemTableModel::TitleColumn);
    QCOMPARE(column(ItemTableModel::TitleColumn), QStringLiteral("枸杞 1 枸杞 2 枸杞 3"));
    // Price was last sorted ascending. Coming back to it from another column starts from the
    // highest again.
    click(ItemTableModel::PriceColumn);
    QCOMPARE(column(ItemTableModel::PriceColumn), QStringLiteral("12.50 11.50 10.50"));
}

void TestItemRows::filterAndSummary_data()
{
    QTest::addColumn<QString>("filter");
    // The titles left in the table, joined with commas; empty when no row matches.
    QTest::addColumn<QString>("titles");
    QTest::newRow("none") << QString() << QStringLiteral("枸杞 1,枸杞 2,枸杞 3");
    QTest::newRow("a title") << QStringLiteral("枸杞 3") << QStringLiteral("枸杞 3");
    QTest::newRow("a shop") << QStringLiteral("旗舰店") << QStringLiteral("枸杞 2");
    QTest::newRow("a region") << QStringLiteral("宁夏") << QStringLiteral("枸杞 3");
    QTest::newRow("letter case ignored, blanks around left out")
        << QStringLiteral("  枸杞 1 ") << QStringLiteral("枸杞 1");
    // The link is not searched: a seller filters by what he reads.
    QTest::newRow("not the link") << QStringLiteral("tmall") << QString();
}

void TestItemRows::filterAndSummary()
{
    QFETCH(QString, filter);
    QFETCH(QString, titles);
    auto *field = m_page->findChild<QLineEdit *>(QStringLiteral("itemsFilterLineEdit"));
    QVERIFY(field);
    field->setFocus();
    // Typed as a Chinese input method gives it: the whole text committed at once.
    QInputMethodEvent typed;
    typed.setCommitString(filter);
    QApplication::sendEvent(field, &typed);
    QStringList shown;
    // Read straight after the event, so the filter has to take effect as the text changes, without
    // a delay.
    for (int r = 0; r < view()->model()->rowCount(); ++r) {
        shown.append(view()->model()->index(r, ItemTableModel::TitleColumn).data().toString());
    }
    QCOMPARE(shown.join(u','), titles);
    // The summary speaks of the rows shown, prices included.
    const QString summary = m_page->findChild<QLabel *>(QStringLiteral("itemsSummaryLabel"))->text();
    QVERIFY2(summary.startsWith(QStringLiteral("共%1件宝贝").arg(shown.size())), qPrintable(summary));
    // With one item left, all four figures are its own price, 12.50. Figures still taken from all
    // three items would give a lowest of 10.50.
    if (titles == u"枸杞 3") {
        QVERIFY2(summary.endsWith(QStringLiteral("\n价格：最低12.50，中位12.50，平均12.50，最高12.50")),
                 qPrintable(summary));
    }
    // The export follows the filter as well: as many rows as the table shows.
    QCOMPARE(m_page->exportRows().size(), shown.size());
}

// Widgets, focus and the clipboard need a QApplication, which this main creates.
QTEST_MAIN(TestItemRows)
#include "tst_itemrows.moc"
