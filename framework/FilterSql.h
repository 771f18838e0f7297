#pragma once

#include "platform/db/Params.h"

#include <QList>
#include <QStringList>
#include <functional>

// Rewriting of a list window's query with the rows of criteria of the filter dialog.
namespace filter {

struct Criterio {
    QString conector; // "E" or "OU"; ignored on the first row
    QString campo;
    QString operador; // one of operatorNames()
    QString valor1;
    QString valor2;
};

enum class FieldKind { Text, Date, Number };

QStringList operatorNames();

// A criterion value that cannot be read for its field.
struct InvalidDate {};

struct Rewrite {
    QStringList lines;        // the text up to and including the new condition
    QStringList tail;         // the order clause and what follows it, kept
    db::Params values;        // one bound value per placeholder of the condition
    bool numbersValid = true; // false when a number field got a text that is no number
};

// Builds the new text of `sql` for `criteria`; `kindOf` tells the class of a field.
// Parameter names start with `prefix` so that they never meet the query's own.
// Throws InvalidDate for a date not typed "dd/mm/yyyy".
Rewrite build(const QStringList &sql, const QList<Criterio> &criteria,
              const std::function<FieldKind(const QString &)> &kindOf,
              const QString &prefix = QStringLiteral("filtro_"));

// The check of a rewrite: it must open, and it reads no rows.
QStringList testLines(const Rewrite &r, bool hasCriteria);

// Reads a number typed by a person: "1.234,5", "1234,5" or "1234.5".
bool readNumber(const QString &text, double *value);

} // namespace filter
