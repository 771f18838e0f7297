#pragma once

#include "platform/db/Params.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

namespace db {
class Database;
}

// What the integration keeps on its sessions for the module's life, so that a send costs the
// statements it runs and nothing more: the log session and the statements prepared on each
// session.
namespace integracao {

struct Preparada;

// The log session: a clone of the shared session's connection (same server, database and login,
// no password of ours) whose statements commit by themselves, so the log outlives the caller's
// rollback. Opened at first use and kept; opened again when the shared session changed or
// `DescartaSessaoLog` found it dead. Closed with the shared database object.
db::Database &SessaoLog(db::Database &compartilhada);
void DescartaSessaoLog();
// Log sessions opened by this process so far.
int ConexoesAbertas();

class ConexaoHttp;

// The HTTP client of the sends (redirects never followed), kept while the shared database object
// lives, so that a connection the service keeps alive serves the next send.
ConexaoHttp &ClienteHttp(db::Database &compartilhada);

// A statement kept prepared on its session: parsed and planned by the server once, then only
// executed. Rows are read forward, as with db::Query. The cache of a session is dropped when the
// session's connection changes or its database object goes away.
class Consulta {
public:
    Consulta(db::Database &base, const QString &sql);
    ~Consulta();
    Consulta(const Consulta &) = delete;
    Consulta &operator=(const Consulta &) = delete;

    db::Params &params() { return m_params; }
    // Runs the statement and stands on the first row; throws db::DbError when it fails.
    void open();
    void close();
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_empty; }
    void next();
    QVariant value(int index) const;
    QSqlRecord record() const;

private:
    db::Database &m_base;
    QString m_sql;
    db::Params m_params;
    Preparada *m_preparada = nullptr;    // the statement in use, from the cache or m_avulsa
    std::unique_ptr<Preparada> m_avulsa; // a second reader of a statement already being read
    bool m_eof = true;
    bool m_empty = true;
};

} // namespace integracao
