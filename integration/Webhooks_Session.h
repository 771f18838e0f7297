#pragma once

#include <QString>

namespace db {
class Database;
}

// The shared session the integration reads its configuration on, and the resource test the
// announcing step makes before any send.
namespace webhooks {
db::Database &SessaoCompartilhada();
bool RecursoExiste(const QString &api, const QString &recurso);
} // namespace webhooks
