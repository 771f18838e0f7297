#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMateria.h"
#include "dialogs/CampoLinha.h"

#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/DataControls.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
template <class T> T *Campo(QWidget *parent, const char *name) {
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TF_ProgramacaoOrdemProducaoDetalheMateria::TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateria"));
    setWindowTitle(QStringLiteral("Detalhes Matéria-Prima"));
    resize(640, 699);
    m_fonte = new db::DataSource(this);

    pnlContainer = Campo<QWidget>(ClientArea, "pnlContainer");
    ClientLayout->addWidget(pnlContainer);
    auto *v = new QVBoxLayout(pnlContainer);
    auto *form = new QFormLayout;
    v->addLayout(form);
    auto linha = [](QFormLayout *f, const QString &rotulo, QWidget *campo, QWidget *extra = nullptr) {
        auto *lbl = new QLabel(rotulo);
        lbl->setBuddy(campo);
        if (!extra) {
            f->addRow(lbl, campo);
            return;
        }
        auto *h = new QHBoxLayout;
        h->addWidget(campo);
        h->addWidget(extra, 1);
        f->addRow(lbl, h);
    };
    CODIGO_PRODUTO = Campo<db::DBEdit>(pnlContainer, "CODIGO_PRODUTO");
    DESCRICAO_PRODUTO = Campo<QLabel>(pnlContainer, "DESCRICAO_PRODUTO");
    QUANTIDADE = Campo<db::DBEdit>(pnlContainer, "QUANTIDADE");
    CODIGO_UNIDADE_MEDIDA = Campo<db::DBEdit>(pnlContainer, "CODIGO_UNIDADE_MEDIDA");
    CODIGO_UNIDADE_MEDIDA->setReadOnly(true);
    NUMERO_LOTE_PRODUCAO = Campo<db::DBEdit>(pnlContainer, "NUMERO_LOTE_PRODUCAO");
    DESCRICAO_LOTE = Campo<QLabel>(pnlContainer, "DESCRICAO_LOTE");
    ID_PROCEDENCIA = Campo<db::DBEdit>(pnlContainer, "ID_PROCEDENCIA");
    DESCRICAO_PROCEDENCIA = Campo<QLabel>(pnlContainer, "DESCRICAO_PROCEDENCIA");
    lblValorizacaoCusto = Campo<QLabel>(pnlContainer, "lblValorizacaoCusto");
    DATA_ABATE = Campo<db::DBDateEdit>(pnlContainer, "DATA_ABATE");
    linha(form, QStringLiteral("Produto"), CODIGO_PRODUTO, DESCRICAO_PRODUTO);
    linha(form, QStringLiteral("Quantidade"), QUANTIDADE, CODIGO_UNIDADE_MEDIDA);
    linha(form, QStringLiteral("Lote"), NUMERO_LOTE_PRODUCAO, DESCRICAO_LOTE);
    linha(form, QStringLiteral("Procedência"), ID_PROCEDENCIA, DESCRICAO_PROCEDENCIA);
    form->addRow(QStringLiteral("Valorização do Custo"), lblValorizacaoCusto);
    linha(form, QStringLiteral("Data de Abate"), DATA_ABATE);

    pnlLoteAbate = Campo<QWidget>(pnlContainer, "pnlLoteAbate");
    auto *fl = new QFormLayout(pnlLoteAbate);
    NUMERO_LOTE = Campo<db::DBEdit>(pnlLoteAbate, "NUMERO_LOTE");
    ID_LINHA_PRODUCAO_ABATE = Campo<db::DBEdit>(pnlLoteAbate, "ID_LINHA_PRODUCAO_ABATE");
    linha(fl, QStringLiteral("Lote Abate"), NUMERO_LOTE);
    linha(fl, QStringLiteral("Linha Produção Abate"), ID_LINHA_PRODUCAO_ABATE);
    v->addWidget(pnlLoteAbate);

    pnlRecepcaoProduto = Campo<QWidget>(pnlContainer, "pnlRecepcaoProduto");
    auto *fr = new QFormLayout(pnlRecepcaoProduto);
    ID_RECEPCAO_PRODUTO = Campo<db::DBEdit>(pnlRecepcaoProduto, "ID_RECEPCAO_PRODUTO");
    NOME_FORNECEDOR = Campo<QLabel>(pnlRecepcaoProduto, "NOME_FORNECEDOR");
    linha(fr, QStringLiteral("Ordem Recebimento"), ID_RECEPCAO_PRODUTO, NOME_FORNECEDOR);
    v->addWidget(pnlRecepcaoProduto);

    auto *fd = new QFormLayout;
    v->addLayout(fd);
    PLACA = Campo<db::DBEdit>(pnlContainer, "PLACA");
    PLACA->upperCase = true;
    OBSERVACAO = Campo<db::DBMemo>(pnlContainer, "OBSERVACAO");
    OBSERVACAO->setMaximumHeight(60);
    SIF = Campo<db::DBEdit>(pnlContainer, "SIF");
    NUMERO_CERTIFICADO = Campo<db::DBEdit>(pnlContainer, "NUMERO_CERTIFICADO");
    ID_RECEPCAO_ITEM_RASTREADO = Campo<db::DBEdit>(pnlContainer, "ID_RECEPCAO_ITEM_RASTREADO");
    linha(fd, QStringLiteral("Placa"), PLACA);
    linha(fd, QStringLiteral("Observação"), OBSERVACAO);
    linha(fd, QStringLiteral("SIF"), SIF);
    linha(fd, QStringLiteral("Número Certificado"), NUMERO_CERTIFICADO);
    linha(fd, QStringLiteral("ID Rastreamento"), ID_RECEPCAO_ITEM_RASTREADO);

    pnlProcesso = Campo<QWidget>(pnlContainer, "pnlProcesso");
    auto *fp = new QFormLayout(pnlProcesso);
    ID_PROCESSO = Campo<db::DBEdit>(pnlProcesso, "ID_PROCESSO");
    DESCRICAO_PROCESSO = Campo<QLabel>(pnlProcesso, "DESCRICAO_PROCESSO");
    linha(fp, QStringLiteral("Processo"), ID_PROCESSO, DESCRICAO_PROCESSO);
    v->addWidget(pnlProcesso);

    gbExcecao = Campo<QGroupBox>(pnlContainer, "gbExcecao");
    gbExcecao->setTitle(QStringLiteral("Exceção"));
    auto *ve = new QVBoxLayout(gbExcecao);
    SOBRA = Campo<db::DBCheckBox>(gbExcecao, "SOBRA");
    SOBRA->setText(QStringLiteral("Sobra"));
    IGNORA_PESAGEM_CONFERENCIA = Campo<db::DBCheckBox>(gbExcecao, "IGNORA_PESAGEM_CONFERENCIA");
    IGNORA_PESAGEM_CONFERENCIA->setText(QStringLiteral("Ignorar Pesagem de Conferência"));
    IGNORA_LEITURA_ETIQUETA = Campo<db::DBCheckBox>(gbExcecao, "IGNORA_LEITURA_ETIQUETA");
    IGNORA_LEITURA_ETIQUETA->setText(QStringLiteral("Ignorar Leitura Etiqueta"));
    for (QWidget *w : {static_cast<QWidget *>(SOBRA), static_cast<QWidget *>(IGNORA_PESAGEM_CONFERENCIA),
                       static_cast<QWidget *>(IGNORA_LEITURA_ETIQUETA)})
        ve->addWidget(w);
    pgExcecao = Campo<QTabWidget>(pnlContainer, "pgExcecao");
    auto *tsExcecao = Campo<QWidget>(pgExcecao, "tsExcecao");
    (new QVBoxLayout(tsExcecao))->addWidget(gbExcecao);
    pgExcecao->addTab(tsExcecao, QStringLiteral("Exceção"));
    tsProcedenciasPermitidas = Campo<QWidget>(pgExcecao, "tsProcedenciasPermitidas");
    auto *vp = new QVBoxLayout(tsProcedenciasPermitidas);
    auto *hp = new QHBoxLayout;
    auto botao = [this](const char *nome, const QString &dica) {
        auto *b = Campo<QToolButton>(tsProcedenciasPermitidas, nome);
        b->setText(dica);
        b->setToolTip(dica);
        return b;
    };
    b_selecionarTodos = botao("b_selecionarTodos", QStringLiteral("Selecionar Todos"));
    b_desmarcarTodos = botao("b_desmarcarTodos", QStringLiteral("Desmarcar Todos"));
    b_inverterSelecao = botao("b_inverterSelecao", QStringLiteral("Inverter Seleção"));
    for (QToolButton *b : {b_selecionarTodos, b_desmarcarTodos, b_inverterSelecao})
        hp->addWidget(b);
    hp->addStretch();
    vp->addLayout(hp);
    Q_Procedencias = std::make_unique<db::DataSet>(DataBase(), this);
    Q_Procedencias->setSql(QStringLiteral(
        "select d.id_destino_abate, cast(d.sigla as text) as sigla, d.descricao,"
        "       case when p.id_ordem_producao_procedencia is null then 0 else 1 end as selecionado,"
        "       coalesce(p.id_ordem_producao_procedencia, 0) as id_ordem_producao_procedencia"
        "  from tavro_pec.destino_abate d"
        "  left join tavro_pcp.ordem_producao_procedencia p on p.id_destino_abate = d.id_destino_abate"
        "                                                  and p.id_ordem_producao = :linha"
        " where d.tipo_destino = 'P' and d.ativo = 1"
        " order by d.prioridade, d.id_destino_abate"));
    grdProcedencias = Campo<grid::Grid>(tsProcedenciasPermitidas, "grdProcedencias");
    auto *modelo = new db::DataSetTableModel(Q_Procedencias.get(), grdProcedencias);
    modelo->setCheckColumn(QStringLiteral("SELECIONADO"));
    grdProcedencias->setModel(modelo);
    const std::pair<const char *, const char *> colunas[] = {
        {"SELECIONADO", ""}, {"SIGLA", "Sigla"}, {"DESCRICAO", "Descricao"}};
    for (const auto &[campo, legenda] : colunas) {
        grid::Column c;
        c.field = QString::fromLatin1(campo);
        c.caption = QString::fromUtf8(legenda);
        c.kind = c.field == u"SELECIONADO" ? grid::ColumnKind::CheckBox : grid::ColumnKind::Text;
        c.readOnly = c.field != u"SELECIONADO";
        grdProcedencias->addColumn(c);
    }
    vp->addWidget(grdProcedencias);
    pgExcecao->addTab(tsProcedenciasPermitidas, QStringLiteral("Procedências Permitidas"));
    v->addWidget(pgExcecao);
    v->addStretch();
    // A tick links the destination at once; the list keeps the link's key.
    Q_Procedencias->BeforePost.add([this](db::DataSet &ds) {
        db::Field &marca = ds.fieldByName(QStringLiteral("SELECIONADO"));
        if (db::sameValue(marca.oldValue(), marca.value()))
            return;
        db::Field &ligacao = ds.fieldByName(QStringLiteral("ID_ORDEM_PRODUCAO_PROCEDENCIA"));
        if (marca.asFloat() == 1) {
            incluiProcedenciaPermitida(ds.fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value());
            db::Query q(DataBase(),
                        QStringLiteral("select id_ordem_producao_procedencia from "
                                       "tavro_pcp.ordem_producao_procedencia where id_ordem_producao = "
                                       ":linha and id_destino_abate = :destino"));
            q.params().setFloat(QStringLiteral("linha"), Valor("ID_ORDEM_PRODUCAO"));
            q.params().setFloat(QStringLiteral("destino"),
                                ds.fieldByName(QStringLiteral("ID_DESTINO_ABATE")).value());
            q.open();
            ligacao.setValue(q.value(0));
        } else {
            excluiProcedenciaPermitida(ligacao.value());
            ligacao.setValue(0);
        }
    });
    OnClick(b_selecionarTodos, [this] { marcaProcedencias(1); });
    OnClick(b_desmarcarTodos, [this] { marcaProcedencias(0); });
    OnClick(b_inverterSelecao, [this] { marcaProcedencias(-1); });

    const std::pair<db::DataControl *, const char *> ligacoes[] = {
        {CODIGO_PRODUTO, "CODIGO_PRODUTO"},
        {QUANTIDADE, "QUANTIDADE"},
        {CODIGO_UNIDADE_MEDIDA, "CODIGO_UNIDADE_MEDIDA"},
        {NUMERO_LOTE_PRODUCAO, "NUMERO_LOTE_PRODUCAO"},
        {ID_PROCEDENCIA, "ID_PROCEDENCIA"},
        {DATA_ABATE, "DATA_ABATE"},
        {NUMERO_LOTE, "NUMERO_LOTE"},
        {ID_LINHA_PRODUCAO_ABATE, "ID_LINHA_PRODUCAO_ABATE"},
        {ID_RECEPCAO_PRODUTO, "ID_RECEPCAO_PRODUTO"},
        {PLACA, "PLACA"},
        {OBSERVACAO, "OBSERVACAO"},
        {SIF, "SIF"},
        {NUMERO_CERTIFICADO, "NUMERO_CERTIFICADO"},
        {ID_RECEPCAO_ITEM_RASTREADO, "ID_RECEPCAO_ITEM_RASTREADO"},
        {ID_PROCESSO, "ID_PROCESSO"},
        {SOBRA, "SOBRA"},
        {IGNORA_PESAGEM_CONFERENCIA, "IGNORA_PESAGEM_CONFERENCIA"},
        {IGNORA_LEITURA_ETIQUETA, "IGNORA_LEITURA_ETIQUETA"},
    };
    for (const auto &[control, field] : ligacoes) {
        control->setDataSource(m_fonte);
        control->setDataField(QString::fromLatin1(field));
    }
    CODIGO_PRODUTO->OnExit = [this](QWidget *) { edtProdutoExit(); };
    NUMERO_LOTE_PRODUCAO->OnExit = [this](QWidget *) { edtLoteProducaoExit(); };
    ID_PROCEDENCIA->OnExit = [this](QWidget *) { aplicaProcedencia(); };
    ID_PROCESSO->OnExit = [this](QWidget *) { edtProcessoExit(); };
    connect(SOBRA, &QCheckBox::clicked, this, [this](bool marcado) {
        guard::run([&] {
            if (!MainTable || !MainTable->editing() || !SOBRA->isEnabled())
                return;
            if (marcado)
                Define("IGNORA_PESAGEM_CONFERENCIA", 1);
            IGNORA_PESAGEM_CONFERENCIA->setEnabled(!marcado);
        });
    });
    OnShow = [this] { FormShow(); };
    FirstTabField = CODIGO_PRODUTO;
}

