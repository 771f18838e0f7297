#pragma once

#include <QString>

namespace db {
class Database;
}

// What the integration keeps on its sessions for the module's life, so that a send costs the
// statements it runs and nothing more: the log session and the HTTP client. (Statements stay
// prepared on every session through db::Query.)
namespace integracao {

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

} // namespace integracao
