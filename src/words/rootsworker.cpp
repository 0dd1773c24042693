#include "rootsworker.h"

#include "wordlists.h"
#include "wordsplitter.h"

#include <QThread>

RootsWorker::RootsWorker(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<RootTable>();
}

RootsWorker::~RootsWorker() = default;

void RootsWorker::load(const QString &dictionaryDir)
{
    if (!m_splitter) {
        m_splitter = WordSplitter::load(dictionaryDir, productWords());
    }
    emit loaded(m_splitter != nullptr);
}

WordRules rulesWith(const SellerWords &sellerWords)
{
    WordRules rules = wordRules();
    rules.sellerWords = sellerWords.own;
    rules.notRoots = sellerWords.notRoots;
    return rules;
}

void RootsWorker::build(quint64 id, const QStringList &titles, const SellerWords &sellerWords)
{
    RootTable table;
    if (m_splitter) {
        // The table keeps the splitter to split the seller's title the same way, on the window's thread.
        const std::shared_ptr<const WordSplitter> splitter = m_splitter;
        // The owner interrupts the thread when it goes, and waits then for one title, not the whole list.
        const std::optional<RootTable> whole = buildRootTable(
            titles, [splitter](const QString &text) { return splitter->split(text); }, rulesWith(sellerWords), {},
            [] { return QThread::currentThread()->isInterruptionRequested(); });
        if (!whole) {
            return;
        }
        table = *whole;
    }
    emit built(id, table);
}
