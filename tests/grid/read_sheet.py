# Reads a spreadsheet with an independent reader and prints its cells as JSON.
import datetime
import json
import sys


def cell(kind, value, bold=False, fmt=None):
    out = {kind: value}
    if bold:
        out["b"] = True
    if fmt:
        out["f"] = fmt
    return out


def read_xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    rows = []
    for r in ws.iter_rows():
        row = []
        for c in r:
            v = c.value
            if v is None:
                row.append(None)
            elif isinstance(v, datetime.datetime):
                row.append(cell("d", v.isoformat(), fmt=c.number_format))
            elif isinstance(v, (int, float)) and not isinstance(v, bool):
                row.append(cell("n", v, fmt=None if c.number_format == "General" else c.number_format))
            else:
                row.append(cell("s", str(v), bool(c.font and c.font.b)))
        rows.append(row)
    merged = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in ws.merged_cells.ranges]
    return {"sheets": [ws.title for ws in wb.worksheets], "rows": rows, "merged": sorted(merged)}


def read_xls(path, summary):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=not summary)
    sh = book.sheet_by_index(0)
    if summary:
        # Large files: totals per column and a few chosen cells.
        sums = [0.0] * sh.ncols
        texts = {}
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                t = sh.cell_type(r, c)
                if t == xlrd.XL_CELL_NUMBER:
                    sums[c] += sh.cell_value(r, c)
                elif t == xlrd.XL_CELL_TEXT and r in (0, 1, 2, 3, sh.nrows - 1):
                    texts["%d,%d" % (r, c)] = sh.cell_value(r, c)
        return {"nrows": sh.nrows, "ncols": sh.ncols, "sums": sums, "texts": texts,
                "lengths": [len(sh.cell_value(r, sh.ncols - 1)) for r in range(min(sh.nrows, 4))]}
    rows = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            t = sh.cell_type(r, c)
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            fmt = book.format_map[xf.format_key].format_str
            if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(None)
            elif t == xlrd.XL_CELL_DATE:
                v = datetime.datetime(*xlrd.xldate_as_tuple(sh.cell_value(r, c), book.datemode))
                row.append(cell("d", v.isoformat(), fmt=fmt))
            elif t == xlrd.XL_CELL_NUMBER:
                row.append(cell("n", sh.cell_value(r, c), fmt=None if fmt == "General" else fmt))
            else:
                row.append(cell("s", sh.cell_value(r, c), bool(book.font_list[xf.font_index].bold)))
        rows.append(row)
    merged = [[rlo, clo, rhi - 1, chi - 1] for rlo, rhi, clo, chi in sh.merged_cells]
    return {"sheets": book.sheet_names(), "rows": rows, "merged": sorted(merged)}


path = sys.argv[1]
summary = len(sys.argv) > 2 and sys.argv[2] == "summary"
data = read_xlsx(path) if path.lower().endswith(".xlsx") else read_xls(path, summary)
json.dump(data, sys.stdout, ensure_ascii=False)
