#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

class QSqlQuery;

namespace db {

// A statement with parameters prepared on a session.
struct PreparedStatement {
    std::unique_ptr<QSqlQuery> query;
    QStringList names; // parameter names in placeholder order
    int runs = 0;
};

// Statements with parameters stay prepared on the session they were first run on: the server
// parses them once and may keep their plan, and a later run is one round trip instead of three
// (prepare, execute, free). A statement being read is never handed out twice: a second reader
// gets one of its own, freed when it is done. The cache forgets everything when the session's
// connection changes (another name, or the same name opened again).
//
// The server plans the first five runs of a prepared statement for their values and may then
// settle on a generic plan that ignores them; for a statement with optional filters that plan
// can read the whole plant. A statement is therefore prepared afresh after five runs, so that
// every run is planned for its values, as an unprepared statement is.
class StatementCache {
public:
    // `release` frees what the cache lets go of, when the server can take it.
    using Release = std::function<void(std::unique_ptr<QSqlQuery>)>;
    explicit StatementCache(Release release, size_t capacity = 256)
        : m_release(std::move(release)), m_capacity(capacity) {}
    ~StatementCache();

    // The statement prepared for `sql` (placeholders ":name"), or null when it has no parameters
    // (it is then run as it is). Throws DbError when the server refuses the statement.
    // With `reusePlan` the statement is never prepared afresh: the server may keep one plan.
    std::shared_ptr<PreparedStatement> acquire(const QSqlDatabase &session, const QString &sql,
                                               bool reusePlan);
    // Whether `statement` is the one the cache keeps (and so must not be freed by its reader).
    bool keeps(const QString &sql, const PreparedStatement *statement) const;
    void clear();
    size_t size() const { return m_items.size(); }

private:
    struct Entry {
        std::shared_ptr<PreparedStatement> statement;
        quint64 lastUse = 0;
    };
    void drop(std::unordered_map<QString, Entry>::iterator it);
    void evictOldest();

    static constexpr int RunsPerPreparation = 5;

    Release m_release;
    size_t m_capacity;
    QString m_connection;
    const void *m_handle = nullptr;
    quint64 m_clock = 0;
    std::unordered_map<QString, Entry> m_items;
};

// A query on `session` as the module reads them: rows forward, numbers as doubles.
std::unique_ptr<QSqlQuery> newQuery(const QSqlDatabase &session);

} // namespace db
