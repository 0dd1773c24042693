#include "frisosplitter.h"

#include "foldedtext.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>

// friso's headers declare no C linkage and define print()/println() macros that would break Qt's
// headers: included here only, after Qt's, and the macros taken back.
extern "C" {
#include <friso.h>
}
#undef print
#undef println

namespace {
// Long enough for long product words (不锈钢保温杯, 现代简约); friso's default is 5.
constexpr ushort_t MaxWordLength = 8;
// Kept inside Latin and number pieces: 100%, 2.5, 7+1.
constexpr char KeptPunctuation[] = "%.+-#&@";
} // namespace

struct FrisoSplitter::Handle
{
    friso_t friso = nullptr;
    friso_config_t config = nullptr;
    // Splitting writes into the dictionary's shared entries.
    QMutex mutex;

    ~Handle()
    {
        if (config) {
            friso_free_config(config);
        }
        if (friso) {
            // Frees the dictionary, and with it every word added to it.
            friso_free(friso);
        }
    }
};

QString FrisoSplitter::defaultDictionaryDir()
{
    return QStringLiteral("/usr/share/friso/dict/UTF-8");
}

std::unique_ptr<FrisoSplitter> FrisoSplitter::load(const QString &dictionaryDir, const QStringList &extraWords)
{
    if (!QFileInfo(dictionaryDir + QStringLiteral("/friso.lex.ini")).isReadable()) {
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->friso = friso_new();
    handle->config = friso_new_config();
    if (!handle->friso || !handle->config) {
        return nullptr;
    }
    // Built here, not read from the packaged friso.ini, which turns synonyms and Latin sub-splitting on.
    friso_init_config(handle->config);
    friso_config_t config = handle->config;
    config->max_len = MaxWordLength;
    config->r_name = 0;
    config->add_syn = 0;
    config->clr_stw = 0;
    config->keep_urec = 1;
    config->en_sseg = 0;
    std::strncpy(config->kpuncs, KeptPunctuation, sizeof(config->kpuncs) - 1);
    friso_set_mode(config, __FRISO_COMPLEX_MODE__);
    handle->friso->charset = FRISO_UTF8;
    handle->friso->dic = friso_dic_new();

    // friso appends the file name to the folder as given.
    QByteArray folder = QFile::encodeName(dictionaryDir);
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    friso_dic_load_from_ifile(handle->friso, config, folder.data(), MaxWordLength * 3);
    if (friso_all_dic_size(handle->friso->dic) == 0) {
        return nullptr;
    }
    for (const QString &word : extraWords) {
        QByteArray utf8 = word.toLower().toUtf8();
        if (utf8.isEmpty() || friso_dic_match(handle->friso->dic, __LEX_CJK_WORDS__, utf8.data())) {
            continue;
        }
        // The dictionary keeps this copy and frees it with itself.
        friso_dic_add(handle->friso->dic, __LEX_CJK_WORDS__, strdup(utf8.constData()), nullptr);
    }
    return std::unique_ptr<FrisoSplitter>(new FrisoSplitter(std::move(handle)));
}

FrisoSplitter::FrisoSplitter(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

FrisoSplitter::~FrisoSplitter() = default;

QStringList FrisoSplitter::split(const QString &text) const
{
    QMutexLocker lock(&m_handle->mutex);
    QByteArray utf8 = text.toUtf8();
    // friso's words are as it reads them, and its offsets are off after full-width forms (Ｔ恤):
    // each word is found again in the text, from where the one before ended.
    const QString read = foldedForLookup(text);
    QStringList pieces;
    friso_task_t task = friso_new_task();
    friso_set_text(task, utf8.data());
    int end = 0;
    while (m_handle->config->next_token(m_handle->friso, m_handle->config, task)) {
        const QString word = QString::fromUtf8(task->token->word);
        const int at = word.isEmpty() ? -1 : int(read.indexOf(word, end));
        if (at < 0) {
            continue;
        }
        // Spaces between pieces are no piece of friso's; they separate words all the same.
        if (at > end) {
            pieces.append(text.mid(end, at - end));
        }
        pieces.append(text.mid(at, word.size()));
        end = at + int(word.size());
    }
    if (end < text.size()) {
        pieces.append(text.mid(end));
    }
    friso_free_task(task);
    return pieces;
}
