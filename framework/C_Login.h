#pragma once

#include "framework/C_Filter5.h"

class QLabel;
class QLineEdit;

// User and password dialog that proves the password with a session of its own.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget *parent = nullptr);

    QLabel *Label_Titulo = nullptr;
    QLineEdit *Edit1 = nullptr; // user
    QLineEdit *Edit2 = nullptr; // password, never logged or kept

    static constexpr const char *Database_Login = "Database_Login";

    // Connects as the typed user with the typed password, cloning the host's connection, and
    // disconnects at once. The user name is matched to its role without regard to case; the
    // password is used as typed. False when the role does not exist or refuses the password.
    bool ProvaSenha();
    // The role name as the database has it, after a successful ProvaSenha.
    QString UsuarioLogin() const { return m_usuario; }

private:
    QString m_usuario;
};
