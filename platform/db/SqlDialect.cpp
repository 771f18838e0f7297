#include "platform/db/SqlDialect.h"

namespace db::dialect {

QString serverNow() {
    return QStringLiteral("localtimestamp(0)");
}

QString nextValue(const QString &param) {
    return QStringLiteral("nextval(cast(:%1 as text)::regclass)").arg(param);
}

QString addMonths(const QString &expr, const QString &months) {
    // Plain interval arithmetic clamps 31/01 + 1 month to 28/02 but keeps 28/02 + 1 month at 28/03;
    // a month end must stay a month end.
    return QStringLiteral(
               "(case when (%1)::date = (date_trunc('month', %1) + interval '1 month - 1 day')::date"
               " then (date_trunc('month', %1) + ((%2) + 1) * interval '1 month' - interval '1 day')"
               "      + ((%1)::timestamp - date_trunc('day', %1))"
               " else (%1)::timestamp + (%2) * interval '1 month' end)::timestamp(0)")
        .arg(expr, months);
}

} // namespace db::dialect
