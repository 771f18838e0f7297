#pragma once

#include "platform/db/DataSet.h"

#include <QList>
#include <QStringList>

namespace db {

// Writes a dataset's cached changes: one statement per kind, where ":FIELD" is the row's new
// value and ":OLD_FIELD" the value it was loaded with. Parameters take the field's type.
class UpdateSql {
public:
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;

    struct Column {
        QString name;       // column of the table, and the field whose change decides
        QString expression; // value written; ":NAME" when empty
    };

    // The modify statement becomes "update TABLE set <changed columns> where KEY = :OLD_KEY": only
    // the columns whose field changed are written, and a row with none changed writes nothing.
    void setChangedOnly(const QString &table, const QStringList &keyFields, const QList<Column> &columns);
    bool changedOnly() const { return !m_table.isEmpty(); }

    // The statement for one cached row, empty when there is nothing to write.
    QString statementFor(const DataSet &ds, int fieldCount, const std::function<QVariant(int, bool)> &value,
                         UpdateKind kind) const;

    // Runs the statement of one cached row; number of statements sent (0 or 1).
    int apply(DataSet &ds, const std::function<QVariant(int, bool)> &value, UpdateKind kind);

    // A modify or delete that touches no row fails (the row was changed or removed meanwhile),
    // instead of passing for written.
    bool checkRowsAffected = false;

    // Statements sent since creation (for tests and benchmarks).
    qint64 statementsRun = 0;

private:
    QString m_table;
    QStringList m_keys;
    QList<Column> m_columns;
};

} // namespace db
