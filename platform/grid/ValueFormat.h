#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace grid {

// Display formats in the host's notation (",0.000", "dd/mm/yyyy") and their spreadsheet forms.
struct ValueFormat {
    enum Kind { Default, Number, Date };
    Kind kind = Default;
    int decimals = 0;
    bool thousands = false;
    QString qtDate; // Qt date-time pattern for Date

    static ValueFormat parse(const QString &displayFormat);
    QString format(const QVariant &value) const;
    // The spreadsheet's number format, empty for the general one.
    QString spreadsheetFormat(const QVariant &value) const;
};

bool isNumberType(const QVariant &value);
bool isDateType(const QVariant &value);
// A date-time as a spreadsheet serial number (days since 30/12/1899).
double spreadsheetSerial(const QDateTime &value);

} // namespace grid
