#pragma once

#include <QString>

// The few engine-specific expressions, each written in one place.
namespace db::dialect {

// The server's current date and time, to the second (the business clock).
QString serverNow();
// The next value of a sequence whose name is bound as the parameter named `param`.
QString nextValue(const QString &param);
// `expr` plus `months` months, where the last day of a month maps to the last day of the target month.
QString addMonths(const QString &expr, const QString &months);

} // namespace db::dialect
