#include "framework/U_Erro.h"

#include "framework/C_Form5.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "session/Session.h"
#include "session/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Erro *F_Erro = nullptr;

namespace {

// Until its own window exists, the inconsistencies are listed in a plain single window.
void listaInconsistencias(QWidget *parent) {
    auto window = std::make_unique<TF_Single_Form5>(parent);
    window->setObjectName(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"));
    window->setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    db::DataSet list(DataBase());
    list.setSql(
        QStringLiteral("select data, especie, documento, substr(descricao_erro, 1, 250) as descricao_erro\n"
                       "  from tavro_fis.inconsistencia_contabilizacao\n"
                       " order by data, especie"));
    list.open();
    if (list.isEmpty())
        return;
    auto *view = new QTableView(window->ClientArea);
    view->setObjectName(QStringLiteral("grdInconsistencias"));
    auto *model = new db::DataSetTableModel(&list, view);
    model->setCaption(QStringLiteral("DATA"), QStringLiteral("Data"));
    model->setCaption(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"));
    model->setCaption(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"));
    model->setCaption(QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("Descrição"));
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    window->ClientLayout->addWidget(view);
    window->resize(700, 400);
    window->exec();
}

} // namespace

std::function<void(QWidget *)> TF_Erro::MostraInconsistencias = listaInconsistencias;

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(navy);
    Memo1->setContextMenuPolicy(Qt::ActionsContextMenu);
    CopiarInformacoesTecnicas1 = new QAction(QStringLiteral("Copiar informações técnicas"), this);
    CopiarInformacoesTecnicas1->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Memo1->addAction(CopiarInformacoesTecnicas1);
    Memo1->addAction(Fechar1);
    connect(CopiarInformacoesTecnicas1, &QAction::triggered, this, [this] { CopiaInformacoesTecnicas(); });
    connect(Fechar1, &QAction::triggered, this, &QDialog::accept);
    layout->addWidget(Memo1, 1);
    B_OK = new QPushButton(QStringLiteral("&OK"), this);
    B_OK->setObjectName(QStringLiteral("b_ok"));
    B_OK->setCursor(Qt::PointingHandCursor);
    B_OK->setFlat(true);
    B_OK->setStyleSheet(QStringLiteral("QPushButton { color: navy; font-weight: bold; }"));
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(B_OK);
    layout->addLayout(row);
}

TF_Erro *TF_Erro::Create(QObject *owner) {
    delete F_Erro;
    F_Erro = new TF_Erro();
    if (owner)
        QObject::connect(owner, &QObject::destroyed, [dialog = QPointer<TF_Erro>(F_Erro)] {
            if (F_Erro == dialog)
                F_Erro = nullptr;
            delete dialog.data();
        });
    return F_Erro;
}

QString TF_Erro::MensagemCompleta(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError &x) {
        // The server's text with its error code, as the driver reports it.
        return x.sqlState().isEmpty() ? x.message()
                                      : x.message() + QStringLiteral(" (") + x.sqlState() + u')';
    } catch (...) {
        return guard::messageOf(std::current_exception());
    }
}

void TF_Erro::Handle(std::exception_ptr e) {
    if (F_Erro) {
        F_Erro->Translate(nullptr, e);
        return;
    }
    msg::error(guard::messageOf(e));
}

void TF_Erro::Translate(QObject *, std::exception_ptr e) {
    const QString message = MensagemCompleta(e);
    // Without the host's session there is no one to ask for a translation (and no session of
    // our own is opened from inside an error): the plain message serves.
    if (!DataModule_Library || !DataBase().attached()) {
        sMensagemTecnica = message;
        const QString text = guard::messageOf(e);
        msg::error(text.trimmed().isEmpty() ? db::DbError::lostConnectionMessage() : text);
        return;
    }
    if (message.contains(QStringLiteral("CTB_ONLINE"))) {
        FluxoContabil();
        return;
    }
    sMensagemTecnica = message;
    QString text;
    try {
        db::Query q(DataBase(), QStringLiteral("select pkg_erro.mensagem_erro(:mensagem) as mensagem"));
        q.params().setText(QStringLiteral("mensagem"), message);
        q.open();
        text = q.value(0).toString();
    } catch (...) {
        // Without a translation (a lost session, say) the message itself is shown.
        text = guard::messageOf(e);
    }
    if (text.trimmed().isEmpty())
        text = message.trimmed().isEmpty() ? db::DbError::lostConnectionMessage() : message;
    Memo1->setPlainText(text);
    exec();
}

void TF_Erro::FluxoContabil() {
    db::Query(DataBase(), QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"))
        .execSql();
    auto clear = [] {
        db::Query(DataBase(), QStringLiteral("do $$ begin\n"
                                             "  perform pkg_inconsistencia_contabil.zera_inconsistencia();\n"
                                             "  delete from tavro_fis.inconsistencia_contabilizacao;\n"
                                             "end $$"))
            .execSql();
    };
    try {
        if (MostraInconsistencias)
            MostraInconsistencias(parentWidget());
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void TF_Erro::CopiaInformacoesTecnicas() {
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}
