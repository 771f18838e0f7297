#include "platform/db/DbError.h"

namespace db {

DbError::DbError(const QString &message, const QString &sqlState, const QString &statement)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
      m_statement(statement) {}

QString DbError::lostConnectionMessage() {
    return QStringLiteral("A conexão com o banco de dados foi perdida.");
}

DbError DbError::fromSql(const QSqlError &error, const QString &statement) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // A lost or closed session is reported by the driver without a text.
    if (text.isEmpty())
        text = lostConnectionMessage();
    return DbError(text, error.nativeErrorCode(), statement);
}

} // namespace db
