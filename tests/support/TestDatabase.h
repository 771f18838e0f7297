#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A fresh database copied from the test template, with an open session named like the host's.
class TestDatabase {
public:
    explicit TestDatabase(const QString &connectionName = QStringLiteral("host"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase session() const;

    // Runs statements on the session; fails the test on an error.
    void exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;

    // Opens another session on the same database, as `user` with `password` (empty: the superuser).
    QSqlDatabase openAs(const QString &connectionName, const QString &user = {},
                        const QString &password = {}) const;

private:
    QString m_name;
    QString m_connection;
};
