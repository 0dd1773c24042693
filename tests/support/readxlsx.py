"""Prints an .xlsx file as the tests read it back: per sheet, its frozen cell, autofilter range,
column widths and cells (value, type, number format, bold, hyperlink target), as JSON."""
import json
import sys

import openpyxl


def cell_of(cell):
    value = cell.value
    return {
        "value": value,
        "type": type(value).__name__,
        "format": cell.number_format,
        "bold": bool(cell.font and cell.font.b),
        "link": cell.hyperlink.target if cell.hyperlink else None,
    }


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            widths[letter] = dimension.width
        sheets.append({
            "name": sheet.title,
            "frozen": sheet.freeze_panes,
            "filter": sheet.auto_filter.ref,
            "widths": widths,
            "rows": [[cell_of(c) for c in row] for row in sheet.iter_rows()],
        })
    json.dump(sheets, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
