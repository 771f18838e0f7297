#include "dialogs/U_ProgramacaoOrdemProducaoDetalheItem.h"

#include "dialogs/FichaTecnicaItem.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/DataControls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bool vazio(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

double num(const QVariant &v) {
    return vazio(v) ? 0 : v.toString().trimmed().toDouble();
}

// The product by its code for a company, with what an item copies from it.
const char *SqlProduto =
    "select p.sequencial_produto, p.descricao, coalesce(p.rendimento_padrao, 0) as rendimento_padrao,\n"
    "       coalesce(p.calcula_validade_sobre, 'E') as calcula_validade_sobre,\n"
    "       coalesce(p.permite_producao_encomenda, 0) as permite_producao_encomenda,\n"
    "       coalesce(p.enderecar_automaticamente, 0) as enderecar_automaticamente, "
    "p.id_endereco_almoxarifado,\n"
    "       ea.busca as codigo_endereco, cm.codigo_camara, cm.descricao as descricao_camara,\n"
    "       coalesce((select r.registro_rotulo from tavro_ven.produto_registro_rotulo r\n"
    "                  where r.sequencial_produto = p.sequencial_produto and r.codigo_empresa = "
    ":CODIGO_EMPRESA\n"
    "                  limit 1), p.registro_rotulo) as registro_rotulo,\n"
    "       p.limite_peso_minimo, p.limite_peso_maximo, p.peso_bruto, p.quantidade_minima_pecas,\n"
    "       p.quantidade_maxima_pecas, p.fator_rastreabilidade_desossa, coalesce(p.id_idioma_etiqueta, "
    "p.id_idioma) as id_idioma,\n"
    "       p.formato_padrao_data, p.dias_validade, p.id_layout_test_padrao, p.id_layout_test_secundario,\n"
    "       p.id_layout_etq_interna, p.id_layout_etq_interna_sec, p.id_layout_etq_pallet,\n"
    "       coalesce(p.embalagem_individual, 0) * coalesce(p.quantidade_embalagem, 0) + "
    "coalesce(p.embalagem_coletiva, 0) as tara_embalagem,\n"
    "       em.peso as tara_caixa,\n"
    "       coalesce(p.tara_gancheira, 0) + coalesce(p.tara_carretilha, 0) + coalesce(p.tara_vara, 0) as "
    "tara_terciaria,\n"
    "       l.codigo_linha, l.origem, l.sequencial_linha, id.descricao as descricao_idioma,\n"
    "       (select x.percentual_variacao_peso from tavro_pcp.parametros x where x.codigo_empresa = "
    ":CODIGO_EMPRESA) as variacao,\n"
    "       (select x.informar_qtde_pecas from tavro_pcp.linha_producao x where x.id_linha_producao = "
    ":ID_LINHA_PRODUCAO) as informar_pecas\n"
    "  from tavro_ven.produto p\n"
    "  left join tavro_ven.linha l on l.sequencial_linha = p.sequencial_linha\n"
    "  left join tavro_mat.endereco_almoxarifado ea on ea.id_endereco_almoxarifado = "
    "p.id_endereco_almoxarifado\n"
    "  left join tavro_mat.camara cm on cm.id_camara = p.id_camara\n"
    "  left join tavro_ven.embalagem em on em.id_embalagem = p.id_embalagem\n"
    "  left join tavro_pcp.idioma id on id.id_idioma = coalesce(p.id_idioma_etiqueta, p.id_idioma)\n"
    " where trim(p.codigo_produto) = trim(cast(:CODIGO_PRODUTO as text))\n"
    "   and (p.codigo_empresa is null or p.codigo_empresa = :CODIGO_EMPRESA)\n"
    " order by p.codigo_empresa nulls last, p.sequencial_produto limit 1";

} // namespace

