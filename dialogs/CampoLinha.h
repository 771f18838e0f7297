#pragma once

#include <QVariant>

namespace db {
class DataSet;
}

// The row a detail dialog edits, read and written by column name.
namespace campo_linha {

// The column's value; null without an open list or without the column.
QVariant valor(const db::DataSet *ds, const char *campo);
// Writes the column, putting the row into edit first; nothing without an open list.
void define(db::DataSet *ds, const char *campo, const QVariant &valor);

} // namespace campo_linha
