#include "integration/Webhooks_API_Sessao.h"

#include "integration/Webhooks_API_Http.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <map>
#include <unordered_map>

namespace integracao {

struct Preparada {
    std::unique_ptr<QSqlQuery> query;
    QStringList nomes; // parameter names in placeholder order
    bool emUso = false;
};

namespace {

// The connection a database object runs on: its name and the driver's handle, so that a
// connection closed and opened again under the same name does not look for statements it lost.
struct Identidade {
    QString nome;
    const void *handle = nullptr;
    bool operator==(const Identidade &o) const { return nome == o.nome && handle == o.handle; }
};

Identidade identidadeDe(const QSqlDatabase &s) {
    Identidade id{s.connectionName()};
    if (const QSqlDriver *d = s.driver()) {
        const QVariant h = d->handle();
        if (h.isValid() && h.constData())
            id.handle = *static_cast<const void *const *>(h.constData());
    }
    return id;
}

struct Cache {
    Identidade identidade;
    std::unordered_map<QString, std::unique_ptr<Preparada>> itens;
};

// Kept off the static destructors: what is left at exit belongs to connections already gone.
std::map<const db::Database *, Cache> &caches() {
    static auto *c = new std::map<const db::Database *, Cache>;
    return *c;
}

struct Log {
    std::unique_ptr<db::Database> base;
    QString nome;                       // the clone's connection
    const db::Database *dono = nullptr; // the shared database object it was cloned for
    QString origem;                     // and its connection at the time
};

Log &sessaoLog() {
    static auto *l = new Log;
    return *l;
}

int g_conexoesAbertas = 0;

struct Http {
    std::unique_ptr<ConexaoHttp> cliente;
    const db::Database *dono = nullptr;
};

Http &http() {
    static auto *h = new Http;
    return *h;
}

std::unique_ptr<Preparada> prepara(const QSqlDatabase &sessao, const QString &sql) {
    auto p = std::make_unique<Preparada>();
    p->query = std::make_unique<QSqlQuery>(sessao);
    p->query->setForwardOnly(true);
    p->query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!p->query->prepare(db::Query::toPositional(sql, &p->nomes)))
        throw db::DbError::fromSql(p->query->lastError(), sql);
    return p;
}

Preparada &doCache(db::Database &base, const QString &sql) {
    auto &todos = caches();
    auto it = todos.find(&base);
    if (it == todos.end()) {
        it = todos.emplace(&base, Cache{}).first;
        QObject::connect(&base, &QObject::destroyed, [p = &base] { caches().erase(p); });
    }
    const QSqlDatabase sessao = base.session();
    const Identidade id = identidadeDe(sessao);
    Cache &cache = it->second;
    if (!(cache.identidade == id)) {
        cache.itens.clear();
        cache.identidade = id;
    }
    std::unique_ptr<Preparada> &p = cache.itens[sql];
    if (!p) {
        try {
            p = prepara(sessao, sql);
        } catch (...) {
            cache.itens.erase(sql);
            throw;
        }
    }
    return *p;
}

void fechaLog() {
    Log &l = sessaoLog();
    // The statements prepared on it go with the database object, before the connection closes.
    l.base.reset();
    if (!l.nome.isEmpty()) {
        {
            QSqlDatabase c = QSqlDatabase::database(l.nome, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(l.nome);
    }
    l.nome.clear();
    l.dono = nullptr;
    l.origem.clear();
}

} // namespace

db::Database &SessaoLog(db::Database &compartilhada) {
    Log &l = sessaoLog();
    compartilhada.session();
    const QString origem = compartilhada.connectionName();
    if (l.base && l.dono == &compartilhada && l.origem == origem &&
        QSqlDatabase::database(l.nome, false).isOpen())
        return *l.base;
    fechaLog();

    const QString nome = QStringLiteral("pcp_integracao_") + QUuid::createUuid().toString(QUuid::Id128);
    QString falha;
    {
        QSqlDatabase c = QSqlDatabase::cloneDatabase(origem, nome);
        if (!c.open())
            falha = db::DbError::fromSql(c.lastError()).message();
    }
    if (!falha.isNull()) {
        QSqlDatabase::removeDatabase(nome);
        throw db::DbError(falha);
    }
    ++g_conexoesAbertas;
    l.nome = nome;
    l.base = std::make_unique<db::Database>(QStringLiteral("Integracao"));
    l.base->attach(nome);
    l.dono = &compartilhada;
    l.origem = origem;
    // The module never outlives its shared session: neither does the log session.
    QObject::connect(&compartilhada, &QObject::destroyed, [p = &compartilhada] {
        if (sessaoLog().dono == p)
            fechaLog();
    });
    try {
        db::Query(*l.base, QStringLiteral("set role tavro_user")).execSql();
    } catch (...) {
        fechaLog();
        throw;
    }
    return *l.base;
}

void DescartaSessaoLog() {
    fechaLog();
}

int ConexoesAbertas() {
    return g_conexoesAbertas;
}

ConexaoHttp &ClienteHttp(db::Database &compartilhada) {
    Http &h = http();
    if (h.cliente && h.dono == &compartilhada)
        return *h.cliente;
    h.cliente = std::make_unique<ConexaoHttp>();
    h.dono = &compartilhada;
    QObject::connect(&compartilhada, &QObject::destroyed, [p = &compartilhada] {
        if (http().dono == p) {
            http().cliente.reset();
            http().dono = nullptr;
        }
    });
    return *h.cliente;
}

Consulta::Consulta(db::Database &base, const QString &sql) : m_base(base), m_sql(sql) {}

Consulta::~Consulta() {
    close();
}

void Consulta::open() {
    close();
    Preparada *p = &doCache(m_base, m_sql);
    if (p->emUso) {
        m_avulsa = prepara(m_base.session(), m_sql);
        p = m_avulsa.get();
    }
    QSqlQuery &q = *p->query;
    for (int i = 0; i < p->nomes.size(); ++i) {
        const db::Param *param = m_params.find(p->nomes.at(i));
        q.bindValue(i, param ? db::Params::bindValue(*param) : QVariant(QMetaType(QMetaType::QString)));
    }
    if (!q.exec()) {
        // The statement stays prepared: a failure aborts the caller's transaction, not the statement.
        const db::DbError erro = db::DbError::fromSql(q.lastError(), m_sql);
        q.finish();
        m_avulsa.reset();
        throw erro;
    }
    p->emUso = true;
    m_preparada = p;
    m_eof = !q.next();
    m_empty = m_eof;
}

void Consulta::close() {
    if (m_preparada) {
        m_preparada->query->finish();
        m_preparada->emUso = false;
        m_preparada = nullptr;
    }
    m_avulsa.reset();
    m_eof = true;
    m_empty = true;
}

void Consulta::next() {
    if (m_preparada && !m_eof)
        m_eof = !m_preparada->query->next();
}

QVariant Consulta::value(int index) const {
    if (!m_preparada || m_eof)
        return {};
    return m_preparada->query->value(index);
}

QSqlRecord Consulta::record() const {
    return m_preparada ? m_preparada->query->record() : QSqlRecord();
}

} // namespace integracao
