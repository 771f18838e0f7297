#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <functional>

namespace grid {

enum class ColumnKind { Text, CheckBox };
enum class Summary { None, Sum, Count };

struct Column {
    QString field;   // model column, matched case-insensitively against the header text
    QString caption; // empty: no caption
    ColumnKind kind = ColumnKind::Text;
    bool visible = true;
    bool readOnly = false;
    int band = -1;
    int width = 80;
    // Display format in the host's notation: ",0", ",0.000", "##,###,##0.00000", "dd/mm/yyyy".
    QString displayFormat;
    Summary footer = Summary::None;
    Summary groupSummary = Summary::None;
    // A "..." button in editable cells (and F3/F4) that opens the column's lookup.
    bool button = false;
};

struct Band {
    QString caption;
    bool visible = true;
};

// What a colour callback is told about the cell being painted.
struct CellInfo {
    int sourceRow = -1;
    QString field;
    bool selected = false;
    bool focused = false;
};

struct CellStyle {
    QColor text;
    QColor background;
};

// One displayed row of a walk: a group row stands for its first record.
struct RowRef {
    int sourceRow = -1;
    bool isGroup = false;
    int level = 0; // group level of a group row; the number of levels for a record
};

using EditableCallback = std::function<bool(int sourceRow, const QString &field)>;
using CellStyleCallback = std::function<void(const CellInfo &, CellStyle &)>;
// Header click: the field and the order the click asks for. The window sorts its own data.
using HeaderClickHandler = std::function<void(const QString &field, Qt::SortOrder order)>;

} // namespace grid
