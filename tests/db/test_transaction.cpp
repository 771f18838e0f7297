#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace db;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tdb = std::make_unique<TestDatabase>();
        tdb->exec("create table pcp_x (id numeric primary key, nome text)");
        tdb->exec("insert into pcp_x values (1, 'Alcatra'), (2, 'Picanha')");
        base = std::make_unique<Database>(QStringLiteral("Data_Base"));
        base->attach(tdb->connectionName());
        ds = std::make_unique<DataSet>(*base);
        ds->setSql("select ID, NOME from pcp_x order by id");
        upd.modifySql = QStringList{"update pcp_x set nome = :NOME where id = :OLD_ID"};
        ds->updateObject = &upd;
        ds->open();
    }
    void TearDown() override {
        ds.reset();
        base.reset();
        QSqlDatabase::removeDatabase("outra");
        QSqlDatabase::removeDatabase("leitor");
        tdb.reset();
    }
    void rename(const QString &nome) {
        ds->edit();
        ds->fieldByName("NOME").setValue(nome);
        ds->post();
    }
    // What another session sees.
    QString stored(int id) const {
        QSqlQuery q(QSqlDatabase::contains("leitor") ? QSqlDatabase::database("leitor")
                                                     : tdb->openAs("leitor"));
        q.exec(QStringLiteral("select nome from pcp_x where id = %1").arg(id));
        return q.next() ? q.value(0).toString() : QString();
    }

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<Database> base;
    std::unique_ptr<DataSet> ds;
    UpdateSql upd;
};

TEST_F(TransactionTest, CommitsOnlyWhatItBeganAndJoinsTheCallers) {
    rename("Maminha");
    {
        Transaction outer(*base);
        EXPECT_TRUE(outer.owns());
        {
            Transaction inner(*base, {ds.get()});
            EXPECT_FALSE(inner.owns());
            ds->applyUpdates();
            inner.commit();
        }
        EXPECT_TRUE(base->inTransaction()) << "a joined scope leaves the caller's transaction open";
        // Not committed yet: another session still sees the old name.
        EXPECT_EQ(stored(1), "Alcatra");
        outer.commit();
    }
    EXPECT_FALSE(base->inTransaction());
    EXPECT_EQ(stored(1), "Maminha");
    EXPECT_EQ(ds->fieldByName("NOME").asString(), "Maminha");
}

TEST_F(TransactionTest, AnyExitWithoutCommitRollsBackAndCancelsTheCache) {
    rename("Maminha");
    try {
        Transaction tx(*base, {ds.get()});
        ds->applyUpdates();
        throw std::runtime_error("refused");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(base->inTransaction());
    EXPECT_EQ(stored(1), "Alcatra");
    EXPECT_EQ(ds->fieldByName("NOME").asString(), "Alcatra") << "the list shows what is stored";
}

TEST_F(TransactionTest, ADeadSessionStillEndsTheScopeAndCancelsTheCache) {
    rename("Maminha");
    const int pid = tdb->scalar("select pg_backend_pid()").toInt();
    bool threw = false;
    try {
        Transaction tx(*base, {ds.get()});
        ds->applyUpdates();
        {
            QSqlQuery kill(tdb->openAs("outra"));
            ASSERT_TRUE(kill.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
        }
        Query(*base, QStringLiteral("update pcp_x set nome = 'x' where id = 2")).execSql();
        tx.commit();
    } catch (const DbError &) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(base->inTransaction());
    EXPECT_EQ(ds->fieldByName("NOME").asString(), "Alcatra");
    EXPECT_FALSE(ds->updatesPending());
}

TEST_F(TransactionTest, ARowLockedElsewhereEndsTheWaitWithTheLockError) {
    QSqlDatabase other = tdb->openAs("outra");
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("begin"));
    ASSERT_TRUE(lock.exec("select * from pcp_x where id = 1 for update"));
    base->setLockTimeoutMs(300);
    rename("Maminha");
    QElapsedTimer clock;
    clock.start();
    QString state;
    try {
        Transaction tx(*base, {ds.get()});
        ds->applyUpdates();
        tx.commit();
    } catch (const DbError &e) {
        state = e.sqlState();
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(state, "55P03");
    EXPECT_EQ(ds->fieldByName("NOME").asString(), "Alcatra");
    ASSERT_TRUE(lock.exec("rollback"));
    // The limit was the transaction's own: the session's setting is as before.
    EXPECT_EQ(tdb->scalar("show lock_timeout").toString(), "0");
}

} // namespace
