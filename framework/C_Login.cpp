/*
 * Builds the login dialog's user and password fields and proves a password by opening a separate
 * connection. ProvaSenha first looks up the role in pg_roles, ignoring case. It then clones the
 * host's connection under the fixed name Database_Login, using that role and the typed password,
 * opens and closes it, and removes the named connection again. UsuarioLogin returns the role name
 * only after a successful attempt; every earlier exit leaves it empty.
 */
#include "framework/C_Login.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>

TCF_Login::TCF_Login(QWidget *parent) : TFilter5(parent) {
    setObjectName(QStringLiteral("CF_Login"));
    Label_Titulo = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), ClientArea);
    Label_Titulo->setObjectName(QStringLiteral("Label_Titulo"));
    ClientLayout->addWidget(Label_Titulo);
    auto *form = new QFormLayout;
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    auto *l1 = new QLabel(QStringLiteral("Usuário"), ClientArea);
    l1->setBuddy(Edit1);
    auto *l2 = new QLabel(QStringLiteral("Senha"), ClientArea);
    l2->setBuddy(Edit2);
    form->addRow(l1, Edit1);
    form->addRow(l2, Edit2);
    ClientLayout->addLayout(form);
}

bool TCF_Login::ProvaSenha() {
    // Cleared first, so a refused or failed attempt never leaves an earlier user name in
    // UsuarioLogin.
    m_usuario.clear();
    const QString typed = Edit1->text().trimmed();
    // Without a password libpq would prove the stored one (PGPASSWORD, the password file).
    if (typed.isEmpty() || Edit2->text().isEmpty())
        return false;
    // Role names keep their case in PostgreSQL; the user types them in any case.
    db::Query role(DataBase(),
                   QStringLiteral("select rolname from pg_roles where rolcanlogin"
                                  " and upper(rolname) = upper(:usuario) order by rolname limit 1"));
    role.params().setText(QStringLiteral("usuario"), typed);
    role.open();
    if (role.isEmpty())
        return false;
    // The role name as stored, which may differ in case from what was typed; the clone connects
    // with this name.
    const QString user = role.value(0).toString();
    const QString name = QString::fromLatin1(Database_Login);
    bool ok = false;
    {
        // A connection left under the same name is dropped, so the clone starts fresh.
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        QSqlDatabase login = QSqlDatabase::cloneDatabase(DataBase().connectionName(), name);
        login.setUserName(user);
        login.setPassword(Edit2->text());
        ok = login.open();
        login.close();
        // The typed password is cleared from the clone once the attempt is over.
        login.setPassword(QString());
    }
    // Runs after the block has ended, so no local QSqlDatabase handle still refers to the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    if (ok)
        m_usuario = user;
    return ok;
}
