#pragma once

#include "exportsheets.h"
#include "item.h"
#include "roottable.h"
#include "sellerwords.h"

#include <QHash>
#include <QThread>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class RootSortModel;
class RootTableModel;
class RootsWorker;
class TableCopier;
class TitleMemo;

// The page "标题词根": the root words of the title list's lines in a table, what the seller copies
// of it, and a check of the seller's own title. With "含广告宝贝" ticked, the titles of the ads' items
// that no line holds count too, and their sales with them. The table follows the list, whoever changes it,
// at most every UpdateMs; it is built on a thread of its own, so the window answers meanwhile.
class RootsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootsPage)

public:
    static constexpr int UpdateMs = 200;

    RootsPage(TitleMemo *titles, const QString &dictionaryDir, QWidget *parent = nullptr);
    ~RootsPage() override;

    // Loads the dictionary, once: called when the window is first shown, so start-up does not wait.
    void startLoading();
    const RootTable &table() const;

    // The summed sales of the items listed under each title (case-folded); empty when none has any.
    // The column 销量 and the summary show them.
    void setTitleSales(const QHash<QString, SalesSum> &salesByTitle);
    // The items met only through ads, whose titles and sales count while "含广告宝贝" is ticked.
    void setAdItems(const Items &ads);
    // The table's rows in the view's order, for a file.
    QVector<ExportRoot> exportRows() const;
    // Where "保存我的词" keeps the seller's words; those kept there are taken at once.
    void setSellerWordsFile(const QString &path);
    const SellerWords &sellerWords() const { return m_sellerWords; }

signals:
    // A table for the list's lines is shown (for tests and benchmarks).
    void tableShown();
    // The seller asked for the tables in a file.
    void exportRequested();

private:
    void createWidgets();
    void scheduleUpdate();
    void requestBuild();
    void handleLoaded(bool ok);
    void handleBuilt(quint64 id, const RootTable &table);
    void updateSummary();
    void updateSales();
    void updateTitleCheck();
    void updateExportButton();
    void createSellerWordsRow(class QVBoxLayout *layout);
    void changeSellerWords(bool own);
    void updateSellerWords(const QString &status = {});
    QStringList buildTitles() const;
    SalesSum salesOfTitle(const QString &key) const;
    // Which of the list's titles hold the root the seller is on.
    void showRootTitles();

    TitleMemo *m_titles;
    const QString m_dictionaryDir;

    QLabel *m_summary = nullptr;
    QTableView *m_view = nullptr;
    QPushButton *m_copyAll = nullptr;
    QPushButton *m_export = nullptr;
    QCheckBox *m_withAds = nullptr;
    QLineEdit *m_myTitle = nullptr;
    QLabel *m_check = nullptr;
    QLineEdit *m_sellerWord = nullptr;
    QLabel *m_sellerWordsLabel = nullptr;
    QLabel *m_rootTitles = nullptr;
    RootTableModel *m_model = nullptr;
    RootSortModel *m_sorted = nullptr;
    QTimer *m_updateTimer = nullptr;
    TableCopier *m_copier = nullptr;

    // The lines of the build in flight, and of the table shown: its roots' title places point there.
    QStringList m_buildTitles;
    QStringList m_tableTitles;
    QHash<QString, SalesSum> m_titleSales;
    SellerWords m_sellerWords;
    QString m_sellerWordsFile;
    // The ads' titles, each once, and their sales by the title case-folded.
    QStringList m_adTitles;
    QHash<QString, SalesSum> m_adSales;
    SalesSum m_salesTotal;

    enum class Dictionary { NotLoaded, Loading, Loaded, Missing };
    Dictionary m_dictionary = Dictionary::NotLoaded;
    quint64 m_buildCounter = 0;
    quint64 m_buildInFlight = 0;
    bool m_buildWanted = false;
    bool m_tableBuilt = false;
    SellerWords m_buildSellerWords;
    SellerWords m_tableSellerWords;

    QThread m_thread;
    // Lives on m_thread; deleted once that thread has ended.
    RootsWorker *m_worker = nullptr;
};
