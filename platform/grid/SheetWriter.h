#pragma once

#include <QString>
#include <memory>

namespace grid {

// One worksheet written row by row (rows in increasing order). Failures throw std::runtime_error.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // A cell style: the spreadsheet's number format (empty: general) and bold text.
    virtual int style(const QString &numberFormat, bool bold) = 0;
    virtual void text(int row, int col, const QString &value, int style) = 0;
    virtual void number(int row, int col, double value, int style) = 0;
    // A text spread over several columns of one row.
    virtual void merge(int row, int firstCol, int lastCol, const QString &value, int style) = 0;
    virtual void columnWidth(int col, double characters) = 0;
    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;
    // Writes the file; nothing exists under the name before.
    virtual void close() = 0;
};

// The current format, through libxlsxwriter.
std::unique_ptr<SheetWriter> openXlsx(const QString &fileName, const QString &sheetName);
// The legacy format: a BIFF8 workbook in a compound file.
std::unique_ptr<SheetWriter> openXls(const QString &fileName, const QString &sheetName);

} // namespace grid
