#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace db;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        tdb = std::make_unique<TestDatabase>();
        tdb->exec("create table pcp_c (id numeric primary key, nome text)");
        tdb->exec("insert into pcp_c values (1, 'Alcatra'), (2, 'Picanha'), (3, 'Maminha')");
        base = std::make_unique<Database>(QStringLiteral("Data_Base"));
        base->attach(tdb->connectionName());
    }
    void TearDown() override {
        base.reset();
        tdb.reset();
    }
    // Statements prepared on the shared session, as the server sees them.
    int onServer() const { return tdb->scalar("select count(*) from pg_prepared_statements").toInt(); }
    QString nome(int id, const QString &sql = QStringLiteral("select nome from pcp_c where id = :id")) {
        Query q(*base, sql);
        q.params().setInteger(QStringLiteral("id"), id);
        q.open();
        return q.eof() ? QString() : q.value(0).toString();
    }

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<Database> base;
};

TEST_F(StatementCacheTest, AStatementWithParametersIsPreparedOnceAndRunAgainWithNewValues) {
    const int before = onServer();
    EXPECT_EQ(nome(1), QStringLiteral("Alcatra"));
    EXPECT_EQ(nome(2), QStringLiteral("Picanha"));
    EXPECT_EQ(nome(9), QString());
    EXPECT_EQ(onServer() - before, 1);
    EXPECT_EQ(base->preparedStatements(), 1u);
    // Statements without parameters are run as they are.
    Query(*base, QStringLiteral("select 1")).open();
    EXPECT_EQ(onServer() - before, 1);
}

// However often a statement runs, each run is planned for its values: the server never settles
// on a generic plan.
TEST_F(StatementCacheTest, EveryRunIsPlannedForItsValues) {
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(nome(i % 3 + 1).isEmpty(), false);
    EXPECT_EQ(tdb->scalar("select coalesce(sum(generic_plans), 0) from pg_prepared_statements").toInt(), 0);
    EXPECT_EQ(tdb->scalar("select count(*) from pg_prepared_statements").toInt(),
              int(base->preparedStatements()));
    // A statement that asks for it keeps its preparation, and the server may keep one plan.
    const int before = tdb->scalar("select count(*) from pg_prepared_statements").toInt();
    for (int i = 0; i < 12; ++i) {
        Query q(*base, QStringLiteral("select nome from pcp_c where id = :id and true"));
        q.setReusePlan(true);
        q.params().setInteger(QStringLiteral("id"), i % 3 + 1);
        q.open();
        EXPECT_FALSE(q.eof());
    }
    EXPECT_EQ(tdb->scalar("select count(*) from pg_prepared_statements").toInt(), before + 1);
    EXPECT_GT(tdb->scalar("select sum(generic_plans) from pg_prepared_statements").toInt(), 0);
}

// A statement still held by its reader is not handed to a second one: each reads its own
// rows, and the second statement is freed when its reader is done.
TEST_F(StatementCacheTest, TwoReadersOfOneStatementAtOnce) {
    const QString sql = QStringLiteral("select nome from pcp_c where id = :id");
    const int before = onServer();
    Query a(*base, sql), b(*base, sql);
    a.params().setInteger(QStringLiteral("id"), 1);
    b.params().setInteger(QStringLiteral("id"), 2);
    a.open();
    b.open();
    EXPECT_EQ(a.value(0).toString(), QStringLiteral("Alcatra"));
    EXPECT_EQ(b.value(0).toString(), QStringLiteral("Picanha"));
    EXPECT_EQ(onServer() - before, 2);
    b.close();
    EXPECT_EQ(onServer() - before, 1);
    a.close();
    EXPECT_EQ(nome(3, sql), QStringLiteral("Maminha"));
    EXPECT_EQ(onServer() - before, 1);
}

// A failed run aborts the transaction, not the statement: after the rollback it runs again,
// and statements prepared inside a rolled-back transaction stay usable.
TEST_F(StatementCacheTest, SurvivesAFailureAndTheRollback) {
    const QString div = QStringLiteral("select 10 / :d");
    base->startTransaction();
    EXPECT_EQ(nome(3), QStringLiteral("Maminha"));
    Query q(*base, div);
    q.params().setInteger(QStringLiteral("d"), 0);
    EXPECT_THROW(q.open(), DbError);
    base->rollback();
    const int kept = onServer();
    q.params().setInteger(QStringLiteral("d"), 5);
    q.open();
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(nome(3), QStringLiteral("Maminha"));
    EXPECT_EQ(onServer(), kept);
    EXPECT_EQ(size_t(kept), base->preparedStatements());
}

// A statement the server refuses leaves nothing behind, and the session goes on.
TEST_F(StatementCacheTest, ARefusedStatementIsNotKept) {
    EXPECT_THROW(nome(1, QStringLiteral("select nome from pcp_nada where id = :id")), DbError);
    EXPECT_EQ(base->preparedStatements(), 0u);
    EXPECT_EQ(nome(1), QStringLiteral("Alcatra"));
}

// Another connection, or the same name opened again, has none of the statements prepared
// before: they are made again there.
TEST_F(StatementCacheTest, FollowsTheConnection) {
    EXPECT_EQ(nome(1), QStringLiteral("Alcatra"));
    QSqlDatabase outra = tdb->openAs(QStringLiteral("outra"));
    base->attach(QStringLiteral("outra"));
    EXPECT_EQ(nome(2), QStringLiteral("Picanha"));
    base->detach();
    outra.close();
    ASSERT_TRUE(outra.open());
    base->attach(QStringLiteral("outra"));
    EXPECT_EQ(nome(3), QStringLiteral("Maminha"));
    base->attach(tdb->connectionName());
    EXPECT_EQ(nome(1), QStringLiteral("Alcatra"));
    base->detach();
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outra"));
}

// The cache holds a bounded number of statements; the least recently used one goes first.
TEST_F(StatementCacheTest, KeepsABoundedNumberOfStatements) {
    const int before = onServer();
    for (int i = 0; i < 300; ++i)
        nome(1, QStringLiteral("select nome from pcp_c where id = :id and %1 = %1").arg(i));
    EXPECT_EQ(base->preparedStatements(), 256u);
    EXPECT_EQ(onServer() - before, 256);
}

} // namespace
