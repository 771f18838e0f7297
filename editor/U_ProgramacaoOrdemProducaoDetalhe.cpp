#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"

#include "platform/db/DataControls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
template <class T> T *Campo(QWidget *parent, const char *name) {
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TF_ProgramacaoOrdemProducaoDetalhe::TF_ProgramacaoOrdemProducaoDetalhe(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Programação de Produção"));
    resize(760, 520);
    auto *form = new QFormLayout;
    ClientLayout->addLayout(form);
    ClientLayout->addStretch();
    auto linha = [form](const QString &rotulo, QWidget *campo, QWidget *extra = nullptr) {
        auto *lbl = new QLabel(rotulo);
        lbl->setBuddy(campo);
        if (!extra) {
            form->addRow(lbl, campo);
            return;
        }
        auto *h = new QHBoxLayout;
        h->addWidget(campo);
        h->addWidget(extra, 1);
        form->addRow(lbl, h);
    };
    edtOrdemDeProducao = Campo<db::DBEdit>(ClientArea, "edtOrdemDeProducao");
    edtOrdemDeProducao->setReadOnly(true);
    edtDataDeAbertura = Campo<db::DBEdit>(ClientArea, "edtDataDeAbertura");
    edtDataDeAbertura->setReadOnly(true);
    edtProgramacao = Campo<db::DBDateEdit>(ClientArea, "edtProgramacao");
    edtLinha = Campo<db::DBEdit>(ClientArea, "edtLinha");
    btnLinha = Campo<QToolButton>(ClientArea, "btnLinha");
    btnLinha->setText(QStringLiteral("..."));
    lblDescricaoLinha = Campo<QLabel>(ClientArea, "lblDescricaoLinha");
    auto *linhaBox = new QWidget(ClientArea);
    auto *hl = new QHBoxLayout(linhaBox);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(btnLinha);
    hl->addWidget(lblDescricaoLinha, 1);
    edtFamilia = Campo<db::DBEdit>(ClientArea, "edtFamilia");
    lblDescricaoFamilia = Campo<QLabel>(ClientArea, "lblDescricaoFamilia");
    edtDescricao = Campo<db::DBEdit>(ClientArea, "edtDescricao");
    edtDescricao->upperCase = true;
    edtPrioridade = Campo<db::DBEdit>(ClientArea, "edtPrioridade");
    rgOperacao = Campo<db::DBRadioGroup>(ClientArea, "rgOperacao");
    rgOperacao->columns = 3;
    rgOperacao->setItems(
        {QStringLiteral("Produção"), QStringLiteral("Reprocesso"), QStringLiteral("Reclassificação")},
        {QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("C")});
    edtJustificativa = Campo<db::DBMemo>(ClientArea, "edtJustificativa");
    edtJustificativa->setMaximumHeight(60);
    lblSituacao = Campo<QLabel>(ClientArea, "lblSituacao");
    lblSituacao->setAlignment(Qt::AlignCenter);
    edtEncerramento = Campo<db::DBEdit>(ClientArea, "edtEncerramento");
    edtFechamento = Campo<db::DBEdit>(ClientArea, "edtFechamento");
    edtUsuarioFechamento = Campo<db::DBEdit>(ClientArea, "edtUsuarioFechamento");
    for (db::DBEdit *e : {edtEncerramento, edtFechamento, edtUsuarioFechamento})
        e->setReadOnly(true);
    auto *turnos = new QWidget(ClientArea);
    auto *ht = new QHBoxLayout(turnos);
    ht->setContentsMargins(0, 0, 0, 0);
    chk1o = Campo<db::DBCheckBox>(turnos, "chk1o");
    chk2o = Campo<db::DBCheckBox>(turnos, "chk2o");
    chk3o = Campo<db::DBCheckBox>(turnos, "chk3o");
    chk4o = Campo<db::DBCheckBox>(turnos, "chk4o");
    int n = 1;
    for (db::DBCheckBox *c : {chk1o, chk2o, chk3o, chk4o}) {
        c->setText(QStringLiteral("%1o.").arg(n++));
        ht->addWidget(c);
    }
    ht->addStretch();
    chkObrigatorioLoteAbateNasEtiquetasProduzidas =
        Campo<db::DBCheckBox>(ClientArea, "chkObrigatorioLoteAbateNasEtiquetasProduzidas");
    chkObrigatorioLoteAbateNasEtiquetasProduzidas->setText(
        QStringLiteral("Obrigatório Lote Abate nas Etiquetas produzidas"));
    edtRecepcaoProduto = Campo<db::DBEdit>(ClientArea, "edtRecepcaoProduto");
    lblNomeFornecedor = Campo<QLabel>(ClientArea, "lblNomeFornecedor");
    edtEntidadeTerceira = Campo<db::DBEdit>(ClientArea, "edtEntidadeTerceira");
    lblNomeFantasia = Campo<QLabel>(ClientArea, "lblNomeFantasia");

    linha(QStringLiteral("Ordem de Produção"), edtOrdemDeProducao, lblSituacao);
    linha(QStringLiteral("Data de Abertura"), edtDataDeAbertura);
    linha(QStringLiteral("Programação"), edtProgramacao);
    linha(QStringLiteral("Linha"), edtLinha, linhaBox);
    linha(QStringLiteral("Família"), edtFamilia, lblDescricaoFamilia);
    linha(QStringLiteral("Descrição"), edtDescricao);
    linha(QStringLiteral("Prioridade"), edtPrioridade);
    linha(QStringLiteral("Operação"), rgOperacao);
    linha(QStringLiteral("Justificativa"), edtJustificativa);
    linha(QStringLiteral("Encerramento"), edtEncerramento);
    linha(QStringLiteral("Fechamento"), edtFechamento, edtUsuarioFechamento);
    linha(QStringLiteral("Turno"), turnos);
    form->addRow(chkObrigatorioLoteAbateNasEtiquetasProduzidas);
    linha(QStringLiteral("Recepção Produto"), edtRecepcaoProduto, lblNomeFornecedor);
    linha(QStringLiteral("Entidade Terceira"), edtEntidadeTerceira, lblNomeFantasia);
    FirstTabField = edtProgramacao;
}

void TF_ProgramacaoOrdemProducaoDetalhe::LigaOrdens(db::DataSource *ordens) {
    m_ordens = ordens;
    const std::pair<db::DataControl *, const char *> ligacoes[] = {
        {edtOrdemDeProducao, "ID_TABELA_PCP"},
        {edtDataDeAbertura, "DATA_ABERTURA"},
        {edtProgramacao, "DATA_PROGRAMACAO"},
        {edtLinha, "ID_LINHA_PRODUCAO"},
        {edtFamilia, "CODIGO_FAMILIA"},
        {edtDescricao, "DESCRICAO"},
        {edtPrioridade, "PRIORIDADE"},
        {rgOperacao, "OPERACAO"},
        {edtJustificativa, "JUSTIFICATIVA_REPROCESSO"},
        {edtEncerramento, "DATA_ENCERRAMENTO"},
        {edtFechamento, "DATA_FECHAMENTO"},
        {edtUsuarioFechamento, "USUARIO_FECHAMENTO"},
        {chk1o, "TURNO1"},
        {chk2o, "TURNO2"},
        {chk3o, "TURNO3"},
        {chk4o, "TURNO4"},
        {chkObrigatorioLoteAbateNasEtiquetasProduzidas, "LOTE_ABATE_ETIQUETA"},
        {edtRecepcaoProduto, "ID_RECEPCAO_PRODUTO"},
        {edtEntidadeTerceira, "CODIGO_ENTIDADE_TERC"},
    };
    for (const auto &[control, field] : ligacoes) {
        control->setDataSource(ordens);
        control->setDataField(QString::fromLatin1(field));
    }
    connect(ordens, &db::DataSource::recordChanged, this, [this] { AtualizaRotulos(); });
    connect(ordens, &db::DataSource::fieldChanged, this, [this](int) { AtualizaRotulos(); });
}

void TF_ProgramacaoOrdemProducaoDetalhe::AtualizaRotulos() {
    db::DataSet *ds = m_ordens ? m_ordens->dataSet() : nullptr;
    const bool ativo = ds && ds->active() && !ds->isEmpty();
    auto texto = [&](const char *f) {
        return ativo ? ds->fieldByName(QString::fromLatin1(f)).asString() : QString();
    };
    lblDescricaoLinha->setText(texto("DESCRICAO_LINHA"));
    lblDescricaoFamilia->setText(texto("DESCRICAO_FAMILIA"));
    lblSituacao->setText(texto("SITUACAO_TABELA_PCP"));
    lblNomeFornecedor->setText(texto("NOME_FORNECEDOR"));
    lblNomeFantasia->setText(texto("NOME_FANTASIA"));
    const bool reprocesso = texto("OPERACAO") == u"R";
    edtJustificativa->setVisible(reprocesso);
    edtPrioridade->setVisible(texto("TIPO_PROCESSO") != u"T");
}

void TF_ProgramacaoOrdemProducaoDetalhe::HabilitaOperacao(bool habilita) {
    rgOperacao->setEnabled(habilita);
}

void TF_ProgramacaoOrdemProducaoDetalhe::TravaLinha(bool travada) {
    edtLinha->setReadOnly(travada);
    btnLinha->setEnabled(!travada);
}

void TF_ProgramacaoOrdemProducaoDetalhe::AtualizaTurnoOrdens(const QList<double> &ordens, int turno,
                                                             int valor) {
    if (ordens.isEmpty() || turno < 1 || turno > 4)
        return;
    QStringList ids;
    for (double id : ordens)
        ids << QString::number(id, 'f', 0);
    const QString lista = u'{' + ids.join(u',') + u'}';
    for (const char *tabela : {"tavro_pcp.item_tabela_pcp", "tavro_pcp.ordem_producao"}) {
        db::Query q(DataBase(),
                    QStringLiteral(
                        "update %1 set turno%2 = :valor where id_tabela_pcp = any(cast(:ids as numeric[]))")
                        .arg(QString::fromLatin1(tabela))
                        .arg(turno));
        q.params().setFloat(QStringLiteral("valor"), valor == 1 ? 1 : 0);
        q.params().setText(QStringLiteral("ids"), lista);
        q.execSql();
    }
}
