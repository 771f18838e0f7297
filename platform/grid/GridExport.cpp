/*
 * Writes a grid's visible columns and rows into a SheetWriter. The output is an optional
 * band-caption row, a row of column titles, every group and record row with all groups expanded,
 * and an optional footer row. exportColumns picks the columns that are not hidden and parses each
 * display format once. Each ExportColumn then caches writer style ids and whether the source
 * right-aligns the column, filled on first use. writeValue turns each cell into a number, a date
 * serial or text. exportRowCount counts the rows exportGrid writes, and exportGrid compares it
 * with the writer's limit before writing anything.
 */
#include "platform/grid/GridExport.h"

#include "platform/grid/Grid.h"

#include <QHeaderView>

namespace grid {

namespace {

// gridColumn is the model column, while the entry's position in the vector is the sheet column.
// Each style field stays -1 until a value of that kind first needs it, so a column asks the writer
// for at most one style per kind.
struct ExportColumn {
    int gridColumn;
    const Column *column;
    ValueFormat format;
    int numberStyle = -1, dateStyle = -1, dateTimeStyle = -1;
    int numericSource = -1; // -1 not known yet; 1 when the source aligns the column as a number
};

// A caption counts only on a visible band, and then the export spends one extra row above the
// titles.
bool hasBandCaptions(const Grid &grid) {
    for (int b = 0; b < grid.bandCount(); ++b) {
        if (grid.isBandVisible(b) && !grid.band(b).caption.isEmpty())
            return true;
    }
    return false;
}

// The footer row is written only when the grid shows its footer and at least one exported column
// has a footer summary.
bool hasFooter(const Grid &grid, const std::vector<ExportColumn> &cols) {
    if (!grid.isFooterVisible())
        return false;
    for (const ExportColumn &c : cols) {
        if (c.column->footer != Summary::None)
            return true;
    }
    return false;
}

// Columns keep grid order, and only those the view hides are skipped.
std::vector<ExportColumn> exportColumns(const Grid &grid) {
    std::vector<ExportColumn> cols;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!grid.view()->isColumnHidden(c))
            cols.push_back({c, &grid.column(c), ValueFormat::parse(grid.column(c).displayFormat)});
    }
    return cols;
}

// Dates that the list brings as text ("dd/mm/yyyy hh24:mi:ss") in a column shown as a date.
QVariant dateFromText(const QVariant &v) {
    const QString s = v.toString().trimmed();
    for (const QString &pattern : {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy hh:mm"),
                                   QStringLiteral("dd/MM/yyyy")}) {
        // Patterns are tried from longest to shortest and the first that parses wins. Text with
        // hours and minutes but no seconds fails the first pattern and matches the second, while
        // text that matches none is returned unchanged.
        const QDateTime dt = QDateTime::fromString(s, pattern);
        if (dt.isValid())
            return dt;
    }
    return v;
}

void writeValue(SheetWriter &w, int row, int col, const QVariant &value, ExportColumn &c) {
    if (!value.isValid() || value.isNull())
        return;
    // Only text in a date-formatted column is parsed. Any other string goes on to the number and
    // text checks below.
    const QVariant v = c.format.kind == ValueFormat::Date && value.typeId() == QMetaType::QString
                           ? dateFromText(value)
                           : value;
    if (c.column->kind == ColumnKind::CheckBox) {
        // Checkboxes export as 1 or 0 with no style, whatever the value's type.
        w.number(row, col, v.toInt() != 0 ? 1 : 0, -1);
        return;
    }
    if (isDateType(v)) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        // With a date format, the cell shows a time only if the pattern has hours. Otherwise it
        // shows one when the time is not midnight, so a date column can use two separate styles.
        const bool withTime =
            c.format.kind == ValueFormat::Date ? c.format.qtDate.contains(u'h') : dt.time() != QTime(0, 0);
        // A reference, so that the style created on first use stays in the column for later rows.
        int &style = withTime ? c.dateTimeStyle : c.dateStyle;
        if (style < 0)
            style = w.style(c.format.spreadsheetFormat(dt), false);
        w.number(row, col, spreadsheetSerial(dt), style);
        return;
    }
    bool numeric = isNumberType(v) || v.typeId() == QMetaType::Bool;
    double d = 0;
    if (numeric) {
        d = v.toDouble();
    } else if (c.format.kind == ValueFormat::Number || c.numericSource == 1) {
        // Decimal columns arrive as text; a column the source aligns as a number is one.
        d = v.toString().toDouble(&numeric);
    }
    if (numeric) {
        if (c.numberStyle < 0)
            c.numberStyle = w.style(c.format.spreadsheetFormat(d), false);
        w.number(row, col, d, c.numberStyle);
        return;
    }
    const QString text = v.toString();
    if (!text.isEmpty())
        w.text(row, col, text, -1);
}

} // namespace

