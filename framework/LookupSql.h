#pragma once

#include "platform/db/Params.h"

#include <QStringList>

// Rewriting of a lookup's statement between its two marker lines; the user's text only
// ever travels as a bound parameter.
namespace lookup {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderMarker = QStringLiteral("/* Clausula ORDER BY */");

// Positions 1..9 in the operator list.
enum class Operator {
    Iniciado = 1,
    Finalizado,
    Contendo,
    Igual,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Diferente
};
QStringList operatorNames();

enum class LetterCase { Upper, Lower, Exact };

// The caller's statement wrapped so that a condition and an order can follow it.
QStringList wrap(const QString &sql, const QString &orderField);

// A column name as SQL names it: in double quotes, inner quotes doubled.
QString quoted(const QString &column);

// Replaces any earlier search with one on `column`; the value goes to params["pesquisa"].
void applySearch(QStringList &lines, db::Params &params, const QString &column, Operator op,
                 LetterCase letterCase, const QString &text);

// Orders by `column`, keeping the search condition.
void applySort(QStringList &lines, const QString &column);

int lastLineWith(const QStringList &lines, const QString &marker);

} // namespace lookup
