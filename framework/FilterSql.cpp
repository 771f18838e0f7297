/*
 * Rewrites a list query from the filter dialog's rows. build keeps the order clause aside in tail,
 * cuts the lines at the last WHERE marker, and appends a fresh marker, a "WHERE " line and one
 * line per usable criterion. Each value is bound through Binder under a prefixed, numbered name,
 * so typed text never enters the statement. testLines wraps the rewritten lines in a sub-query
 * that can open but returns no rows.
 */
#include "framework/FilterSql.h"

#include "framework/LookupSql.h"

#include <QDate>
#include <QLocale>

namespace filter {

QStringList operatorNames() {
    return {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
            QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
            QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
            QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
}

bool readNumber(const QString &text, double *value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The Brazilian form is tried first, so "1234,5" reads as 1234.5. The C locale then takes
    // "1234.5". On failure, *value is left untouched.
    double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (ok && value)
        *value = v;
    return ok;
}

namespace {

// A helper for one criterion. It holds the rewrite whose values it fills, the kind the value is
// read as, and the name prefix.
struct Binder {
    Rewrite &r;
    FieldKind kind;
    QString prefix;

    // Adds one value of the field's kind and returns its placeholder.
    QString add(const QString &raw) {
        // Names count every value already in r.values, so numbering runs on across criteria and
        // binders. With the default prefix the first value is "filtro_1", the third "filtro_3".
        const QString name = prefix + QString::number(r.values.count() + 1);
        const QString text = raw.trimmed();
        switch (kind) {
        case FieldKind::Text:
            r.values.add(name, db::ParamType::Text).value = text;
            break;
        case FieldKind::Date: {
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            // Only "dd/MM/yyyy" is accepted; "2024-01-31" or an impossible day throws and stops
            // the whole build.
            if (!d.isValid())
                throw InvalidDate{};
            r.values.add(name, db::ParamType::Date).value = d;
            break;
        }
        case FieldKind::Number: {
            double v = 0;
            // A bad number does not throw. It is bound as 0 and flagged, so the caller can check
            // numbersValid.
            if (!readNumber(text, &v))
                r.numbersValid = false;
            r.values.add(name, db::ParamType::Float).value = v;
            break;
        }
        }
        return u':' + name;
    }
};

// "'abc'" becomes "abc"; a lone "'" is kept as it is, since it needs two quote characters.
QString stripQuotes(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\''))
        s = s.mid(1, s.size() - 2);
    return s;
}

} // namespace

