#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMae.h"

#include "platform/db/DataControls.h"
#include "platform/db/DataSource.h"

#include <QFormLayout>
#include <QLabel>

TF_ProgramacaoOrdemProducaoDetalheMae::TF_ProgramacaoOrdemProducaoDetalheMae(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMae"));
    setWindowTitle(QStringLiteral("OP Mãe"));
    resize(520, 220);
    auto *form = new QFormLayout;
    ClientLayout->addLayout(form);
    ClientLayout->addStretch();
    auto campo = [form, this](const QString &rotulo, QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        auto *lbl = new QLabel(rotulo, ClientArea);
        lbl->setBuddy(w);
        form->addRow(lbl, w);
    };
    edtOpMae = new db::DBEdit(ClientArea);
    edtOpMae->setReadOnly(true);
    lblLinha = new QLabel(ClientArea);
    edtDescricao = new db::DBEdit(ClientArea);
    edtDescricao->upperCase = true;
    edtProgramacao = new db::DBDateEdit(ClientArea);
    edtFamilia = new db::DBEdit(ClientArea);
    lblDescricaoFamilia = new QLabel(ClientArea);
    campo(QStringLiteral("OP Mãe"), edtOpMae, "edtOpMae");
    campo(QStringLiteral("Linha"), lblLinha, "lblLinha");
    campo(QStringLiteral("Descrição"), edtDescricao, "edtDescricao");
    campo(QStringLiteral("Programação"), edtProgramacao, "edtProgramacao");
    campo(QStringLiteral("Família"), edtFamilia, "edtFamilia");
    form->addRow(QString(), lblDescricaoFamilia);
    FirstTabField = edtDescricao;
}

void TF_ProgramacaoOrdemProducaoDetalheMae::Liga(db::DataSet *mae) {
    m_fonte = new db::DataSource(mae, this);
    const std::pair<db::DataControl *, const char *> ligacoes[] = {
        {edtOpMae, "ID_TABELA_PCP_MAE"},
        {edtDescricao, "DESCRICAO"},
        {edtProgramacao, "DATA_PROGRAMACAO"},
        {edtFamilia, "CODIGO_FAMILIA"},
    };
    for (const auto &[control, field] : ligacoes) {
        control->setDataSource(m_fonte);
        control->setDataField(QString::fromLatin1(field));
    }
    connect(m_fonte, &db::DataSource::recordChanged, this, [this] {
        db::DataSet *ds = m_fonte->dataSet();
        const bool ativo = ds && ds->active() && !ds->isEmpty();
        lblLinha->setText(ativo ? ds->fieldByName(QStringLiteral("DESCRICAO_LINHA")).asString() : QString());
        lblDescricaoFamilia->setText(ativo ? ds->fieldByName(QStringLiteral("DESCRICAO_FAMILIA")).asString()
                                           : QString());
    });
}
