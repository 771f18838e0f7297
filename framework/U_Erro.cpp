#include "framework/U_Erro.h"

#include "framework/C_Form5.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "session/Session.h"
#include "session/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TF_Erro *F_Erro = nullptr;

std::function<std::unique_ptr<QDialog>(QWidget *)> TF_Erro::CriaInconsistencias;

namespace {

// Writes that are undone when the scope ends: a transaction of its own, or a savepoint inside one
// the caller still has open.
class Desfeito {
public:
    explicit Desfeito(db::Database &base) : m_base(base), m_proprio(!base.inTransaction()) {
        if (m_proprio)
            m_base.startTransaction();
        else
            db::Query(m_base, QStringLiteral("savepoint pcp_ctb_online")).execSql();
    }
    ~Desfeito() {
        try {
            if (m_proprio)
                m_base.rollback();
            else
                db::Query(m_base, QStringLiteral("rollback to savepoint pcp_ctb_online")).execSql();
        } catch (...) {
            // a lost session has nothing left to undo
        }
    }
    Desfeito(const Desfeito &) = delete;
    Desfeito &operator=(const Desfeito &) = delete;

private:
    db::Database &m_base;
    bool m_proprio;
};

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    // Reads as an error at a glance: the error glyph near the top, over a pale red wash.
    setAutoFillBackground(true);
    QPalette pal = palette();
    QLinearGradient wash(0, 0, 0, 208);
    wash.setColorAt(0, QColor(0xF8, 0xD7, 0xD4));
    wash.setColorAt(0.45, Qt::white);
    wash.setColorAt(1, Qt::white);
    pal.setBrush(QPalette::Window, wash);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    imgIcone = new QLabel(this);
    imgIcone->setObjectName(QStringLiteral("imgIcone"));
    imgIcone->setPixmap(
        IconeTema(QStringLiteral("dialog-error"), QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    imgIcone->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    imgIcone->setFixedWidth(56);
    top->addWidget(imgIcone);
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
    Memo1->viewport()->setAutoFillBackground(false); // the wash shows through
    top->addWidget(Memo1, 1);
    layout->addLayout(top, 1);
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
    if (FalhaContabil(e)) {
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

bool TF_Erro::FalhaContabil(std::exception_ptr e) {
    // Only the server routine's own raise counts: its message starts with the code. A message
    // that merely repeats what someone typed (a date field, a value) never starts the flow.
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError &x) {
        static const QRegularExpression raised(QStringLiteral("^\\s*(?:[A-Z]+:\\s+)?CTB_ONLINE\\b"));
        return x.sqlState() == QLatin1String("P0001") && raised.match(x.message()).hasMatch();
    } catch (...) {
        return false;
    }
}

void TF_Erro::FluxoContabil() {
    // The inconsistencies of this failure are recorded, read and then undone in one transaction:
    // the rows exist only for this session while it reads them, and no other user's rows are
    // touched. The window is shown after, with nothing held open in the database.
    std::unique_ptr<QDialog> janela;
    {
        Desfeito desfeito(DataBase());
        db::Query(DataBase(), QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"))
            .execSql();
        if (CriaInconsistencias)
            janela = CriaInconsistencias(parentWidget());
    }
    if (janela)
        janela->exec();
}

void TF_Erro::CopiaInformacoesTecnicas() {
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}