TF_ProgramacaoOrdemProducaoDetalheItem::TF_ProgramacaoOrdemProducaoDetalheItem(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheItem"));
    setWindowTitle(QStringLiteral("Itens Ordem de Produção"));
    resize(760, 560);

    auto linha = [](QFormLayout *f, const QString &rotulo, QWidget *w, QWidget *extra = nullptr,
                    QWidget *extra2 = nullptr) {
        auto *lbl = new QLabel(rotulo);
        lbl->setBuddy(w);
        if (!extra) {
            f->addRow(lbl, w);
            return;
        }
        auto *h = new QHBoxLayout;
        h->addWidget(w);
        h->addWidget(extra);
        if (extra2)
            h->addWidget(extra2, 1);
        f->addRow(lbl, h);
    };
    auto botao = [this](const char *nome) {
        auto *b = new QToolButton(ClientArea);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto rotulo = [this](const char *nome) {
        auto *l = new QLabel(ClientArea);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto edit = [this](const char *coluna) { return Campo(ClientArea, coluna, new db::DBEdit(ClientArea)); };
    auto data = [this](const char *coluna) {
        return Campo(ClientArea, coluna, new db::DBDateEdit(ClientArea));
    };
    auto radio = [this](const char *coluna, const QStringList &t, const QVariantList &v) {
        auto *r = new db::DBRadioGroup(ClientArea);
        r->columns = int(t.size());
        r->setItems(t, v);
        return Campo(ClientArea, coluna, r);
    };
    auto caixa = [this](const char *coluna, const QString &texto) {
        auto *c = new db::DBCheckBox(ClientArea);
        c->setText(texto);
        return Campo(ClientArea, coluna, c);
    };

    auto *cab = new QFormLayout;
    ClientLayout->addLayout(cab);
    NOME_PRODUTO = rotulo("NOME_PRODUTO");
    btnCODIGO_PRODUTO = botao("btnCODIGO_PRODUTO");
    linha(cab, QStringLiteral("Produto"), edit("CODIGO_PRODUTO"), btnCODIGO_PRODUTO, NOME_PRODUTO);
    DESCRICAO_ORDEM_VENDA = rotulo("DESCRICAO_ORDEM_VENDA");
    btnID_ORDEM_VENDA = botao("btnID_ORDEM_VENDA");
    linha(cab, QStringLiteral("Ordem Venda"), edit("ID_ORDEM_VENDA"), btnID_ORDEM_VENDA,
          DESCRICAO_ORDEM_VENDA);
    DESCRICAO_LOTE = rotulo("DESCRICAO_LOTE");
    btnNUMERO_LOTE = botao("btnNUMERO_LOTE");
    linha(cab, QStringLiteral("Lote"), edit("NUMERO_LOTE"), btnNUMERO_LOTE, DESCRICAO_LOTE);
    linha(cab, QStringLiteral("Situação"),
          radio("SITUACAO", {QStringLiteral("Ativa"), QStringLiteral("Concluída"), QStringLiteral("Pausa")},
                {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("P")}));
    pnlProcesso = new QWidget(ClientArea);
    pnlProcesso->setObjectName(QStringLiteral("pnlProcesso"));
    auto *fp = new QFormLayout(pnlProcesso);
    fp->setContentsMargins(0, 0, 0, 0);
    DESCRICAO_PROCESSO = rotulo("DESCRICAO_PROCESSO");
    linha(fp, QStringLiteral("Processo"), edit("ID_PROCESSO"), DESCRICAO_PROCESSO);
    cab->addRow(pnlProcesso);
    linha(cab, QStringLiteral("Prioridade Produção"), edit("PRIORIDADE_PRODUCAO"));
    linha(cab, QStringLiteral("Quantidade a Produzir"), edit("QUANTIDADE_PRODUZIR"));
    linha(cab, QStringLiteral("Unidade"),
          radio("TIPO_UNIDADE_MEDIDA", {QStringLiteral("Unidade"), QStringLiteral("Quilos")},
                {QStringLiteral("U"), QStringLiteral("P")}));
    pnlPedido = new QWidget(ClientArea);
    pnlPedido->setObjectName(QStringLiteral("pnlPedido"));
    auto *fpe = new QFormLayout(pnlPedido);
    fpe->setContentsMargins(0, 0, 0, 0);
    RAZAO_SOCIAL_CLIENTE = rotulo("RAZAO_SOCIAL_CLIENTE");
    linha(fpe, QStringLiteral("Pedido"), edit("SEQUENCIAL_PEDIDO"), RAZAO_SOCIAL_CLIENTE);
    cab->addRow(pnlPedido);

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ClientLayout->addWidget(PageControl1, 1);
    auto aba = [this](const char *nome, const QString &legenda) {
        auto *w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(nome));
        PageControl1->addTab(w, legenda);
        return w;
    };
    tsDetalhes = aba("tsDetalhes", QStringLiteral("&Detalhes"));
    tsParametrosAdicionais = aba("tsParametrosAdicionais", QStringLiteral("&Parâmetros Adicionais"));
    tsLayoutEtiquetas = aba("tsLayoutEtiquetas", QStringLiteral("&Layout Etiquetas"));
    tsFichaTecnica = aba("tsFichaTecnica", QStringLiteral("&Ficha Técnica"));

    auto *fd = new QFormLayout(tsDetalhes);
    linha(fd, QStringLiteral("Data de Produção"), data("DATA_PRODUCAO"));
    auto *contra = static_cast<db::DBEdit *>(edit("CONTRA_MARCA"));
    contra->upperCase = true;
    linha(fd, QStringLiteral("Contra Marca"), contra);
    linha(fd, QStringLiteral("Data Etiqueta"), data("DATA_ETIQUETA"));
    linha(fd, QStringLiteral("Formato Data"), edit("FORMATO_DATA_ETIQUETA"));
    linha(fd, QStringLiteral("Dias Validade"), edit("DIAS_VALIDADE"));
    linha(fd, QStringLiteral("Rastreabilidade"), edit("RASTREABILIDADE"));
    linha(fd, QStringLiteral("Data de Abate"), data("DATA_ABATE"));
    linha(fd, QStringLiteral("Tolerância"), edit("TOLERANCIA"));
    linha(fd, QStringLiteral("Observação"), Campo(ClientArea, "OBSERVACAO", new db::DBMemo(ClientArea)));
    fd->addRow(caixa("IMPRIME_RASTREABILIDADE", QStringLiteral("Imprime Rastreabilidade")));
    linha(fd, QStringLiteral("SIF"), edit("SIF"));
    auto *rotuloReg = static_cast<db::DBEdit *>(edit("REGISTRO_ROTULO"));
    rotuloReg->setReadOnly(true);
    linha(fd, QStringLiteral("Registro Rótulo"), rotuloReg);
    linha(fd, QStringLiteral("Código Logística"), edit("CODIGO_LOGISTICA"));

    auto *fa = new QFormLayout(tsParametrosAdicionais);
    linha(fa, QStringLiteral("Dias de Congelamento"), edit("DIAS_CONGELAMENTO"));
    linha(fa, QStringLiteral("Sexo"),
          radio("SEXO", {QStringLiteral("Macho"), QStringLiteral("Fêmea")},
                {QStringLiteral("M"), QStringLiteral("F")}));
    linha(fa, QStringLiteral("Fator Rastreabilidade Desossa"), edit("FATOR_RASTREABILIDADE_DESOSSA"));
    auto *limites = new QGroupBox(QStringLiteral("Limites"), tsParametrosAdicionais);
    limites->setObjectName(QStringLiteral("gbLimites"));
    auto *fl = new QFormLayout(limites);
    linha(fl, QStringLiteral("Peso Mínimo"), edit("LIMITE_MINIMO_PESO"));
    linha(fl, QStringLiteral("Peso Máximo"), edit("LIMITE_MAXIMO_PESO"));
    linha(fl, QStringLiteral("Qtde. Mínima Peças"), edit("QTD_MINIMA_PECAS"));
    linha(fl, QStringLiteral("Qtde Máxima Peças"), edit("QTD_MAXIMA_PECAS"));
    fa->addRow(limites);
    fa->addRow(caixa("ENDERECAR_AUTOMATICAMENTE", QStringLiteral("Endereçar Automaticamente")));
    linha(fa, QStringLiteral("Endereço"), edit("ID_ENDERECO_ALMOXARIFADO"));
    fa->addRow(caixa("GERA_CONSUMO_AUTO_OP_DESTINO",
                     QStringLiteral("Gerar consumo automático em outra Ordem Produção")));
    linha(fa, QStringLiteral("Linha Produção Destino"), edit("ID_LINHA_PRODUCAO_DESTINO"));
    linha(fa, QStringLiteral("Processo Destino"), edit("ID_PROCESSO_DESTINO"));
    auto *pallet = new QGroupBox(tsParametrosAdicionais);
    pallet->setObjectName(QStringLiteral("grpbxPallet"));
    auto *fpl = new QFormLayout(pallet);
    linha(fpl, QStringLiteral("A cada"),
          radio("UNIDADE_PRODUZIDA_PALLET",
                {QStringLiteral("Caixas Produzidas"), QStringLiteral("Quilos Produzidos")},
                {QStringLiteral("C"), QStringLiteral("K")}));
    linha(fpl, QStringLiteral("Quantidade"), edit("QUANTIDADE_PRODUZIDA_PALLET"));
    fpl->addRow(
        caixa("PALLET_DISTINTO", QStringLiteral("Gerar Pallet distinto nos casos de produção simultânea")));
    fa->addRow(pallet);
    fa->addRow(caixa("IMPRIME_ETIQUETA_PALLET", QStringLiteral("Gerar etiqueta Pallet")));
    auto *taras = new QGroupBox(QStringLiteral("Tara Padrão"), tsParametrosAdicionais);
    auto *ft = new QFormLayout(taras);
    for (const auto &[coluna, texto] :
         {std::pair{"TARA_PRIMARIA", "Primária"}, std::pair{"TARA_SECUNDARIA", "Secundária"},
          std::pair{"TARA_TERCIARIA", "Terciária"}}) {
        auto *e = static_cast<db::DBEdit *>(edit(coluna));
        e->setReadOnly(true);
        linha(ft, QString::fromUtf8(texto), e);
    }
    fa->addRow(taras);
    linha(fa, QStringLiteral("Tara Primária"), edit("TARA_EMBALAGEM"));
    linha(fa, QStringLiteral("Tara Secundária"), edit("TARA_ORDEM_PRODUCAO"));

    auto *fe = new QFormLayout(tsLayoutEtiquetas);
    DESCRICAO_IDIOMA = rotulo("DESCRICAO_IDIOMA");
    linha(fe, QStringLiteral("Idioma"), edit("ID_IDIOMA"), DESCRICAO_IDIOMA);
    linha(fe, QStringLiteral("Layout Testeira Padrão"), edit("ID_LAYOUT_EXP"));
    linha(fe, QStringLiteral("Layout Testeira Secundário"), edit("ID_LAYOUT_EXP_SECUNDARIO"));
    linha(fe, QStringLiteral("Layout Etiqueta Interna"), edit("ID_LAYOUT_ETQ_INTERNA"));
    linha(fe, QStringLiteral("Layout Etiqueta Interna Secundária"), edit("ID_LAYOUT_ETQ_INTERNA_SEC"));
    linha(fe, QStringLiteral("Layout Etiqueta Pallet"), edit("ID_LAYOUT_ETIQUETA_PALLET"));
    linha(fe, QStringLiteral("Layout Reprocesso"), edit("ID_LAYOUT_EXP_REPROCESSO"));
    fe->addRow(caixa("IMPRIME_VALIDADE", QStringLiteral("Imprime Validade")));
    fe->addRow(caixa("IMPRIME_DATA_PRODUCAO", QStringLiteral("Imprime Data de Produção")));

    auto *ff = new QVBoxLayout(tsFichaTecnica);
    tlFichaTecnica = new QTreeWidget(tsFichaTecnica);
    tlFichaTecnica->setObjectName(QStringLiteral("tlFichaTecnica"));
    ff->addWidget(tlFichaTecnica);
    ficha_tecnica::PreparaArvore(*tlFichaTecnica);

    FirstTabField = findChild<QWidget *>(QStringLiteral("CODIGO_PRODUTO"));
    OnShow = [this] { Abertura(); };
}

QWidget *TF_ProgramacaoOrdemProducaoDetalheItem::Campo(QWidget *pai, const char *coluna, QWidget *w) {
    Q_UNUSED(pai);
    w->setObjectName(QString::fromLatin1(coluna));
    m_ligados << w;
    return w;
}

void TF_ProgramacaoOrdemProducaoDetalheItem::Liga(db::DataSet *itens) {
    m_fonte = new db::DataSource(itens, this);
    for (QWidget *w : m_ligados)
        if (auto *c = dynamic_cast<db::DataControl *>(w)) {
            c->setDataSource(m_fonte);
            c->setDataField(w->objectName());
        }
    auto saida = [this](const char *coluna, void (TF_ProgramacaoOrdemProducaoDetalheItem::*f)()) {
        auto *c = dynamic_cast<db::DataControl *>(findChild<QWidget *>(QString::fromLatin1(coluna)));
        c->OnExit = [this, f](QWidget *) { (this->*f)(); };
    };
    saida("CODIGO_PRODUTO", &TF_ProgramacaoOrdemProducaoDetalheItem::CODIGO_PRODUTOExit);
    saida("NUMERO_LOTE", &TF_ProgramacaoOrdemProducaoDetalheItem::NUMERO_LOTEExit);
    saida("ID_ORDEM_VENDA", &TF_ProgramacaoOrdemProducaoDetalheItem::ID_ORDEM_VENDAExit);
    const auto rotulos = [this] {
        const bool ativo =
            m_fonte->dataSet() && m_fonte->dataSet()->active() && !m_fonte->dataSet()->isEmpty();
        auto texto = [&](const char *c) { return ativo ? V(c).toString() : QString(); };
        NOME_PRODUTO->setText(texto("NOME_PRODUTO"));
        DESCRICAO_LOTE->setText(texto("DESCRICAO_LOTE"));
        DESCRICAO_ORDEM_VENDA->setText(texto("DESCRICAO_ORDEM_VENDA"));
        DESCRICAO_PROCESSO->setText(texto("DESCRICAO_PROCESSO"));
        RAZAO_SOCIAL_CLIENTE->setText(texto("RAZAO_SOCIAL_CLIENTE"));
        DESCRICAO_IDIOMA->setText(texto("DESCRICAO_IDIOMA"));
    };
    connect(m_fonte, &db::DataSource::recordChanged, this, rotulos);
    connect(m_fonte, &db::DataSource::fieldChanged, this, rotulos);
}

db::DataSet &TF_ProgramacaoOrdemProducaoDetalheItem::Item() const {
    return *m_fonte->dataSet();
}

QVariant TF_ProgramacaoOrdemProducaoDetalheItem::V(const char *campo) const {
    db::Field *f = Item().findField(QString::fromLatin1(campo));
    return f ? f->value() : QVariant();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::Altera(const char *campo, const QVariant &valor) {
    if (db::Field *f = Item().findField(QString::fromLatin1(campo)))
        f->setValue(valor);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::carregaFichaTecnica() {
    const bool mostra =
        ficha_tecnica::carregaFichaTecnica(*tlFichaTecnica, V("SEQUENCIAL_PRODUTO"), V("CODIGO_EMPRESA"));
    PageControl1->setTabVisible(PageControl1->indexOf(tsFichaTecnica), mostra);
}

void TF_ProgramacaoOrdemProducaoDetalheItem::Foca(const QString &campo) {
    QWidget *w = findChild<QWidget *>(campo);
    if (!w || !w->isEnabled())
        return;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->parentWidget() && p->parentWidget()->parentWidget() == PageControl1)
            PageControl1->setCurrentWidget(p);
    w->setFocus();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::B_NovoClick() {
    if (MarcaNovo)
        MarcaNovo();
    TF_DetailGrid5::B_NovoClick();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::Abertura() {
    if (!m_fonte || !m_fonte->dataSet())
        return;
    db::DataSet &it = Item();
    // The lock is decided first: a refusal of a later step never leaves a locked item editable.
    const bool editando = it.state() == db::DataSetState::Edit;
    vDesabilitaTodosCamposParaEdicao =
        (Ordem && (Ordem(QStringLiteral("SITUACAO")).toString() == u"C" ||
                   num(Ordem(QStringLiteral("LIBERADO"))) == 1)) ||
        (editando && (num(V("QUANTIDADE_PRODUZIDA")) > 0 || num(V("QTDE_ETIQUETA_INTERNA")) > 0));
    for (QWidget *w : m_ligados)
        w->setEnabled(!vDesabilitaTodosCamposParaEdicao);
    B_Grava->setEnabled(!vDesabilitaTodosCamposParaEdicao);
    PageControl1->setCurrentIndex(0);
    vOldProduto = V("CODIGO_PRODUTO").toString().trimmed().toDouble();
    const bool produzido = editando && num(V("QUANTIDADE_PRODUZIDA")) > 0;
    for (const char *c :
         {"CODIGO_PRODUTO", "NUMERO_LOTE", "DATA_ETIQUETA", "FORMATO_DATA_ETIQUETA", "TIPO_UNIDADE_MEDIDA"})
        findChild<QWidget *>(QString::fromLatin1(c))
            ->setEnabled(!produzido && !vDesabilitaTodosCamposParaEdicao);
    btnCODIGO_PRODUTO->setEnabled(!produzido && !vDesabilitaTodosCamposParaEdicao);
    btnNUMERO_LOTE->setEnabled(!produzido && !vDesabilitaTodosCamposParaEdicao);
    B_Novo->setEnabled(!produzido && !vDesabilitaTodosCamposParaEdicao);
    // a customer order of the order itself is not chosen per item
    const bool ovDaOrdem = Ordem && num(Ordem(QStringLiteral("ID_ORDEM_VENDA"))) != 0;
    btnID_ORDEM_VENDA->setEnabled(!ovDaOrdem && !vDesabilitaTodosCamposParaEdicao);
    pnlProcesso->setVisible(Ordem && num(Ordem(QStringLiteral("POSSUI_ETAPAS_PRODUCAO"))) == 1);
    findChild<QWidget *>(QStringLiteral("DATA_PRODUCAO"))
        ->setEnabled(!vDesabilitaTodosCamposParaEdicao &&
                     !(Ordem && num(Ordem(QStringLiteral("DATA_PRODUCAO_IGUAL_PROGRAM"))) == 1));
    carregaFichaTecnica();
    if (it.state() == db::DataSetState::Insert)
        Foca(QStringLiteral("CODIGO_PRODUTO"));
}

double TF_ProgramacaoOrdemProducaoDetalheItem::buscaOrdemVendaProduto(const QVariant &sequencialProduto) {
    db::Query q(DataBase());
    q.setSql(QStringLiteral(
        "select min(o.id_ordem_venda), count(*)\n"
        "  from tavro_ven.ordem_venda o join tavro_ven.ordem_venda_item oi on oi.id_ordem_venda = "
        "o.id_ordem_venda\n"
        " where oi.sequencial_produto = :SEQUENCIAL_PRODUTO\n"
        "   and coalesce(o.situacao_conclusao_expedicao, '0') = '0'\n"
        "   and (:CODIGO_EMPRESA = 0 or o.codigo_empresa is null or o.codigo_empresa = :CODIGO_EMPRESA)"));
    q.params().setFloat(QStringLiteral("SEQUENCIAL_PRODUTO"), sequencialProduto);
    q.params().setFloat(QStringLiteral("CODIGO_EMPRESA"),
                        Ordem ? Ordem(QStringLiteral("EMPRESA_FILTRO_OV")) : QVariant(0));
    q.open();
    return !q.eof() && q.value(1).toInt() == 1 ? q.value(0).toDouble() : 0;
}

void TF_ProgramacaoOrdemProducaoDetalheItem::CODIGO_PRODUTOExit() {
    db::DataSet &it = Item();
    if (!it.editing())
        return;
    const QString codigo = V("CODIGO_PRODUTO").toString().trimmed();
    const bool mudou = codigo.toDouble() != vOldProduto || codigo.isEmpty();
    db::Query p(DataBase());
    p.setSql(QString::fromUtf8(SqlProduto));
    p.params().setText(QStringLiteral("CODIGO_PRODUTO"), codigo);
    p.params().setFloat(QStringLiteral("CODIGO_EMPRESA"), V("CODIGO_EMPRESA"));
    p.params().setFloat(QStringLiteral("ID_LINHA_PRODUCAO"),
                        Ordem ? Ordem(QStringLiteral("ID_LINHA_PRODUCAO")) : QVariant());
    p.open();
    if (p.eof()) {
        for (const char *c :
             {"NOME_PRODUTO", "SEQUENCIAL_PRODUTO", "SEQUENCIAL_PEDIDO", "RAZAO_SOCIAL_CLIENTE"})
            Altera(c, QVariant());
        return;
    }
    if (vazio(p.value(QStringLiteral("origem")))) {
        msg::error(QStringLiteral("Não existe origem linha cadastrado para linha: ") +
                   p.value(QStringLiteral("codigo_linha")).toString());
        Abort();
    }
    auto c = [&](const char *coluna) { return p.value(QString::fromLatin1(coluna)); };
    Altera("NOME_PRODUTO", c("descricao"));
    Altera("DESCRICAO_PRODUTO", c("descricao"));
    Altera("SEQUENCIAL_PRODUTO", c("sequencial_produto"));
    Altera("RENDIMENTO_PRODUTO", c("rendimento_padrao"));
    Altera("CALCULA_VALIDADE_SOBRE", c("calcula_validade_sobre"));
    Altera("PERMITE_PRODUCAO_ENCOMENDA", c("permite_producao_encomenda"));
    Altera("ENDERECAR_AUTOMATICAMENTE", c("enderecar_automaticamente"));
    if (num(c("id_endereco_almoxarifado")) != 0) {
        Altera("ID_ENDERECO_ALMOXARIFADO", c("id_endereco_almoxarifado"));
        Altera("CODIGO_ENDERECO", c("codigo_endereco"));
        Altera("DESCRICAO_ENDERECO", c("codigo_endereco"));
    } else {
        for (const char *x : {"ID_ENDERECO_ALMOXARIFADO", "CODIGO_ENDERECO", "DESCRICAO_ENDERECO"})
            Altera(x, QVariant());
    }
    if (vazio(V("REGISTRO_ROTULO")) || it.state() == db::DataSetState::Edit)
        Altera("REGISTRO_ROTULO", c("registro_rotulo"));
    if (it.state() == db::DataSetState::Insert) {
        const double variacao = num(c("variacao")), bruto = num(c("peso_bruto"));
        Altera("PERCENTUAL_VARIACAO_EMBALAGEM", variacao);
        Altera("LIMITE_MINIMO_PESO", vazio(c("limite_peso_minimo")) ? QVariant(bruto - bruto * variacao / 100)
                                                                    : c("limite_peso_minimo"));
        Altera("LIMITE_MAXIMO_PESO", vazio(c("limite_peso_maximo")) ? QVariant(bruto + bruto * variacao / 100)
                                                                    : c("limite_peso_maximo"));
        if (num(c("informar_pecas")) != 0) {
            Altera("QTD_MINIMA_PECAS", c("quantidade_minima_pecas"));
            Altera("QTD_MAXIMA_PECAS", c("quantidade_maxima_pecas"));
        } else {
            Altera("QTD_MINIMA_PECAS", 1);
            Altera("QTD_MAXIMA_PECAS", 1);
        }
        Altera("FATOR_RASTREABILIDADE_DESOSSA", c("fator_rastreabilidade_desossa"));
        if (!vazio(c("id_idioma"))) {
            Altera("ID_IDIOMA", c("id_idioma"));
            Altera("DESCRICAO_IDIOMA", c("descricao_idioma"));
        }
        if (!vazio(c("formato_padrao_data")))
            Altera("FORMATO_DATA_ETIQUETA", c("formato_padrao_data"));
        Altera("DIAS_VALIDADE", c("dias_validade"));
    }
    if (mudou) {
        const bool ovDaOrdem = Ordem && num(Ordem(QStringLiteral("ID_ORDEM_VENDA"))) != 0;
        if (!ovDaOrdem) {
            const double ov = buscaOrdemVendaProduto(c("sequencial_produto"));
            if (ov != 0) {
                Altera("ID_ORDEM_VENDA", ov);
                ID_ORDEM_VENDAExit();
            }
        }
        Altera("SEQUENCIAL_PEDIDO", QVariant());
        Altera("RAZAO_SOCIAL_CLIENTE", QVariant());
        // the product's label defaults and standard tares
        const std::pair<const char *, const char *> rotulos[] = {
            {"ID_LAYOUT_EXP", "id_layout_test_padrao"},
            {"ID_LAYOUT_EXP_SECUNDARIO", "id_layout_test_secundario"},
            {"ID_LAYOUT_ETQ_INTERNA", "id_layout_etq_interna"},
            {"ID_LAYOUT_ETQ_INTERNA_SEC", "id_layout_etq_interna_sec"},
            {"ID_LAYOUT_ETIQUETA_PALLET", "id_layout_etq_pallet"}};
        for (const auto &[campo, coluna] : rotulos)
            if (!vazio(c(coluna)))
                Altera(campo, c(coluna));
        Altera("TARA_TERCIARIA", c("tara_terciaria"));
        Altera("TARA_PRIMARIA", c("tara_embalagem"));
        Altera("TARA_SECUNDARIA", c("tara_caixa"));
    }
    if (num(V("SEQUENCIAL_PRODUTO")) != 0 && (num(V("PRIORIDADE_PRODUCAO")) == 0 || mudou) &&
        geraPrioridadeProducao)
        Altera("PRIORIDADE_PRODUCAO",
               geraPrioridadeProducao(V("SEQUENCIAL_PRODUTO"), V("ID_ITEM_TABELA_PCP"), V("ID_TABELA_PCP")));
    vOldProduto = codigo.toDouble();
    carregaFichaTecnica();
}

void TF_ProgramacaoOrdemProducaoDetalheItem::NUMERO_LOTEExit() {
    if (!Item().editing())
        return;
    const QString op = Ordem ? Ordem(QStringLiteral("OPERACAO")).toString() : QStringLiteral("P");
    db::Query q(DataBase());
    q.setSql(QStringLiteral("select id_parametro_lote, descricao from tavro_pcp.parametro_lote\n"
                            " where numero_lote = :NUMERO_LOTE and codigo_empresa = :CODIGO_EMPRESA\n"
                            "   and operacao = :OPERACAO and coalesce(sobra_producao, 0) = 0\n"
                            " order by id_parametro_lote limit 1"));
    q.params().setFloat(QStringLiteral("NUMERO_LOTE"),
                        vazio(V("NUMERO_LOTE")) ? QVariant() : V("NUMERO_LOTE"));
    q.params().setFloat(QStringLiteral("CODIGO_EMPRESA"),
                        Ordem ? Ordem(QStringLiteral("CODIGO_EMPRESA_LINHA")) : V("CODIGO_EMPRESA"));
    q.params().setText(QStringLiteral("OPERACAO"), op == u"P"   ? QStringLiteral("PR")
                                                   : op == u"R" ? QStringLiteral("RP")
                                                                : QStringLiteral("RC"));
    q.open();
    Altera("DESCRICAO_LOTE", q.eof() ? QVariant() : q.value(1));
    Altera("ID_PARAMETRO_LOTE", q.eof() ? QVariant(0) : q.value(0));
}

void TF_ProgramacaoOrdemProducaoDetalheItem::ID_ORDEM_VENDAExit() {
    if (!Item().editing())
        return;
    if (num(V("ID_ORDEM_VENDA")) == 0) {
        for (const char *c :
             {"ID_OV_CONTRA_MARCA_ITEM", "EXIGE_CONTROLE_CONTRA_MARCA", "DESCRICAO_ORDEM_VENDA"})
            Altera(c, QVariant());
        return;
    }
    db::Query q(DataBase());
    q.setSql(QStringLiteral(
        "select o.descricao, coalesce(d.exige_controle_contra_marca, 0), o.situacao_conclusao_expedicao,\n"
        "       (select min(oi.tipo_unidade) from tavro_ven.ordem_venda_item oi\n"
        "         where oi.id_ordem_venda = o.id_ordem_venda and oi.sequencial_produto = "
        ":SEQUENCIAL_PRODUTO)\n"
        "  from tavro_ven.ordem_venda o left join tavro_pec.destino_abate d on d.id_destino_abate = "
        "o.id_destino_abate\n"
        " where o.id_ordem_venda = :ID_ORDEM_VENDA"));
    q.params().setFloat(QStringLiteral("ID_ORDEM_VENDA"), V("ID_ORDEM_VENDA"));
    q.params().setFloat(QStringLiteral("SEQUENCIAL_PRODUTO"), V("SEQUENCIAL_PRODUTO"));
    q.open();
    if (q.eof()) {
        Altera("DESCRICAO_ORDEM_VENDA", QVariant());
        return;
    }
    // A stored item may keep a shipped customer order; no item may be given one.
    const bool mesma =
        Item().state() == db::DataSetState::Edit &&
        num(Item().fieldByName(QStringLiteral("ID_ORDEM_VENDA")).oldValue()) == num(V("ID_ORDEM_VENDA"));
    if (q.value(2).toString() == u"1" && !mesma) {
        msg::warning(QStringLiteral("Operação não Permitida!\r\nOrdem de Venda Expedida."));
        Foca(QStringLiteral("ID_ORDEM_VENDA"));
        Abort();
    }
    Altera("DESCRICAO_ORDEM_VENDA", q.value(0));
    Altera("EXIGE_CONTROLE_CONTRA_MARCA", q.value(1));
    if (!vazio(q.value(3)))
        Altera("TIPO_UNIDADE_MEDIDA", q.value(3));
}
