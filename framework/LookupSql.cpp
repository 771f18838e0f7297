/*
 * Rewrites a lookup query held as lines. wrap places the caller's SQL in a sub-query followed by
 * the two marker lines. applySearch and applySort then find those markers with lastLineWith and
 * replace only the lines that follow each one. The search text is always bound as the "pesquisa"
 * parameter.
 */
#include "framework/LookupSql.h"

namespace lookup {

QStringList operatorNames() {
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList wrap(const QString &sql, const QString &orderField) {
    // PostgreSQL wants a name for a sub-query in FROM.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") pesquisa"), WhereMarker,
                      OrderMarker};
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoted(orderField.trimmed());
    return lines;
}

QString quoted(const QString &column) {
    QString c = column;
    // Example: a"b becomes "a""b".
    return u'"' + c.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int lastLineWith(const QStringList &lines, const QString &marker) {
    // The search runs from the end, so the last marker wins when the inner SQL contains the same
    // text.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

void applySearch(QStringList &lines, db::Params &params, const QString &column, Operator op,
                 LetterCase letterCase, const QString &text) {
    int where = lastLineWith(lines, WhereMarker);
    const int order = lastLineWith(lines, OrderMarker);
    // When the WHERE marker comes before the ORDER marker, the marker and its condition lines are
    // removed, and the new ones go in at the same place.
    if (where >= 0 && order > where)
        lines.erase(lines.begin() + where, lines.begin() + order);
    else if (where < 0)
        where = order >= 0 ? order : int(lines.size());

    // Compared as text, whatever the column's type.
    QString expr = QStringLiteral("cast(%1 as text)").arg(quoted(column));
    QString value = text.trimmed();
    switch (letterCase) {
    case LetterCase::Upper:
        expr = QStringLiteral("UPPER(%1)").arg(expr);
        value = value.toUpper();
        break;
    case LetterCase::Lower:
        expr = QStringLiteral("LOWER(%1)").arg(expr);
        value = value.toLower();
        break;
    case LetterCase::Exact:
        break;
    }
    QString condition;
    switch (op) {
    case Operator::Contendo:
        condition = expr + QStringLiteral(" LIKE :pesquisa");
        value = u'%' + value + u'%';
        break;
    case Operator::Iniciado:
        condition = expr + QStringLiteral(" LIKE :pesquisa");
        value += u'%';
        break;
    case Operator::Finalizado:
        condition = expr + QStringLiteral(" LIKE :pesquisa");
        value.prepend(u'%');
        break;
    default:
        // Enum values start at 1, so Igual (4) takes list index 3, "=".
        condition = expr + u' ' + operatorNames().at(int(op) - 1) + QStringLiteral(" :pesquisa");
        break;
    }
    // The name is fixed, so each search binds the same placeholder.
    params.add(QStringLiteral("pesquisa"), db::ParamType::Text).value = value;
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, QStringLiteral("WHERE ") + condition);
}

void applySort(QStringList &lines, const QString &column) {
    const int order = lastLineWith(lines, OrderMarker);
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines << OrderMarker << QStringLiteral("ORDER BY ") + quoted(column);
}

} // namespace lookup
