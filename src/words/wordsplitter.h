#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <array>
#include <memory>

/// Chinese word splitting over a dictionary of words with frequencies (the format of jieba's
/// dict.txt: "word frequency tag" a line). Every way of cutting a run of text into dictionary
/// words is a path through a graph of its characters; the cut taken is the path whose words are
/// the most probable together by frequency. Characters the path leaves single in a row are cut
/// again by a hidden Markov model of where words begin and end (finalseg's probabilities beside
/// the dictionary), so unknown words of several characters come out whole. Read-only once
/// loaded: any thread may split.
class WordSplitter
{
public:
    /// Where Debian's python3-jieba keeps its dictionary and the model's probabilities.
    static QString defaultDictionaryDir();

    /// Loads dictionaryDir/dict.txt and the model of dictionaryDir/finalseg, then adds extraWords,
    /// each frequent enough to win over the pieces the dictionary would cut it into; none when the
    /// dictionary is not there. Without the model, single characters stay single. A line whose
    /// frequency is no finite positive number is left out; a warning counts such lines.
    static std::unique_ptr<WordSplitter> load(const QString &dictionaryDir, const QStringList &extraWords);

    ~WordSplitter();
    WordSplitter(const WordSplitter &) = delete;
    WordSplitter &operator=(const WordSplitter &) = delete;

    /// The pieces of text in order, each as it stands in text: runs of Latin letters and digits
    /// whole (100%, iPhone15), punctuation, symbols and spaces as pieces of their own.
    QStringList split(const QString &text) const;

    /// Words the dictionary holds, the extra words included.
    qsizetype wordCount() const;
    /// About how many bytes the loaded dictionary and model take.
    qsizetype memoryBytes() const;

private:
    struct Model
    {
        // Begin, middle, end of a word, single: log probabilities.
        std::array<double, 4> start{};
        std::array<std::array<double, 4>, 4> transition{};
        QHash<char16_t, std::array<float, 4>> emission;
        bool loaded = false;
    };

    WordSplitter() = default;
    // The log probability of word, or none when the dictionary does not hold it.
    bool logProbability(QStringView word, double *probability) const;
    // Pieces of a run of text as the path of most probable words cuts it, in lookup form.
    void cutRun(QStringView folded, qsizetype from, qsizetype to, QVector<qsizetype> *ends) const;
    void cutUnknown(QStringView folded, qsizetype from, qsizetype to, QVector<qsizetype> *ends) const;
    void addWord(QStringView word, double frequency);

    // The words' text; the table's keys look into it, so it is filled before them and kept.
    QVector<QString> m_text;
    QHash<QStringView, float> m_frequency;
    // The longest word beginning with a character, so a lookup stops there.
    QHash<char16_t, quint8> m_longest;
    // Characters that count or measure (斤, 片, 个): after a number they are its unit.
    QSet<char16_t> m_units;
    double m_logTotal = 0;
    Model m_model;
};
