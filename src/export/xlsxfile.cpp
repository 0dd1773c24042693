/*
 * Writes a workbook through libxlsxwriter. writeXlsx opens the book and adds a worksheet for each
 * table; writeSheet fills it and sizes the columns by displayWidth; writeCell chooses the library
 * call by the cell's kind. One BookState passes through them, with the number formats shared by
 * the whole book and the count of links the current sheet still takes. The first error ends the
 * writing, but the book is closed all the same, since closing is what frees it.
 */
#include "xlsxfile.h"

#include <QFile>
#include <QHash>
#include <QUrl>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
// Column widths in characters: room for the autofilter's arrow, and a bound for long titles and links.
constexpr int WidthPadding = 3;
constexpr int MinWidth = 6;
constexpr int MaxWidth = 80;

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Excel takes no longer address; the library counts it after escaping and refuses (with a warning
// on stderr) past it, so the program checks first.
constexpr int MaxLinkLength = 2079;
// Excel's bound on the hyperlinks of one worksheet (the library's own constant is not in every version).
constexpr int MaxLinksPerSheet = 65530;

// Characters the library writes as %XX in an address.
int escapedLength(const QString &address)
{
    static const QString Escaped = QStringLiteral(" \"<>\\[]^`{}");
    int length = 0;
    for (const char32_t c : address.toUcs4()) {
        // The ASCII test comes first because a QChar holds 16 bits only. "a b" counts 1 + 3 + 1 =
        // 5.
        length += c < 0x80 && Escaped.contains(QChar(c)) ? 3 : 1;
    }
    return length;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The workbook's state by number format, made once each, and the links a sheet still takes.
class BookState
{
public:
    explicit BookState(lxw_workbook *workbook) : m_workbook(workbook)
    {
        // Formats belong to the workbook and are freed with it, so this class deletes none.
        m_bold = workbook_add_format(workbook);
        format_set_bold(m_bold);
    }
    lxw_format *bold() const { return m_bold; }
    void startSheet() { m_linksLeft = MaxLinksPerSheet; }
    // Each call uses up one link, so it is asked only after the address has passed the other
    // tests.
    bool takeLink() { return m_linksLeft-- > 0; }
    lxw_format *number(const QString &numberFormat)
    {
        // A null format is the library's general one.
        if (numberFormat.isEmpty()) {
            return nullptr;
        }
        // A reference to the hash's own entry, null when just inserted: the format made below is
        // thereby stored, and the next cell with "0.00" gets the same one.
        lxw_format *&format = m_numbers[numberFormat];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, numberFormat.toUtf8().constData());
        }
        return format;
    }

private:
    lxw_workbook *m_workbook;
    lxw_format *m_bold = nullptr;
    QHash<QString, lxw_format *> m_numbers;
    int m_linksLeft = MaxLinksPerSheet;
};

lxw_error writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const ExportCell &cell, BookState &state)
{
    switch (cell.kind) {
    case ExportCell::Kind::Empty:
        return LXW_NO_ERROR;
    case ExportCell::Kind::Number:
        // A worksheet has no value for NaN or infinity; such a cell stays blank and the export
        // goes on.
        if (!std::isfinite(cell.number)) {
            return LXW_NO_ERROR;
        }
        return worksheet_write_number(sheet, row, col, cell.number, state.number(cell.numberFormat));
    case ExportCell::Kind::Link:
        // An address the library refuses stays as text.
        if (isWebAddress(cell.text) && escapedLength(cell.text) <= MaxLinkLength && state.takeLink() &&
            worksheet_write_url(sheet, row, col, cell.text.toUtf8().constData(), nullptr) == LXW_NO_ERROR) {
            return LXW_NO_ERROR;
        }
        // Reached when any test above fails, so the 65531st address of a sheet is still written,
        // as text.
        return worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
    case ExportCell::Kind::Text:
        return worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
    }
    return LXW_NO_ERROR;
}

lxw_error writeSheet(lxw_worksheet *sheet, const ExportSheet &table, BookState &state)
{
    // The bound on links is per worksheet, so the count starts anew here.
    state.startSheet();
    const int columns = int(table.header.size());
    QVector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const lxw_error error =
            worksheet_write_string(sheet, 0, lxw_col_t(c), table.header.at(c).toUtf8().constData(), state.bold());
        if (error != LXW_NO_ERROR) {
            return error;
        }
        widths[c] = displayWidth(table.header.at(c));
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const QVector<ExportCell> &row = table.rows.at(r);
        // Cells beyond the header are dropped, as they have no column width or filter; a shorter
        // row leaves its last columns blank.
        for (int c = 0; c < row.size() && c < columns; ++c) {
            const lxw_error error = writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), row.at(c), state);
            if (error != LXW_NO_ERROR) {
                return error;
            }
            // Measured as shown, not as stored: 129 in the format "0.00" is "129.00" and counts
            // six.
            widths[c] = qMax(widths[c], displayWidth(row.at(c).shownText()));
        }
    }
    for (int c = 0; c < columns; ++c) {
        // A widest text of 4 gives 7 columns; one of 2 gives 5, raised to 6; one of 100 gives 103,
        // cut to 80.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(MinWidth, widths[c] + WidthPadding, MaxWidth),
                             nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Without a header, columns - 1 would be -1 and wrap to a huge unsigned column.
    if (columns > 0) {
        // The header is row 0, so the last of three rows is row 3, the row count itself.
        return worksheet_autofilter(sheet, 0, 0, lxw_row_t(table.rows.size()), lxw_col_t(columns - 1));
    }
    return LXW_NO_ERROR;
}

QString libraryReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}
} // namespace

int displayWidth(const QString &text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

std::optional<QString> writeXlsx(const ExportWorkbook &workbook, const QString &path, const QString &tempDir)
{
    // options.tmpdir is a bare pointer into this buffer, so the name needs a variable that lives
    // past the call.
    QByteArray tempDirName = QFile::encodeName(tempDir);
    lxw_workbook_options options{};
    options.tmpdir = tempDirName.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    // A null book comes without an error code; it is reported as a lack of memory.
    if (!book) {
        return libraryReason(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    BookState state(book);
    lxw_error failed = LXW_NO_ERROR;
    for (const ExportSheet &table : workbook.sheets) {
        const QByteArray name = table.name.toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
        // A null worksheet brings no reason either; checking the name again yields one, such as a
        // name that is too long or taken.
        failed = sheet ? writeSheet(sheet, table, state) : workbook_validate_sheet_name(book, name.constData());
        if (failed != LXW_NO_ERROR) {
            break;
        }
    }
    // The workbook is freed by its close, whatever came before.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    // Read at once, before another call can change it.
    const int closeErrno = errno;
    if (failed != LXW_NO_ERROR) {
        return libraryReason(failed);
    }
    if (closed != LXW_NO_ERROR) {
        // The system's reason tells more than the library's code; zero means the system gave none.
        return closeErrno != 0 ? QString::fromLocal8Bit(std::strerror(closeErrno)) : libraryReason(closed);
    }
    return std::nullopt;
}
