#include "tests/framework/FormFixture.h"

#include "framework/C_Login.h"
#include "framework/U_Erro.h"
#include "platform/core/Guard.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using ErrorDialog = FormFixture;

// Runs a statement inside an event handler, as a window would.
void failingHandler(const QString &sql) {
    guard::run([&] { db::Query(DataBase(), sql).execSql(); });
}

TEST_F(ErrorDialog, ShowsTheTranslatedTextAndCopiesBothMessages) {
    QString shown;
    int opened = 0;
    onNextModal([&](QWidget *w) {
        ++opened;
        EXPECT_EQ(w, F_Erro);
        shown = F_Erro->Memo1->toPlainText();
        F_Erro->CopiarInformacoesTecnicas1->trigger();
        F_Erro->B_OK->click();
    });
    failingHandler("insert into public.corte (id, nome) values (1, 'Repetido')");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Registro já cadastrado"))) << shown.toStdString();
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QStringLiteral("duplicate key value")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\n") + shown +
                  QStringLiteral("\n\n****** Mensagem Técnica ******\n") + F_Erro->sMensagemTecnica);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ErrorDialog, SeveralLinesOfTextAreSeveralLinesOfTheMemo) {
    // The constraint's name makes the translation a second line.
    int lines = 0;
    onNextModal([&](QWidget *) {
        lines = F_Erro->Memo1->document()->blockCount();
        F_Erro->Fechar1->trigger();
    });
    failingHandler("insert into public.corte (id, nome) values (2, 'Repetido')");
    EXPECT_EQ(lines, 2);
}

TEST_F(ErrorDialog, SilentAbortShowsNothing) {
    bool opened = false;
    onNextModal([&](QWidget *w) {
        opened = true;
        w->close();
    });
    guard::run([] {
        msg::warning("Campo obrigatório");
        Abort();
    });
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Campo obrigatório"));
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
}

TEST_F(ErrorDialog, AccountingFailureListsInconsistenciesOnlyWhenThereAreSomeAndEmptiesTheTable) {
    const auto count = [this] {
        return database->scalar("select count(*) from tavro_fis.inconsistencia_contabilizacao").toInt();
    };
    // A row of another run is cleared too.
    database->exec("insert into tavro_fis.inconsistencia_contabilizacao (especie, descricao_erro, usuario) "
                   "values ('OP', 'antiga', 'outro')");
    int windows = 0, rows = 0;
    onNextModal([&](QWidget *w) {
        ++windows;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        rows = w->findChild<QTableView *>()->model()->rowCount();
        w->close();
    });
    failingHandler("do $$ begin raise exception 'CTB_ONLINE: falha na contabilização'; end $$");
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    // Nothing recorded: no window, and the table stays empty.
    windows = 0;
    failingHandler("do $$ begin raise exception 'CTB_ONLINE: outra falha'; end $$");
    QApplication::processEvents();
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(count(), 0);
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
}

TEST_F(ErrorDialog, AFailingInconsistencyWindowStillEmptiesTheTable) {
    const auto saved = TF_Erro::MostraInconsistencias;
    TF_Erro::MostraInconsistencias = [](QWidget *) { throw std::runtime_error("janela falhou"); };
    database->exec(
        "insert into tavro_fis.inconsistencia_contabilizacao (especie, descricao_erro) values ('OP', 'x')");
    EXPECT_THROW(F_Erro->Translate(nullptr, std::make_exception_ptr(std::runtime_error("CTB_ONLINE"))),
                 std::runtime_error);
    TF_Erro::MostraInconsistencias = saved;
    EXPECT_EQ(database->scalar("select count(*) from tavro_fis.inconsistencia_contabilizacao").toInt(), 0);
}

using Login = FormFixture;

TEST_F(Login, ProvesThePasswordWithASessionOfItsOwn) {
    const QString planner = qEnvironmentVariable("PCP_DEMO_PASSWORD");
    const QString supervisor = qEnvironmentVariable("PCP_SUPERVISOR_PASSWORD");
    if (planner.isEmpty() || supervisor.isEmpty())
        GTEST_SKIP() << "demo passwords not in the environment";
    TCF_Login dlg;
    const struct {
        const char *user;
        QString password;
        bool ok;
    } cases[] = {
        {"supervisor", supervisor, true},
        {"SUPERVISOR", supervisor, true},            // user names ignore case
        {"supervisor", supervisor.toUpper(), false}, // passwords do not
        {"supervisor", planner, false},
        {"ninguem", planner, false},
        {"", planner, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        dlg.Edit1->setText(QString::fromUtf8(c.user));
        dlg.Edit2->setText(c.password);
        EXPECT_EQ(dlg.ProvaSenha(), c.ok);
        EXPECT_FALSE(QSqlDatabase::contains(QString::fromLatin1(TCF_Login::Database_Login)));
        if (c.ok)
            EXPECT_EQ(dlg.UsuarioLogin(), QStringLiteral("supervisor"));
    }
    EXPECT_EQ(dlg.Edit2->echoMode(), QLineEdit::Password);
    // The host's own session is untouched.
    EXPECT_EQ(database->scalar("select current_user").toString(), QStringLiteral("postgres"));
}

TEST_F(Login, AnEmptyPasswordIsNeverProvedByAStoredOne) {
    const QString supervisor = qEnvironmentVariable("PCP_SUPERVISOR_PASSWORD");
    if (supervisor.isEmpty())
        GTEST_SKIP() << "demo passwords not in the environment";
    QTemporaryDir dir;
    const QString passfile = dir.filePath("pgpass");
    {
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("*:*:*:supervisor:" + supervisor + "\n").toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray oldFile = qgetenv("PGPASSFILE"), oldPassword = qgetenv("PGPASSWORD");
    qputenv("PGPASSFILE", passfile.toLocal8Bit());
    qputenv("PGPASSWORD", supervisor.toUtf8());
    TCF_Login dlg;
    dlg.Edit1->setText("supervisor");
    dlg.Edit2->clear();
    const bool proved = dlg.ProvaSenha();
    dlg.Edit2->setText(supervisor);
    const bool provedTyped = dlg.ProvaSenha();
    oldFile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", oldFile);
    oldPassword.isNull() ? qunsetenv("PGPASSWORD") : qputenv("PGPASSWORD", oldPassword);
    EXPECT_FALSE(proved);
    EXPECT_TRUE(provedTyped);
}

TEST_F(Login, OkPostsThePendingEditAndEndsTheDialog) {
    TCF_Login dlg;
    onNextModal([&](QWidget *) {
        dlg.Edit1->setFocus();
        dlg.findChild<QToolButton *>("B_OK")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    onNextModal([&](QWidget *) { dlg.findChild<QToolButton *>("B_Cancela")->click(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

} // namespace

namespace {

using LostSession = FormFixture;

TEST_F(LostSession, EveryLaterErrorStillHasAText) {
    const int pid = database->scalar("select pg_backend_pid()").toInt();
    {
        QSqlDatabase other = database->openAs("matador");
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
    }
    QSqlDatabase::removeDatabase("matador");
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        onNextModal([&](QWidget *) {
            shown << F_Erro->Memo1->toPlainText();
            F_Erro->B_OK->click();
        });
        failingHandler("select 1");
    }
    ASSERT_EQ(shown.size(), 2);
    for (const QString &text : shown)
        EXPECT_FALSE(text.trimmed().isEmpty());
}

} // namespace
