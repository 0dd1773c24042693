#pragma once

#include "roottable.h"
#include "sellerwords.h"

#include <QObject>

#include <memory>

class WordSplitter;

/// The program's word rules with the seller's words.
WordRules rulesWith(const SellerWords &sellerWords);

/// Builds root tables away from the window, on the thread it lives on: it owns the splitter, so
/// the splitter is used by that one thread only. Loaded once, by load(); a build before the load
/// answers an empty table, and a build stopped by the thread's interruption answers nothing.
class RootsWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RootsWorker)

public:
    explicit RootsWorker(QObject *parent = nullptr);
    ~RootsWorker() override;

    /// Loads the dictionary in dictionaryDir with the product words; answers loaded().
    void load(const QString &dictionaryDir);
    /// Builds the table of titles with the seller's words; answers built() with the same id.
    void build(quint64 id, const QStringList &titles, const SellerWords &sellerWords = {});

signals:
    void loaded(bool ok);
    void built(quint64 id, const RootTable &table);

private:
    std::shared_ptr<WordSplitter> m_splitter;
};