Rewrite build(const QStringList &sql, const QList<Criterio> &criteria,
              const std::function<FieldKind(const QString &)> &kindOf, const QString &prefix) {
    Rewrite r;
    r.lines = sql;
    // A marker on the very first line is not taken as one.
    auto last = [&](const QString &marker) {
        const int i = lookup::lastLineWith(r.lines, marker);
        return i > 0 ? i : -1;
    };
    // The order clause and everything after it move to tail, so new conditions go in before it.
    const int order = last(lookup::OrderMarker);
    if (order > 0) {
        r.tail = r.lines.mid(order);
        r.lines = r.lines.mid(0, order);
    }
    // Cutting at the WHERE marker drops the previous filter's marker and lines. With no usable
    // criterion, the query is left with no WHERE at all.
    const int where = last(lookup::WhereMarker);
    if (where > 0)
        r.lines = r.lines.mid(0, where);

    bool first = true;
    for (const Criterio &c : criteria) {
        const int opIndex = int(operatorNames().indexOf(c.operador.trimmed().toUpper()));
        const int fieldKnown = !c.campo.trimmed().isEmpty();
        // Operators are matched without regard to case or surrounding spaces, against
        // operatorNames only.
        if (opIndex < 0 || !fieldKnown)
            continue; // only the fixed lists reach the statement
        // Only the first usable criterion opens the clause; its connector is empty, so the line
        // begins with spaces.
        if (first)
            r.lines << lookup::WhereMarker << QStringLiteral("WHERE ");
        // "OU" gives OR; anything else, including an empty or unknown word, gives AND.
        const QString connector = first ? QString()
                                  : c.conector.trimmed().toUpper() == QStringLiteral("OU")
                                      ? QStringLiteral("OR")
                                      : QStringLiteral("AND");
        first = false;
        Binder b{r, kindOf(c.campo), prefix};
        const QString op = operatorNames().at(opIndex);
        QString condition;
        if (op == QStringLiteral("IGUAL"))
            condition = QStringLiteral("= ") + b.add(c.valor1);
        else if (op == QStringLiteral("DIFERENTE"))
            condition = QStringLiteral("<> ") + b.add(c.valor1);
        else if (op == QStringLiteral("MAIOR"))
            condition = QStringLiteral("> ") + b.add(c.valor1);
        else if (op == QStringLiteral("MAIOR IGUAL"))
            condition = QStringLiteral(">= ") + b.add(c.valor1);
        else if (op == QStringLiteral("MENOR"))
            condition = QStringLiteral("< ") + b.add(c.valor1);
        else if (op == QStringLiteral("MENOR IGUAL"))
            condition = QStringLiteral("<= ") + b.add(c.valor1);
        else if (op == QStringLiteral("INICIADO") || op == QStringLiteral("FINALIZADO") ||
                 op == QStringLiteral("CONTENDO")) {
            // Patterns are text, whatever the field.
            Binder text{r, FieldKind::Text, prefix};
            const QString v = c.valor1.trimmed();
            // CONTENDO gives "%v%", INICIADO "v%" and FINALIZADO "%v".
            QString pattern = v;
            if (op != QStringLiteral("INICIADO"))
                pattern.prepend(u'%');
            if (op != QStringLiteral("FINALIZADO"))
                pattern.append(u'%');
            condition = QStringLiteral("LIKE ") + text.add(pattern);
        } else if (op == QStringLiteral("ENTRE")) {
            // Two placeholders in order, for example "BETWEEN :filtro_1 AND :filtro_2".
            condition =
                QStringLiteral("BETWEEN ") + b.add(c.valor1) + QStringLiteral(" AND ") + b.add(c.valor2);
        } else if (op == QStringLiteral("DENTRO")) {
            QStringList items;
            // "'SP', 'RJ'" gives two values and "IN (:filtro_1, :filtro_2)". An empty item is
            // still bound, as an empty text, a zero number or, for a date, a throw.
            for (const QString &item : c.valor1.split(u','))
                items << b.add(stripQuotes(item));
            condition = QStringLiteral("IN (") + items.join(QStringLiteral(", ")) + u')';
        } else { // NULO
            condition = QStringLiteral("IS NULL");
        }
        // The field name is double-quoted with inner quotes doubled, so it cannot close the
        // identifier.
        QString column = lookup::quoted(c.campo.trimmed());
        // The LIKE value was bound as text, so the column is cast to text to match it.
        if (op == QStringLiteral("INICIADO") || op == QStringLiteral("FINALIZADO") ||
            op == QStringLiteral("CONTENDO"))
            column = QStringLiteral("cast(%1 as text)").arg(column);
        // For example: "AND  "Cidade" = :filtro_2".
        r.lines << connector + QStringLiteral("  ") + column + u' ' + condition;
    }
    return r;
}

QStringList testLines(const Rewrite &r, bool hasCriteria) {
    // Wrapped, so that an "OR" among the criteria cannot make the check read rows.
    Q_UNUSED(hasCriteria);
    // The outer WHERE 1 = 0 returns nothing, however the inner conditions combine.
    QStringList lines{QStringLiteral("SELECT * FROM (")};
    lines << r.lines << QStringLiteral(") filtro_teste WHERE 1 = 0");
    return lines;
}

} // namespace filter
