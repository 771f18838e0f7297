#pragma once

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QPlainTextEdit;
class QPushButton;

// The error dialog: shows the database's friendly text for an unhandled failure and keeps the
// technical message for the support team.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *B_OK = nullptr;
    QAction *CopiarInformacoesTecnicas1 = nullptr;
    QAction *Fechar1 = nullptr;
    QString sMensagemTecnica;

    // The handler of every unhandled exception of the module.
    void Translate(QObject *sender, std::exception_ptr e);
    void CopiaInformacoesTecnicas();

    // Creates the module's one error dialog, freed with `owner`.
    static TF_Erro *Create(QObject *owner);
    // Installed as the failure guard's handler: the module's error dialog, or a plain message
    // when it does not exist.
    static void Handle(std::exception_ptr e);

    // Creates the accounting-inconsistency window with the recorded rows read; none when there are
    // none. Installed when the module loads (the window lives in a layer above this one).
    static std::function<std::unique_ptr<QDialog>(QWidget *parent)> CriaInconsistencias;

    // The complete message of an exception, as the translation routine receives it.
    static QString MensagemCompleta(std::exception_ptr e);
    // Whether the failure is the online accounting run refused by the server.
    static bool FalhaContabil(std::exception_ptr e);

private:
    void FluxoContabil();
};

extern TF_Erro *F_Erro;
