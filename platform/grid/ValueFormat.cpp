/*
 * Turns the host's display-format strings into a small description (a number with decimals and
 * grouping, or a Qt date pattern). That description is used both to render values as text in
 * Brazilian Portuguese conventions and to give the matching spreadsheet number format. The free
 * helpers classify QVariant types and convert date-times to spreadsheet serials. format and
 * spreadsheetFormat only read the fields that parse filled in.
 */
#include "platform/grid/ValueFormat.h"

#include <QLocale>

namespace grid {

namespace {
// Built once on first use and reused by every format call.
const QLocale &brazil() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}
} // namespace

bool isNumberType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDateType(const QVariant &v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

double spreadsheetSerial(const QDateTime &value) {
    static const QDate epoch(1899, 12, 30);
    // For 31/12/1899 12:00: one day after the epoch plus 43200000/86400000, which gives 1.5.
    return double(epoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

ValueFormat ValueFormat::parse(const QString &displayFormat) {
    ValueFormat f;
    const QString s = displayFormat.trimmed();
    if (s.isEmpty())
        return f;
    // Any 'y' or 'd' in either case makes a date format. The first replace also turns the minutes
    // of "hh:mm" into "MM", so the third restores them: "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy
    // hh:MM" and then "dd/MM/yyyy hh:mm". "nn" is replaced after "mm" so its output is not turned
    // into "MM".
    if (s.contains(u'y', Qt::CaseInsensitive) || s.contains(u'd', Qt::CaseInsensitive)) {
        f.kind = Date;
        QString q = s;
        q.replace(QStringLiteral("mm"), QStringLiteral("MM"), Qt::CaseInsensitive);
        q.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
        q.replace(QStringLiteral("hh:MM"), QStringLiteral("hh:mm"));
        f.qtDate = q;
        return f;
    }
    f.kind = Number;
    f.thousands = s.contains(u',');
    const int dot = int(s.indexOf(u'.'));
    // ",0.000" gives grouping with 3 decimals, and "##,###,##0.00000" gives grouping with 5. Only
    // the '0' and '#' after the first dot count.
    f.decimals = dot < 0 ? 0 : int(s.mid(dot + 1).count(u'0') + s.mid(dot + 1).count(u'#'));
    return f;
}

QString ValueFormat::format(const QVariant &v) const {
    if (v.isNull() || !v.isValid())
        return {};
    if (kind == Number) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that does not convert to a number is shown as its plain string.
        if (!ok)
            return v.toString();
        QString text = brazil().toString(d, 'f', decimals);
        // With ",0.00", 1234.5 shows as "1.234,50"; with "0.00" it shows as "1234,50".
        if (!thousands)
            text.remove(brazil().groupSeparator());
        return text;
    }
    if (isDateType(v)) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (kind == Date)
            return dt.toString(qtDate);
        // Without a date format, a date-time at midnight shows the date only.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // With no number format, a double gets ten decimals and then loses its trailing zeros and
        // a bare comma: 2.5 becomes "2,5" and 3.0 becomes "3".
        QString text = brazil().toString(v.toDouble(), 'f', 10);
        if (text.contains(brazil().decimalPoint())) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(brazil().decimalPoint()))
                text.chop(1);
        }
        text.remove(brazil().groupSeparator());
        return text;
    }
    return v.toString();
}

QString ValueFormat::spreadsheetFormat(const QVariant &v) const {
    if (isDateType(v)) {
        if (kind == Date) {
            QString s = qtDate;
            // Back to the spreadsheet's letters: minutes stay "mm" after hours.
            s.replace(QStringLiteral("MM"), QStringLiteral("mm"));
            return s;
        }
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        // Matches format's default text: date only at midnight.
        return dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                        : QStringLiteral("dd/mm/yyyy hh:mm:ss");
    }
    if (kind != Number)
        return {};
    // Two decimals with grouping give "#,##0.00". No grouping and no decimals give "0". The
    // Default kind gets the general format (empty).
    QString s = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        s += u'.' + QString(decimals, u'0');
    return s;
}

} // namespace grid