QString TF_ProgramacaoOrdemProducaoDetalheMateria::DescricaoValorizacao(const QVariant &metodo) {
    const QString m = metodo.toString();
    if (m == u"NF")
        return QStringLiteral("NOTA FISCAL DE COMPRA");
    if (m == u"AB")
        return QStringLiteral("ABATE DO DIA SELECIONADO");
    if (m == u"ANT")
        return QStringLiteral("ABATE DO DIA ANTERIOR");
    if (m == u"MAN")
        return QStringLiteral("VALORIZAÇÃO MANUAL");
    if (m == u"CMP")
        return QStringLiteral("CUSTO MÉDIO PONDERADO");
    return m;
}

QVariant TF_ProgramacaoOrdemProducaoDetalheMateria::Valor(const char *campo) const {
    return campo_linha::valor(MainTable, campo);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::Define(const char *campo, const QVariant &valor) {
    campo_linha::define(MainTable, campo, valor);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::FormShow() {
    if (!MainTable)
        return;
    m_fonte->setDataSet(MainTable);
    // Production already entered: the establishment number stays.
    {
        db::Query q(DataBase(), QStringLiteral("select 1 from tavro_pcp.lote_entrada e"
                                               "  join tavro_pcp.item_tabela_pcp i on i.id_item_tabela_pcp = "
                                               "e.id_item_tabela_pcp"
                                               " where i.id_tabela_pcp = :op and coalesce(e.producao, 0) = 1"
                                               "   and coalesce(e.cancelado, 0) = 0 limit 1"));
        q.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
        q.open();
        vProssuiProducao = !q.isEmpty();
        SIF->setEnabled(!vProssuiProducao);
    }
    db::Query ordem(DataBase(), QStringLiteral("select cast(t.origem as text), cast(t.operacao as text),"
                                               "       coalesce(l.possui_etapas_producao, 0),"
                                               "       coalesce(l.utiliza_un_medida_insumo_cons, 0),"
                                               "       coalesce(l.lote_abate_etiqueta, 0),"
                                               "       coalesce(p.relaciona_recepcao_com_op, 0),"
                                               "       coalesce(l.obriga_ordem_recebimento_op, 0)"
                                               "  from tavro_pcp.tabela_pcp t"
                                               "  join tavro_pcp.linha_producao l on l.id_linha_producao = "
                                               "t.id_linha_producao"
                                               "  left join tavro_pcp.parametros p on p.codigo_empresa = "
                                               "t.codigo_empresa"
                                               " where t.id_tabela_pcp = :op"));
    ordem.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
    ordem.open();
    const QString origem = ordem.value(0).toString();
    const QString operacao = ordem.value(1).toString();
    const bool recepcao = ordem.value(5).toInt() == 1 || ordem.value(6).toInt() == 1;
    pnlRecepcaoProduto->setVisible(recepcao);
    pnlRecepcaoProduto->setEnabled(recepcao);
    pnlLoteAbate->setVisible(ordem.value(4).toInt() == 0);
    pnlProcesso->setVisible(ordem.value(2).toInt() == 1);
    CODIGO_UNIDADE_MEDIDA->setVisible(ordem.value(3).toInt() == 1);
    const bool tendal = origem == u"T";
    SOBRA->setEnabled(!tendal);
    IGNORA_PESAGEM_CONFERENCIA->setEnabled(!tendal);
    if (tendal && MainTable->editing()) {
        Define("SOBRA", 0);
        Define("IGNORA_PESAGEM_CONFERENCIA", 0);
    }
    IGNORA_LEITURA_ETIQUETA->setEnabled(operacao != u"P");
    if (operacao == u"P" && MainTable->editing())
        Define("IGNORA_LEITURA_ETIQUETA", 0);
    if (vSobra) {
        pnlProcesso->hide();
        pnlRecepcaoProduto->hide();
        pnlLoteAbate->hide();
        SOBRA->show();
        Define("SOBRA", 1);
        Define("IGNORA_PESAGEM_CONFERENCIA", 1);
        Define("IGNORA_LEITURA_ETIQUETA", 0);
        for (QWidget *w : {static_cast<QWidget *>(gbExcecao), static_cast<QWidget *>(SOBRA),
                           static_cast<QWidget *>(IGNORA_PESAGEM_CONFERENCIA),
                           static_cast<QWidget *>(IGNORA_LEITURA_ETIQUETA)})
            w->setEnabled(false);
    } else {
        if (MainTable->editing())
            Define("SOBRA", 0);
        SOBRA->hide();
        gbExcecao->setEnabled(true);
    }
    for (db::DataControl *c : std::initializer_list<db::DataControl *>{
             CODIGO_PRODUTO, QUANTIDADE, NUMERO_LOTE_PRODUCAO, ID_PROCEDENCIA, DATA_ABATE, SOBRA,
             IGNORA_PESAGEM_CONFERENCIA, IGNORA_LEITURA_ETIQUETA})
        c->refresh();
    DESCRICAO_PRODUTO->setText(Valor("DESCRICAO_PRODUTO").toString());
    DESCRICAO_LOTE->setText(Valor("DESCRICAO_LOTE").toString());
    NOME_FORNECEDOR->setText(Valor("NOME_FORNECEDOR").toString());
    aplicaProcedencia();
    pgExcecao->setCurrentIndex(0);
    AbreProcedencias();
    exibeProcedenciasPermitidas();
    CODIGO_PRODUTO->setFocus();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::AbreProcedencias() {
    Q_Procedencias->close();
    Q_Procedencias->params().setFloat(QStringLiteral("linha"), Valor("ID_ORDEM_PRODUCAO"));
    Q_Procedencias->open();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::exibeProcedenciasPermitidas() {
    db::Query q(
        DataBase(),
        QStringLiteral("select coalesce(l.ativar_validacao_procedencia, 0) from tavro_pcp.tabela_pcp t"
                       " join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao"
                       " where t.id_tabela_pcp = :op"));
    q.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
    q.open();
    pgExcecao->setTabVisible(pgExcecao->indexOf(tsProcedenciasPermitidas),
                             !q.eof() && q.value(0).toInt() == 1);
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::GravaLinhaAntesDaLigacao() {
    // The line is stored and marked so: its later save updates it, never inserts it again.
    if (!MainTable->editing())
        return;
    MainTable->post();
    MainTable->applyUpdates();
    MainTable->commitUpdates();
    MainTable->edit();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::incluiProcedenciaPermitida(const QVariant &idDestinoAbate) {
    db::Transaction tx(MainTable->database(), {MainTable});
    GravaLinhaAntesDaLigacao();
    db::Query q(
        DataBase(),
        QStringLiteral("insert into tavro_pcp.ordem_producao_procedencia (id_ordem_producao_procedencia,"
                       " id_ordem_producao, id_destino_abate)"
                       " select nextval('tavro_pcp.sq_ordem_producao_procedencia'), :linha, :destino"
                       " where not exists (select 1 from tavro_pcp.ordem_producao_procedencia"
                       "                    where id_ordem_producao = :linha and id_destino_abate = "
                       ":destino)"));
    q.params().setFloat(QStringLiteral("linha"), Valor("ID_ORDEM_PRODUCAO"));
    q.params().setFloat(QStringLiteral("destino"), idDestinoAbate);
    q.execSql();
    tx.commit();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::excluiProcedenciaPermitida(const QVariant &idLigacao) {
    db::Transaction tx(MainTable->database(), {MainTable});
    GravaLinhaAntesDaLigacao();
    db::Query q(DataBase(), QStringLiteral("delete from tavro_pcp.ordem_producao_procedencia"
                                           " where id_ordem_producao_procedencia = :id"));
    q.params().setFloat(QStringLiteral("id"), idLigacao);
    q.execSql();
    tx.commit();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::marcaProcedencias(int alvo) {
    AbreProcedencias();
    db::DataSet &ds = *Q_Procedencias;
    const int chave = ds.fieldByName(QStringLiteral("ID_DESTINO_ABATE")).index();
    QVariantList destinos;
    for (int r = 0; r < ds.recordCount(); ++r)
        destinos << ds.value(r, chave);
    // Each destination found by its key, never by its code.
    for (const QVariant &d : destinos) {
        if (!ds.locate(QStringLiteral("ID_DESTINO_ABATE"), d))
            continue;
        db::Field &marca = ds.fieldByName(QStringLiteral("SELECIONADO"));
        const int novo = alvo < 0 ? (marca.asFloat() == 1 ? 0 : 1) : alvo;
        if (marca.asFloat() == novo)
            continue;
        ds.edit();
        marca.setValue(novo);
        ds.post();
    }
    AbreProcedencias();
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::limpaDataAbateSemLote() {
    if (MainTable && MainTable->state() == db::DataSetState::Insert && Valor("ID_LOTE_ABATE").isNull())
        Define("DATA_ABATE", QVariant());
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::aplicaProcedencia() {
    if (!MainTable || !MainTable->active())
        return;
    if (Valor("ID_PROCEDENCIA").isNull()) {
        DESCRICAO_PROCEDENCIA->clear();
        lblValorizacaoCusto->clear();
        if (MainTable->editing())
            limpaDataAbateSemLote();
        DATA_ABATE->setEnabled(false);
        return;
    }
    db::Query q(DataBase(),
                QStringLiteral("select descricao, cast(metodo_custo_mp as text) from tavro_pcp.procedencia"
                               " where id_procedencia = :id"));
    q.params().setFloat(QStringLiteral("id"), Valor("ID_PROCEDENCIA"));
    q.open();
    DESCRICAO_PROCEDENCIA->setText(q.eof() ? QString() : q.value(0).toString());
    const QString texto = q.eof() ? QString() : DescricaoValorizacao(q.value(1));
    lblValorizacaoCusto->setText(texto);
    const bool conhecido = texto == u"NOTA FISCAL DE COMPRA" || texto == u"CUSTO MÉDIO PONDERADO" ||
                           texto == u"ABATE DO DIA ANTERIOR" || texto == u"ABATE DO DIA SELECIONADO" ||
                           texto == u"VALORIZAÇÃO MANUAL";
    DATA_ABATE->setEnabled(conhecido);
    if (conhecido && texto != u"NOTA FISCAL DE COMPRA" && texto != u"CUSTO MÉDIO PONDERADO" &&
        MainTable->editing()) {
        if (Valor("ID_RECEPCAO_PRODUTO").toDouble() == 0)
            NOME_FORNECEDOR->clear();
        limpaDataAbateSemLote();
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtProdutoExit() {
    if (!MainTable || !MainTable->editing())
        return;
    const QString codigo = Valor("CODIGO_PRODUTO").toString().trimmed();
    if (codigo.isEmpty()) {
        Define("DESCRICAO_PRODUTO", QVariant());
        DESCRICAO_PRODUTO->clear();
        return;
    }
    // Hanging rooms take any stock product; other lines the family's raw materials and the
    // finished products of production lines.
    db::Query q(
        DataBase(),
        QStringLiteral("select p.descricao, cast(p.codigo_unidade_medida as text), p.sequencial_produto,"
                       "       cast(l.tipo_processo as text)"
                       "  from tavro_pcp.tabela_pcp t"
                       "  join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao"
                       "  join tavro_ven.produto p on p.codigo_produto = :codigo"
                       "  left join tavro_mat.material m on m.codigo_material = p.codigo_material"
                       "  left join tavro_ven.linha vl on vl.sequencial_linha = p.sequencial_linha"
                       " where t.id_tabela_pcp = :op"
                       "   and ((l.tipo_processo = 'T' and p.codigo_material is not null)"
                       "     or (l.tipo_processo <> 'T' and"
                       "         (exists (select 1 from tavro_pcp.familia_materia_prima fm"
                       "                   where fm.id_familia = t.id_familia"
                       "                     and fm.codigo_material = p.codigo_material)"
                       "          or (m.tipo_material = 'P' and vl.origem in ('P', 'M', 'E', 'I')))))"
                       " order by p.sequencial_produto limit 1"));
    q.params().setText(QStringLiteral("codigo"), codigo);
    q.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
    q.open();
    if (q.eof()) {
        db::Query tipo(DataBase(),
                       QStringLiteral("select cast(l.tipo_processo as text) from tavro_pcp.tabela_pcp t"
                                      " join tavro_pcp.linha_producao l on l.id_linha_producao = "
                                      "t.id_linha_producao where t.id_tabela_pcp = :op"));
        tipo.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
        tipo.open();
        msg::error(tipo.value(0).toString() == u"T"
                       ? QStringLiteral("Produto inválido ou não cadastrado! Verifique.")
                       : QStringLiteral("Produto não cadastrado para a familia de rendimento! Verifique os "
                                        "Parâmetros do Rendimento(Matéria-Prima)."));
        for (const char *c :
             {"CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "CODIGO_UNIDADE_MEDIDA", "DESCRICAO_UNIDADE_MEDIDA"})
            Define(c, QVariant());
        CODIGO_PRODUTO->refresh();
        DESCRICAO_PRODUTO->clear();
        CODIGO_PRODUTO->setFocus();
        Abort();
    }
    Define("DESCRICAO_PRODUTO", q.value(0));
    DESCRICAO_PRODUTO->setText(q.value(0).toString());
    db::Field &seq = MainTable->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"));
    if (MainTable->state() == db::DataSetState::Insert || !db::sameValue(seq.oldValue(), q.value(2))) {
        Define("CODIGO_UNIDADE_MEDIDA", q.value(1));
        CODIGO_UNIDADE_MEDIDA->refresh();
    }
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtLoteProducaoExit() {
    if (!MainTable || !MainTable->editing())
        return;
    if (Valor("NUMERO_LOTE_PRODUCAO").toDouble() == 0) {
        Define("DESCRICAO_LOTE", QVariant());
        Define("ID_PARAMETRO_LOTE", QVariant());
        DESCRICAO_LOTE->clear();
        return;
    }
    // The lot of the order's company for the order's operation, a leftover lot in leftover mode.
    db::Query q(DataBase(),
                QStringLiteral("select pl.id_parametro_lote, pl.descricao from tavro_pcp.parametro_lote pl"
                               "  join tavro_pcp.tabela_pcp t on t.codigo_empresa = pl.codigo_empresa"
                               " where t.id_tabela_pcp = :op and pl.numero_lote = :numero"
                               "   and pl.operacao = case t.operacao when 'P' then 'PR' when 'R' then "
                               "'RP' else 'RC' end"
                               "   and coalesce(pl.sobra_producao, 0) = :sobra"
                               " order by pl.id_parametro_lote limit 1"));
    q.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
    q.params().setFloat(QStringLiteral("numero"), Valor("NUMERO_LOTE_PRODUCAO"));
    q.params().setFloat(QStringLiteral("sobra"), vSobra ? 1 : 0);
    q.open();
    if (q.eof()) {
        msg::warning(QStringLiteral("Lote não Cadastrado!"));
        for (const char *c : {"DESCRICAO_LOTE", "ID_PARAMETRO_LOTE", "NUMERO_LOTE_PRODUCAO"})
            Define(c, QVariant());
        NUMERO_LOTE_PRODUCAO->refresh();
        DESCRICAO_LOTE->clear();
        NUMERO_LOTE_PRODUCAO->setFocus();
        Abort();
    }
    Define("ID_PARAMETRO_LOTE", q.value(0));
    Define("DESCRICAO_LOTE", q.value(1));
    DESCRICAO_LOTE->setText(q.value(1).toString());
}

void TF_ProgramacaoOrdemProducaoDetalheMateria::edtProcessoExit() {
    if (!MainTable || !MainTable->editing())
        return;
    if (Valor("ID_PROCESSO").isNull()) {
        DESCRICAO_PROCESSO->clear();
        return;
    }
    db::Query q(DataBase(),
                QStringLiteral("select ps.descricao from tavro_pcp.linha_producao_processo x"
                               "  join tavro_pcp.processo ps on ps.id_processo = x.id_processo"
                               "  join tavro_pcp.tabela_pcp t on t.id_linha_producao = x.id_linha_producao"
                               " where t.id_tabela_pcp = :op and x.id_processo = :processo"));
    q.params().setFloat(QStringLiteral("op"), Valor("ID_TABELA_PCP"));
    q.params().setFloat(QStringLiteral("processo"), Valor("ID_PROCESSO"));
    q.open();
    if (q.eof()) {
        msg::warning(QStringLiteral("ATENÇÃO! Processo não localizado. Por favor verifique."));
        DESCRICAO_PROCESSO->clear();
        return;
    }
    DESCRICAO_PROCESSO->setText(q.value(0).toString());
}