int exportRowCount(const Grid &grid) {
    const auto cols = exportColumns(grid);
    const GridModel *m = grid.gridModel();
    // A null callback makes walk treat every group as expanded, matching the rows exportGrid
    // writes. The +1 is the title row.
    const int rows = int(m->walk(nullptr).size());
    return rows + 1 + (hasBandCaptions(grid) ? 1 : 0) + (hasFooter(grid, cols) ? 1 : 0);
}

void exportGrid(const Grid &grid, SheetWriter &w) {
    std::vector<ExportColumn> cols = exportColumns(grid);
    const GridModel *m = grid.gridModel();
    const int total = exportRowCount(grid);
    // Thrown before any cell is written.
    if (total > w.maxRows())
        throw TooManyRows(total);
    if (int(cols.size()) > w.maxColumns())
        cols.resize(w.maxColumns());
    const int bold = w.style({}, true);
    for (int i = 0; i < int(cols.size()); ++i)
        w.columnWidth(i, std::max(4.0, grid.view()->header()->sectionSize(cols[i].gridColumn) / 7.0));

    int row = 0;
    if (hasBandCaptions(grid)) {
        for (int b = 0; b < grid.bandCount(); ++b) {
            int first = -1, last = -1;
            for (int i = 0; i < int(cols.size()); ++i) {
                if (cols[i].column->band == b) {
                    first = first < 0 ? i : first;
                    last = i;
                }
            }
            // The caption is merged across the exported columns from the band's first to its last.
            // A band with no exported column gets nothing.
            if (first >= 0 && grid.isBandVisible(b) && !grid.band(b).caption.isEmpty())
                w.merge(row, first, last, grid.band(b).caption, bold);
        }
        ++row;
    }
    for (int i = 0; i < int(cols.size()); ++i) {
        if (!cols[i].column->caption.isEmpty())
            w.text(row, i, cols[i].column->caption, bold);
    }
    ++row;

    // Every group expanded, whatever the view shows.
    for (const RowRef &r : m->walk(nullptr)) {
        if (r.isGroup) {
            // The group's first record sits under the deepest group, so the loop climbs to the
            // group at r.level. With three levels and r.level 0, it climbs twice.
            const QModelIndex g = m->indexOfSourceRow(r.sourceRow).parent();
            QModelIndex group = g;
            for (int depth = m->groupLevelCount() - 1; depth > r.level && group.isValid(); --depth)
                group = group.parent();
            // The caption takes the first column, so summaries are written from the second column
            // on.
            w.text(row, 0, m->groupCaption(group), bold);
            for (int i = 1; i < int(cols.size()); ++i) {
                const QVariant s = m->groupSummary(group, cols[i].gridColumn);
                if (s.isValid())
                    writeValue(w, row, i, s, cols[i]);
            }
        } else {
            for (int i = 0; i < int(cols.size()); ++i) {
                // Decided once per column, from the first record row, by reading the source's own
                // alignment for that cell.
                if (cols[i].numericSource < 0) {
                    const int sc = m->sourceColumn(cols[i].gridColumn);
                    const QVariant align =
                        sc < 0 ? QVariant()
                               : m->sourceModel()->index(r.sourceRow, sc).data(Qt::TextAlignmentRole);
                    cols[i].numericSource = align.isValid() && (align.toInt() & Qt::AlignRight) ? 1 : 0;
                }
                writeValue(w, row, i, m->rawValue(r.sourceRow, cols[i].gridColumn), cols[i]);
            }
        }
        ++row;
    }
    if (hasFooter(grid, cols)) {
        for (int i = 0; i < int(cols.size()); ++i) {
            if (cols[i].column->footer == Summary::None)
                continue;
            const QVariant s = m->summary(cols[i].gridColumn);
            if (cols[i].column->footer == Summary::Count)
                w.number(row, i, s.toDouble(), -1);
            else
                writeValue(w, row, i, s, cols[i]);
        }
    }
}

} // namespace grid
