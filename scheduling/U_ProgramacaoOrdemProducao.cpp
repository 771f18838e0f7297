#include "scheduling/U_ProgramacaoOrdemProducao.h"

#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMae.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "framework/U_TAVRO_UI.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/planner/WeekPlanner.h"
#include "scheduling/GravacaoOrdem.h"
#include "scheduling/ProgramacaoSql.h"
#include "scheduling/RelatorioProgramacao.h"
#include "session/Session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TF_ProgramacaoOrdemProducao *F_ProgramacaoOrdemProducao = nullptr;
QList<int> OPsSelecionadas;
QStringList LegendasLiberacao;

namespace {

const QString kLiberar = QStringLiteral("&Liberar OP");
const QString kDesfazer = QStringLiteral("&Desfazer Liberação");
const QString kMsgFamilia = QStringLiteral("ATENÇÃO: É necessário informar a família !");

QString S(const char *text) {
    return QString::fromUtf8(text);
}

QWidget *Divisor(QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::VLine);
    return f;
}

// The list's value of a field as an integer flag (null read as 0).
int Flag(const db::DataSet &ds, int row, const QString &field) {
    return ds.value(row, ds.fieldByName(field).index()).toInt();
}

// Bound controls and views follow the list again, once, when a walk ends.
struct SemControles {
    db::DataSet &ds;
    explicit SemControles(db::DataSet &d) : ds(d) { ds.disableControls(); }
    ~SemControles() { ds.enableControls(); }
};

// Leaves the marks of a walk to the walk itself.
struct Percurso {
    bool &flag;
    explicit Percurso(bool &f) : flag(f) { flag = true; }
    ~Percurso() { flag = false; }
};

} // namespace

TF_ProgramacaoOrdemProducao::TF_ProgramacaoOrdemProducao(QWidget *parent) : TF_EntryGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducao"));
    setWindowTitle(S("Programação de Produção"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1024, 700);
    F_ProgramacaoOrdemProducao = this;

    Q_Empresa = std::make_unique<db::DataSet>(DataBase());
    Q_Empresa->sql() = programacao::SqlLinhas();
    Q_Parametros = std::make_unique<db::DataSet>(DataBase());
    Q_Parametros->sql() = programacao::SqlParametros();
    Q_Funcionario = std::make_unique<db::DataSet>(DataBase());
    Q_Funcionario->sql() = programacao::SqlFuncionario();
    Q_TabelaMae = std::make_unique<db::DataSet>(DataBase());

    CriaTela();
    CriaGrids();
    ConfiguraMainTable();
    ConfiguraTabelaMae();

    F_Detalhe = new TF_ProgramacaoOrdemProducaoDetalhe(this);
    F_Detalhe->LigaOrdens(DS_MainTable);
    F_Detalhe->Janela = this;
    F_DetalheMae = new TF_ProgramacaoOrdemProducaoDetalheMae(this);
    F_DetalheMae->Liga(Q_TabelaMae.get());
    OPsSelecionadas.clear();
    LegendasLiberacao.clear();
    OrdenaBotoesToolbar(ToolBar1);
    OnShow = [this] { FormShow(); };
}

TF_ProgramacaoOrdemProducao::~TF_ProgramacaoOrdemProducao() {
    // The grids and the planner go before the list they show.
    MainTable->clearEvents();
    Q_TabelaMae->clearEvents();
    if (F_ProgramacaoOrdemProducao == this)
        F_ProgramacaoOrdemProducao = nullptr;
}

void TF_ProgramacaoOrdemProducao::CriaTela() {
    auto addButton = [this](const char *name, const char *caption, const char *hint, int tag) {
        return AddToolButton(QString::fromLatin1(name), S(caption), S(hint), tag);
    };
    b_copiar = addButton("b_copiar", "C&opiar", "Copiar uma O.P.", 7);
    b_novaOpMae = addButton("b_novaOpMae", "N&ova OP Mãe", "Nova OP Mãe", 8);
    b_encerrar = addButton("b_encerrar", "Encerrar", "Encerrar/Reativar Produção", 9);
    b_insumos = addButton("b_insumos", "Insumos", "Finalizar o Consumo de Insumos", 10);
    b_fechar = addButton("b_fechar", "&Fechar", "Fechar Ordem de Produção", 11);
    b_gerarConsumo = addButton("b_gerarConsumo", "&Gerar Consumo", "Gerar Consumo", 12);
    b_gerarConsumo->setEnabled(false);
    b_liberarOp = addButton("b_liberarOp", "&Liberar OP", "Liberar a OP para a Produção", 13);
    b_liberarOp->hide();
    b_novaOpMae->setFixedWidth(110);
    b_gerarConsumo->setFixedWidth(120);
    b_liberarOp->setFixedWidth(150);
    B_Sair->setProperty("Tag", 14);
    Localiza1 = AddMenuEntry(QStringLiteral("Localiza1"), QStringLiteral("&Localiza"),
                             QKeySequence(Qt::Key_F9), B_Localiza);
    OnClick(b_novaOpMae, [this] { NovaOpMae(); });

    auto *barra = new QWidget(ClientArea);
    auto *hb = new QHBoxLayout(barra);
    hb->setContentsMargins(4, 2, 4, 2);
    auto *lbl = new QLabel(S("Linha Produção"), barra);
    cbLinhaProducao = new QComboBox(barra);
    cbLinhaProducao->setObjectName(QStringLiteral("cbLinhaProducao"));
    cbLinhaProducao->setMinimumWidth(320);
    lbl->setBuddy(cbLinhaProducao);
    hb->addWidget(lbl);
    hb->addWidget(cbLinhaProducao);
    hb->addStretch();
    ClientLayout->addWidget(barra);
    connect(cbLinhaProducao, &QComboBox::activated, this,
            [this](int i) { guard::run([&] { EscolheLinha(cbLinhaProducao->itemData(i).toDouble()); }); });

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ClientLayout->addWidget(PageControl1, 1);

    TabGenerica = new QWidget;
    TabGenerica->setObjectName(QStringLiteral("TabGenerica"));
    auto *vg = new QVBoxLayout(TabGenerica);
    auto *radios = new QHBoxLayout;
    rbAtiva = new QRadioButton(QStringLiteral("Ativa"), TabGenerica);
    rbAtiva->setObjectName(QStringLiteral("rbAtiva"));
    rbAtiva->setChecked(true);
    rbConcluida = new QRadioButton(S("Concluída"), TabGenerica);
    rbConcluida->setObjectName(QStringLiteral("rbConcluida"));
    rbPausa = new QRadioButton(QStringLiteral("Pausa"), TabGenerica);
    rbPausa->setObjectName(QStringLiteral("rbPausa"));
    for (QRadioButton *rb : {rbAtiva, rbConcluida, rbPausa}) {
        radios->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this] { guard::run([this] { Localiza(); }); });
    }
    radios->addStretch();
    vg->addLayout(radios);
    grdGenericas = new grid::Grid(TabGenerica);
    grdGenericas->setObjectName(QStringLiteral("grdGenericas"));
    vg->addWidget(grdGenericas, 1);
    PageControl1->addTab(TabGenerica, S("Genéricas"));

    TabProgramada = new QWidget;
    TabProgramada->setObjectName(QStringLiteral("TabProgramada"));
    auto *vp = new QVBoxLayout(TabProgramada);
    auto *hp = new QHBoxLayout;
    auto *lblBase = new QLabel(QStringLiteral("Data Base"), TabProgramada);
    cxDatePeriodo = new QDateEdit(TabProgramada);
    cxDatePeriodo->setObjectName(QStringLiteral("cxDatePeriodo"));
    cxDatePeriodo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDatePeriodo->setCalendarPopup(true);
    lblBase->setBuddy(cxDatePeriodo);
    hp->addWidget(lblBase);
    hp->addWidget(cxDatePeriodo);
    hp->addStretch();
    vp->addLayout(hp);
    plnProgramadas = new planner::WeekPlanner(TabProgramada);
    plnProgramadas->setObjectName(QStringLiteral("plnProgramadas"));
    vp->addWidget(plnProgramadas, 1);
    PageControl1->addTab(TabProgramada, QStringLiteral("Programadas"));

    TabIndustrializados = new QWidget;
    TabIndustrializados->setObjectName(QStringLiteral("TabIndustrializados"));
    auto *vi = new QVBoxLayout(TabIndustrializados);
    auto *hi = new QHBoxLayout;
    auto *lblPeriodo = new QLabel(S("Período"), TabIndustrializados);
    edtDataInicio = new QDateEdit(TabIndustrializados);
    edtDataInicio->setObjectName(QStringLiteral("edtDataInicio"));
    edtDataFinal = new QDateEdit(TabIndustrializados);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    for (QDateEdit *d : {edtDataInicio, edtDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    lblPeriodo->setBuddy(edtDataInicio);
    hi->addWidget(lblPeriodo);
    hi->addWidget(edtDataInicio);
    hi->addWidget(edtDataFinal);
    hi->addStretch();
    vi->addLayout(hi);
    grdIndustrializados = new grid::Grid(TabIndustrializados);
    grdIndustrializados->setObjectName(QStringLiteral("grdIndustrializados"));
    vi->addWidget(grdIndustrializados, 1);
    auto *hb2 = new QHBoxLayout;
    b_selecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), TabIndustrializados);
    b_selecionarTodos->setObjectName(QStringLiteral("b_selecionarTodos"));
    b_desmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), TabIndustrializados);
    b_desmarcarTodos->setObjectName(QStringLiteral("b_desmarcarTodos"));
    b_inverterSelecao = new QPushButton(S("Inverter Seleção"), TabIndustrializados);
    b_inverterSelecao->setObjectName(QStringLiteral("b_inverterSelecao"));
    b_inverterSelecao->hide();
    hb2->addWidget(b_selecionarTodos);
    hb2->addWidget(b_desmarcarTodos);
    hb2->addWidget(b_inverterSelecao);
    hb2->addStretch();
    vi->addLayout(hb2);
    OnClick(b_selecionarTodos, [this] { SelecionarOP(1); });
    OnClick(b_desmarcarTodos, [this] { SelecionarOP(0); });
    OnClick(b_inverterSelecao, [this] { InverterSelecaoOP(); });
    PageControl1->addTab(TabIndustrializados, QStringLiteral("Industrializados"));

    // The generic list and the dated lists are different statements: a tab that needs the other one reloads.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        guard::run([this] {
            const QString tipo =
                PageControl1->currentWidget() == TabGenerica ? QStringLiteral("G") : QStringLiteral("P");
            if (!vAbrindoQuery && MainTable->active() &&
                MainTable->params().value(QStringLiteral("TIPO")) != tipo &&
                PageControl1->currentWidget() != TabProducaoEncomenda)
                Localiza();
        });
    });

    TabProducaoEncomenda = new QWidget;
    TabProducaoEncomenda->setObjectName(QStringLiteral("TabProducaoEncomenda"));
    PageControl1->addTab(TabProducaoEncomenda, S("Produção por encomenda"));
}

void TF_ProgramacaoOrdemProducao::CriaGrids() {
    ModelOrdens = new db::DataSetTableModel(MainTable.get(), this);
    for (const char *f :
         {"SELECIONADO", "TURNO1", "TURNO2", "TURNO3", "TURNO4", "ATIVA_ENTRADA", "ATIVA_SAIDA"})
        ModelOrdens->setCheckColumn(QString::fromLatin1(f));

    // Generic orders: read-only, coloured by situation.
    grdGenericas->setModel(ModelOrdens);
    grdGenericas->setReadOnly(true);
    auto col = [](const char *field, const QString &caption, int width = 80, bool visible = true) {
        grid::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = width;
        c.visible = visible;
        c.readOnly = true;
        return c;
    };
    grdGenericas->addColumn(col("ID_TABELA_PCP", QStringLiteral("O.P."), 60));
    grdGenericas->addColumn(col("DATA_ABERTURA", QStringLiteral("Data Abertura"), 120));
    grdGenericas->addColumn(col("DESCRICAO", S("Descrição"), 220));
    grdGenericas->addColumn(col("DESCRICAO_FAMILIA", S("Família"), 160));
    grid::Column qtd = col("QUANTIDADE", QStringLiteral("Quantidade"));
    qtd.displayFormat = QStringLiteral(",0");
    grdGenericas->addColumn(qtd);
    grdGenericas->addColumn(col("PRIORIDADE", QStringLiteral("Prioridade"), 70));
    grdGenericas->addColumn(col("DESCRICAO_ORIGEM", QStringLiteral("Origem")));
    grdGenericas->addColumn(col("DATA_ENCERRAMENTO", QStringLiteral("Data Fechamento"), 120));
    grdGenericas->addColumn(col("SITUACAO", QStringLiteral("SITUACAO"), 20, false));
    grdGenericas->setSelectionColors(Qt::black, QColor(0x9B, 0x9B, 0xFF));
    grdGenericas->setCellStyleCallback([this](const grid::CellInfo &cell, grid::CellStyle &style) {
        const QString s = grdGenericas->value(cell.sourceRow, QStringLiteral("SITUACAO")).toString();
        style.text = s == u"A" ? QColor(Qt::blue) : s == u"C" ? QColor(Qt::black) : QColor(Qt::red);
        if (cell.field.compare(QStringLiteral("PRIORIDADE"), Qt::CaseInsensitive) == 0 && !cell.selected)
            style.background = QColor(0xFF, 0xFF, 0xE1);
    });

    // Industrialised orders: banded, grouped by mother order and process.
    grdIndustrializados->setModel(ModelOrdens);
    grdIndustrializados->setColumnsFillWidth(true);
    const int b1 = grdIndustrializados->addBand({});
    const int bAtivacao = grdIndustrializados->addBand(S("Ativação"));
    const int b3 = grdIndustrializados->addBand({});
    BandaTurno = grdIndustrializados->addBand(QStringLiteral("Turno"));
    const int b5 = grdIndustrializados->addBand({});
    const int bControle = grdIndustrializados->addBand(S("Controle Produção"));
    auto add = [this](const char *field, const QString &caption, int band, grid::ColumnKind kind,
                      bool readOnly, int width = 40, bool visible = true) {
        grid::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.band = band;
        c.kind = kind;
        c.readOnly = readOnly;
        c.width = width;
        c.visible = visible;
        grdIndustrializados->addColumn(c);
    };
    using K = grid::ColumnKind;
    add("SELECIONADO", {}, b1, K::CheckBox, false, 24);
    add("ID_TABELA_PCP_MAE", S("OP Mãe"), b1, K::Text, true, 60, false);
    add("ID_TABELA_PCP", QStringLiteral("O. P."), b1, K::Text, true, 60);
    add("DATA_PROGRAMACAO", S("Programação"), b1, K::Text, true, 110);
    add("DESCRICAO", S("Descrição"), b1, K::Text, true, 220);
    add("PROCESSO", QStringLiteral("Processo"), b1, K::Text, true, 120, false);
    add("LIBERADO", {}, b1, K::Text, true, 20, false);
    add("TABELA_MAE", {}, b1, K::Text, true, 20, false);
    // Activation is written by its own action with a reason; until then the boxes only show it.
    add("ATIVA_ENTRADA", QStringLiteral("Ent"), bAtivacao, K::CheckBox, true);
    add("ATIVA_SAIDA", S("Saí"), bAtivacao, K::CheckBox, true);
    add("SITUACAO_TABELA_PCP", S("Situação"), b3, K::Text, true, 100);
    add("TURNO1", QStringLiteral("1o."), BandaTurno, K::CheckBox, false, 32);
    add("TURNO2", QStringLiteral("2o."), BandaTurno, K::CheckBox, false, 32);
    add("TURNO3", QStringLiteral("3o."), BandaTurno, K::CheckBox, false, 32);
    add("TURNO4", QStringLiteral("4o."), BandaTurno, K::CheckBox, false, 32);
    add("DESC_POSSUI_INSUMOS", QStringLiteral("Insumos"), b5, K::Text, true, 60);
    add("SITUACAO_ENCERRADO", QStringLiteral("Encerrada"), bControle, K::CheckBox, true, 60);
    add("SITUACAO_INSUMOS", QStringLiteral("Insumos"), bControle, K::CheckBox, true, 60);
    add("SITUACAO_FECHAMENTO", QStringLiteral("Fechada"), bControle, K::CheckBox, true, 60);
    grdIndustrializados->setGroupFields({QStringLiteral("ID_TABELA_PCP_MAE"), QStringLiteral("PROCESSO")});
    grdIndustrializados->setSelectionColors(Qt::white, QColor(0x0A, 0x24, 0x6A));
    grdIndustrializados->setEditableCallback([this](int row, const QString &field) {
        if (row < 0 || row >= MainTable->recordCount() || LinhaMae(row))
            return false;
        if (field.compare(QStringLiteral("SELECIONADO"), Qt::CaseInsensitive) == 0)
            return true;
        // an ended order keeps its activation and shifts
        return MainTable->value(row, MainTable->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).index())
            .toString()
            .isEmpty();
    });
    grdIndustrializados->setCellStyleCallback([this](const grid::CellInfo &cell, grid::CellStyle &style) {
        if (cell.sourceRow < 0 || cell.sourceRow >= MainTable->recordCount())
            return;
        if (!cell.selected) {
            if (LinhaMae(cell.sourceRow))
                style.text = QColor(0xFF, 0x8F, 0x20);
            else if (Flag(*MainTable, cell.sourceRow, QStringLiteral("LIBERADO")) == 0)
                style.text = QColor(Qt::gray);
        }
        const int c = grdIndustrializados->columnIndex(cell.field);
        if (c >= 0 && grdIndustrializados->column(c).kind == grid::ColumnKind::CheckBox && !cell.selected)
            style.background = QColor(0xFF, 0xFF, 0xBB);
    });

    // Programmed orders in the week planner.
    plnProgramadas->setWeeks(12);
    plnProgramadas->setPositions(100);
    plnProgramadas->setDayNames({QStringLiteral("Domingo"), QStringLiteral("Segunda"), S("Terça"),
                                 QStringLiteral("Quarta"), QStringLiteral("Quinta"), QStringLiteral("Sexta"),
                                 S("Sábado")});
    plnProgramadas->setDateFormat(QStringLiteral("dd/MM/yyyy"));
    ItemSourceOrdens = new planner::ItemSource(this);
    ItemSourceOrdens->setModel(ModelOrdens);
    ItemSourceOrdens->setFields({QStringLiteral("DATA_PROGRAMACAO"), QStringLiteral("DATA_PROGRAMACAO"),
                                 QStringLiteral("CHAVE_ITEM"), QStringLiteral("CAMPO_RESOURCE"),
                                 QStringLiteral("NUMERO_DESCRICAO_OP")});
    ItemSourceOrdens->setBuilder([this](planner::Item &item, int row) { ItemPlanner(item, row); });
    plnProgramadas->setItemSource(ItemSourceOrdens);
    plnProgramadas->setMoveHandler([this](const planner::Item &item, const QDateTime &inicio,
                                          const QDateTime &,
                                          int) { return MoveItem(item.sourceRow, inicio); });

    auto irPara = [this](int row) {
        if (row >= 0 && row < MainTable->recordCount() && MainTable->recNo() != row)
            MainTable->setRecNo(row);
    };
    auto alterar = [this, irPara](int row) {
        guard::run([&] {
            irPara(row);
            if (B_Altera->isEnabled())
                B_AlteraClick();
        });
    };
    for (grid::Grid *g : {grdGenericas, grdIndustrializados}) {
        connect(g, &grid::Grid::focusedRowChanged, this,
                [irPara](int row) { guard::run([&] { irPara(row); }); });
        connect(g, &grid::Grid::rowDoubleClicked, this, alterar);
    }
    connect(plnProgramadas, &planner::WeekPlanner::itemSelected, this, [this](const QVariant &key) {
        guard::run([&] {
            if (vAbrindoQuery)
                return;
            MainTable->locate(QStringLiteral("CHAVE_ITEM"), key);
            setarCaptionBotaoFechar();
        });
    });
    connect(plnProgramadas, &planner::WeekPlanner::itemDoubleClicked, this, [this](const QVariant &key) {
        guard::run([&] {
            if (MainTable->locate(QStringLiteral("CHAVE_ITEM"), key) && B_Altera->isEnabled())
                B_AlteraClick();
        });
    });
}

void TF_ProgramacaoOrdemProducao::B_PrintClick() {
    TF_EntryGrid5::B_PrintClick();
    // A mother row is not an order: there is no sheet to print for it.
    if (MainTable->isEmpty() || LinhaMae(MainTable->recNo()))
        return;
    relatorio_programacao::Imprime(this, MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).value());
}

void TF_ProgramacaoOrdemProducao::ConfiguraMainTable() {
    MainTable->sql() = programacao::SqlOrdens();
    db::Params &p = MainTable->params();
    p.setText(QStringLiteral("TIPO"), QStringLiteral("P"));
    p.setText(QStringLiteral("SITUACAO"), QStringLiteral("A"));
    // no line until one is chosen: the list stays empty
    p.setFloat(QStringLiteral("ID_LINHA_PRODUCAO"), -1);
    const QDateTime hoje = QDate::currentDate().startOfDay();
    for (const char *d : {"DATA_BASE", "DATA_INICIO", "DATA_FINAL"})
        p.setDate(QString::fromLatin1(d), hoje);

    QList<db::UpdateSql::Column> cols;
    for (const QString &c : programacao::ColunasGravadas())
        cols << db::UpdateSql::Column{
            c, c == u"DATA_ENCERRAMENTO"
                   ? QStringLiteral("to_timestamp(:DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS')")
                   : QString()};
    UPD_MainTable.setChangedOnly(QStringLiteral("tavro_pcp.tabela_pcp"), {QStringLiteral("ID_TABELA_PCP")},
                                 cols);
    UPD_MainTable.insertSql = programacao::SqlInsereOrdem();
    UPD_MainTable.deleteSql = programacao::SqlExcluiOrdem();

    MainTable->OnNewRecord = [this](db::DataSet &) { MainTableNewRecord(); };
    MainTable->BeforePost = [this](db::DataSet &) { MainTableBeforePost(); };
    MainTable->AfterScroll = [this](db::DataSet &) { MainTableAfterScroll(); };
    MainTable->OnFieldChange = [this](db::Field &f) {
        if (m_percorrendo)
            return;
        const QString n = f.name().toUpper();
        if (n == u"SELECIONADO")
            m_selecaoAlterada = true;
        else if (n.startsWith(QStringLiteral("TURNO")) && n.size() == 6 &&
                 !(F_Detalhe && F_Detalhe->isVisible())) {
            // a shift of the grid (the editor's shift belongs to its order alone)
            m_turnoAlterado = n.right(1).toInt();
            m_valorTurno = f.value().toInt();
        }
    };
    MainTable->OnStateChange = [this](db::DataSet &ds) {
        const bool editando = ds.editing();
        if (editando != m_linhaEditando && F_Detalhe)
            F_Detalhe->TravaLinha(editando);
        m_linhaEditando = editando;
    };
}

// ---------------------------------------------------------------------------------------------
// Showing, the line and Find

bool TF_ProgramacaoOrdemProducao::TemLinha() const {
    return Q_Empresa->active() && !Q_Empresa->isEmpty();
}

bool TF_ProgramacaoOrdemProducao::LinhaIndustrializada() const {
    return TemLinha() && Q_Empresa->fieldByName(QStringLiteral("TIPO_PROCESSO")).asString() == u"I";
}

void TF_ProgramacaoOrdemProducao::AbreLinhas() {
    Q_Empresa->close();
    Q_Empresa->open();
    cbLinhaProducao->clear();
    for (int r = 0; r < Q_Empresa->recordCount(); ++r)
        cbLinhaProducao->addItem(
            Q_Empresa->displayText(r, Q_Empresa->fieldByName(QStringLiteral("DESCRICAO")).index()),
            Q_Empresa->value(r, Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).index()));
    Q_Empresa->first();
}

// The parameters of the chosen line's company.
void TF_ProgramacaoOrdemProducao::AbreParametros() {
    Q_Parametros->close();
    Q_Parametros->params().setFloat(
        QStringLiteral("CODIGO_EMPRESA"),
        TemLinha() ? Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value() : QVariant(-1));
    Q_Parametros->open();
}

void TF_ProgramacaoOrdemProducao::FormShow() {
    AbreLinhas();
    v_estoque_on_line = LeConfiguracao(QStringLiteral("estoque_on_line")).toInt() == 1;
    AbreParametros();
    cbLinhaProducao->setCurrentIndex(TemLinha() ? 0 : -1);
    Q_Funcionario->close();
    Q_Funcionario->open();
    const bool genericas =
        Q_Parametros->fieldByName(QStringLiteral("USA_ORDEM_PRODUCAO_GENERICA")).asInteger() == 1;
    PageControl1->setTabVisible(PageControl1->indexOf(TabGenerica), genericas);
    PageControl1->setCurrentWidget(genericas ? TabGenerica : TabProgramada);
    const QDate hoje = DataHoraServidor().date();
    cxDatePeriodo->setDate(hoje);
    edtDataInicio->setDate(hoje);
    edtDataFinal->setDate(hoje);
    Localiza();
    setarCaptionBotaoFechar();
    if (!LinhaIndustrializada())
        b_fechar->hide();
    const bool consumo = LeConfiguracao(QStringLiteral("GERAR_CONSUMO_TEORICO")).toInt() == 1;
    b_gerarConsumo->setVisible(consumo);
    b_gerarConsumo->setEnabled(consumo);
    AjustaQntdTurnos();
    AceitaMotivo = false;
    OrdenaBotoesToolbar(ToolBar1);
}

void TF_ProgramacaoOrdemProducao::EscolheLinha(double idLinha) {
    if (!Q_Empresa->active() || !Q_Empresa->locate(QStringLiteral("ID_LINHA_PRODUCAO"), idLinha))
        return;
    const int i = cbLinhaProducao->findData(idLinha);
    if (i >= 0)
        cbLinhaProducao->setCurrentIndex(i);
    AbreParametros();
    Localiza();
    OrdenaBotoesToolbar(ToolBar1);
}

void TF_ProgramacaoOrdemProducao::B_LocalizaClick() {
    Localiza();
}

void TF_ProgramacaoOrdemProducao::Localiza() {
    TF_EntryGrid5::B_LocalizaClick();
    vAbrindoQuery = true;
    struct Fim {
        bool &f;
        ~Fim() { f = false; }
    } fim{vAbrindoQuery};
    MainTable->close();
    db::Params &p = MainTable->params();
    p.setText(QStringLiteral("SITUACAO"), rbConcluida->isChecked() ? QStringLiteral("C")
                                          : rbPausa->isChecked()   ? QStringLiteral("P")
                                                                   : QStringLiteral("A"));
    const bool deGenericas = PageControl1->currentWidget() == TabGenerica;
    p.setText(QStringLiteral("TIPO"), deGenericas ? QStringLiteral("G") : QStringLiteral("P"));
    const bool industrial = LinhaIndustrializada();
    if (!industrial) {
        p.setDate(QStringLiteral("DATA_BASE"), cxDatePeriodo->date().startOfDay());
    } else {
        p.setDate(QStringLiteral("DATA_INICIO"), edtDataInicio->date().startOfDay());
        p.setDate(QStringLiteral("DATA_FINAL"), edtDataFinal->date().startOfDay());
    }
    // Without a line nothing is listed: 0 would mean every line.
    p.setFloat(QStringLiteral("ID_LINHA_PRODUCAO"),
               TemLinha() ? Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value()
                          : QVariant(-1));
    MainTable->open();
    ReposicionarCalendario();
    setarCaptionBotaoFechar();
    PageControl1->setTabVisible(
        PageControl1->indexOf(TabProducaoEncomenda),
        TemLinha() && Q_Empresa->fieldByName(QStringLiteral("UTILIZA_PRODUCAO_ENCOMENDA")).asInteger() == 1);
    AtualizaBotoesLinha();
    if (!industrial) {
        PageControl1->setTabVisible(PageControl1->indexOf(TabProgramada), true);
        if (!deGenericas)
            PageControl1->setCurrentWidget(TabProgramada);
        PageControl1->setTabVisible(PageControl1->indexOf(TabIndustrializados), false);
        ItemSourceOrdens->setActive(true);
    } else {
        PageControl1->setTabVisible(PageControl1->indexOf(TabIndustrializados), true);
        if (!deGenericas)
            PageControl1->setCurrentWidget(TabIndustrializados);
        PageControl1->setTabVisible(PageControl1->indexOf(TabProgramada), false);
        grdIndustrializados->setBandVisible(
            BandaTurno, Q_Empresa->fieldByName(QStringLiteral("UTILIZA_TURNO_PRODUCAO")).asInteger() == 1);
        ItemSourceOrdens->setActive(false);
        grdIndustrializados->expandAll();
    }
    b_liberarOp->setVisible(PageControl1->currentWidget() == TabIndustrializados);
    MainTableAfterScroll();
    OrdenaBotoesToolbar(ToolBar1);
}

// The buttons that only an industrialised line shows.
void TF_ProgramacaoOrdemProducao::AtualizaBotoesLinha() {
    const bool industrial = LinhaIndustrializada();
    b_encerrar->setVisible(industrial);
    b_insumos->setVisible(industrial);
    b_fechar->setVisible(industrial);
}

void TF_ProgramacaoOrdemProducao::MainTableAfterOpen() {
    TF_EntryGrid5::MainTableAfterOpen();
    MainTable->fieldByName(QStringLiteral("QUANTIDADE")).setDisplayFormat(QStringLiteral(",0"));
    for (const char *f : {"PESO_MEDIO", "PESO_TOTAL", "PESO_LIQUIDO"})
        MainTable->fieldByName(QString::fromLatin1(f)).setDisplayFormat(QStringLiteral(",0.000"));
    grdIndustrializados->expandAll();
    ApagaSelecao();
}

void TF_ProgramacaoOrdemProducao::MainTableAfterScroll() {
    const bool temOrdem = MainTable->active() && !MainTable->isEmpty() && !LinhaMae(MainTable->recNo());
    if (OPsSelecionadas.isEmpty())
        b_liberarOp->setText(temOrdem ? LegendaLiberacao(MainTable->recNo()) : kLiberar);
    for (QToolButton *b : {b_copiar, B_Print, b_insumos, b_encerrar, b_fechar, b_liberarOp})
        b->setEnabled(temOrdem);
}

bool TF_ProgramacaoOrdemProducao::LinhaMae(int row) const {
    return row >= 0 && row < MainTable->recordCount() &&
           Flag(*MainTable, row, QStringLiteral("TABELA_MAE")) != 0;
}

QString TF_ProgramacaoOrdemProducao::LegendaLiberacao(int row) const {
    return Flag(*MainTable, row, QStringLiteral("LIBERADO")) != 0 ? kDesfazer : kLiberar;
}

bool TF_ProgramacaoOrdemProducao::LocalizaOrdem(double id, int tabelaMae) {
    return MainTable->locate(QStringLiteral("ID_TABELA_PCP;TABELA_MAE"), {id, tabelaMae});
}

void TF_ProgramacaoOrdemProducao::AtualizaGrid() {
    double id = 0;
    int mae = 0;
    db::DataSet::Bookmark marca = 0;
    if (MainTable->active() && !MainTable->isEmpty()) {
        id = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
        mae = int(MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger());
        marca = MainTable->bookmark();
    }
    MainTable->close();
    MainTable->open();
    grdIndustrializados->expandAll();
    if (id != 0)
        LocalizaOrdem(id, mae);
    else if (marca && MainTable->bookmarkValid(marca))
        MainTable->gotoBookmark(marca);
}

void TF_ProgramacaoOrdemProducao::setarCaptionBotaoFechar() {
    // The closing actions give the button its caption; until they exist it keeps its own.
}

db::DataSet *TF_ProgramacaoOrdemProducao::LinhaEscolhida() {
    return Q_Empresa.get();
}

QString TF_ProgramacaoOrdemProducao::LegendaFechar() {
    setarCaptionBotaoFechar();
    return b_fechar->text();
}

void TF_ProgramacaoOrdemProducao::AjustaQntdTurnos() {
    for (int n = 1; n <= 4; ++n)
        grdIndustrializados->setColumnVisible(QStringLiteral("TURNO%1").arg(n), false);
    db::Query q(DataBase(),
                QStringLiteral("select id_turno_producao from tavro_pcp.turno_producao"
                               " where id_turno_producao between 1 and 4 order by id_turno_producao"));
    for (q.open(); !q.eof(); q.next())
        grdIndustrializados->setColumnVisible(QStringLiteral("TURNO%1").arg(q.value(0).toInt()), true);
}

void TF_ProgramacaoOrdemProducao::ReposicionarCalendario() {
    db::Query q(DataBase());
    const QString anterior =
        db::dialect::addMonths(QStringLiteral("cast(:d as timestamp)"), QStringLiteral("-1"));
    q.sql() << QStringLiteral("select cast(extract(month from a.d1) as integer) as mes,")
            << QStringLiteral("       cast(extract(year from a.d1) as integer) as ano,")
            << QStringLiteral("       cast(to_char(date_trunc('month', a.d1), 'D') as integer) as w,")
            << QStringLiteral(
                   "       cast(extract(day from date_trunc('month', a.d1) + interval '1 month - 1 day')"
                   " as integer) as u,")
            << QStringLiteral("       cast(extract(day from cast(:d as timestamp)) as integer) as a")
            << QStringLiteral("  from (select ") + anterior + QStringLiteral(" as d1) a");
    q.params().setDate(QStringLiteral("d"), cxDatePeriodo->date().startOfDay());
    q.open();
    const int w = q.value(2).toInt(), u = q.value(3).toInt(), a = q.value(4).toInt();
    plnProgramadas->setMonth(q.value(1).toInt(), q.value(0).toInt());
    plnProgramadas->setFirstVisibleColumn(w == 1 ? u + a + w + 4 : w == 2 ? u + a - 1 : u + a + w - 3);
}

// ---------------------------------------------------------------------------------------------
// Colours of the planner

void TF_ProgramacaoOrdemProducao::ItemPlanner(planner::Item &item, int row) const {
    const db::DataSet &T = *MainTable;
    item.fontSize = 7;
    item.bold = true;
    if (LinhaMae(row)) {
        item.textColor = QColor(0xFF, 0x8F, 0x20);
        return;
    }
    if (T.value(row, T.fieldByName(QStringLiteral("LIBERADO")).index()).toString() == u"0") {
        item.textColor = Qt::gray;
        return;
    }
    if (T.value(row, T.fieldByName(QStringLiteral("PROCESSADO")).index()).toString() != u"1") {
        item.color = QColor(0xFF, 0xFF, 0x80);
    } else {
        item.color = QColor(0xCF, 0xFB, 0xC8);
        item.bold = false;
    }
    const QString situacao = T.value(row, T.fieldByName(QStringLiteral("SITUACAO")).index()).toString();
    if (!T.value(row, T.fieldByName(QStringLiteral("DATA_FECHAMENTO")).index()).isNull())
        item.textColor = Qt::darkGreen;
    else if (situacao == u"A")
        item.textColor = Qt::blue;
    else if (situacao == u"C")
        item.textColor = Qt::black;
    else if (situacao == u"P")
        item.textColor = Qt::red;
}

bool TF_ProgramacaoOrdemProducao::MoveItem(int row, const QDateTime &inicio) {
    bool ok = false;
    guard::run([&] {
        if (row < 0 || row >= MainTable->recordCount() || LinhaMae(row))
            return;
        MainTable->setRecNo(row);
        MainTable->edit();
        MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO")).setValue(inicio);
        try {
            MainTable->post();
        } catch (...) {
            if (MainTable->editing())
                MainTable->cancel();
            throw;
        }
        ok = true;
    });
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Selection and shifts

void TF_ProgramacaoOrdemProducao::ApagaSelecao() {
    OPsSelecionadas = QList<int>();
    LegendasLiberacao = QStringList();
}

// Walks the industrialised grid's rows in their displayed order (a group row stands for its first
// record) with the views detached from the list; they follow again once, at the end.
void TF_ProgramacaoOrdemProducao::PercorreLinhas(const std::function<void(const grid::RowRef &)> &corpo) {
    Percurso percurso(m_percorrendo);
    MainTable->first();
    grdIndustrializados->expandAll();
    const std::vector<grid::RowRef> linhas = grdIndustrializados->displayedRows();
    {
        SemControles semControles(*MainTable);
        for (const grid::RowRef &r : linhas)
            if (!LinhaMae(r.sourceRow))
                corpo(r);
    }
    grdIndustrializados->expandAll();
}

void TF_ProgramacaoOrdemProducao::SelecionarOP(int vSituacao) {
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    if (vSituacao == 1)
        ApagaSelecao();
    const bool industrializados = PageControl1->currentWidget() == TabIndustrializados;
    const int campo = MainTable->fieldByName(QStringLiteral("SELECIONADO")).index();
    const int fId = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).index();
    int anterior = -1;
    PercorreLinhas([&](const grid::RowRef &r) {
        const int id = int(MainTable->value(r.sourceRow, fId).toDouble());
        MainTable->setRecNo(r.sourceRow);
        MainTable->edit();
        MainTable->field(campo).setValue(vSituacao);
        if (industrializados && vSituacao == 1 && id != anterior) {
            OPsSelecionadas << id;
            LegendasLiberacao << LegendaLiberacao(r.sourceRow);
        }
        anterior = id;
        MainTable->post();
    });
    if (vSituacao == 0)
        ApagaSelecao();
    if (!OPsSelecionadas.isEmpty())
        b_liberarOp->setText(LegendasLiberacao.first());
}

void TF_ProgramacaoOrdemProducao::InverterSelecaoOP() {
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    const int campo = MainTable->fieldByName(QStringLiteral("SELECIONADO")).index();
    int anterior = -1;
    PercorreLinhas([&](const grid::RowRef &r) {
        if (r.sourceRow == anterior)
            return; // a group row and its first record are one order
        anterior = r.sourceRow;
        MainTable->setRecNo(r.sourceRow);
        MainTable->edit();
        MainTable->field(campo).setValue(MainTable->field(campo).asInteger() == 1 ? 0 : 1);
        MainTable->post();
    });
}

void TF_ProgramacaoOrdemProducao::AplicaTurnoSelecionados(int turno, int valor) {
    const double idAtual = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat();
    const int maeAtual = int(MainTable->fieldByName(QStringLiteral("TABELA_MAE")).asInteger());
    Percurso percurso(m_percorrendo);
    auto pintura = grdIndustrializados->suspendPainting();
    const QString campo = QStringLiteral("TURNO%1").arg(turno);
    const int fSel = MainTable->fieldByName(QStringLiteral("SELECIONADO")).index();
    const int fEnc = MainTable->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).index();
    const int fId = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).index();
    QList<double> ordens;
    {
        db::Transaction tx(DataBase(), {MainTable.get()});
        SemControles semControles(*MainTable);
        for (int r = 0; r < MainTable->recordCount(); ++r) {
            if (LinhaMae(r) || MainTable->value(r, fSel).toInt() != 1 ||
                !MainTable->value(r, fEnc).toString().isEmpty())
                continue;
            MainTable->setRecNo(r);
            MainTable->edit();
            MainTable->fieldByName(campo).setValue(valor);
            MainTable->post();
            ordens << MainTable->value(r, fId).toDouble();
        }
        MainTable->applyUpdates();
        TF_ProgramacaoOrdemProducaoDetalhe::AtualizaTurnoOrdens(ordens, turno, valor);
        tx.commit();
    }
    grdIndustrializados->expandAll();
    LocalizaOrdem(idAtual, maeAtual);
}

// ---------------------------------------------------------------------------------------------
// New order, saving and writing back

void TF_ProgramacaoOrdemProducao::MainTableNewRecord() {
    db::DataSet &T = *MainTable;
    auto set = [&T](const char *f, const QVariant &v) { T.fieldByName(QString::fromLatin1(f)).setValue(v); };
    set("ID_TABELA_PCP", ProximoSequencial(QStringLiteral("tavro_pcp.sq_tabela_pcp")));
    if (TemLinha()) {
        set("CODIGO_EMPRESA", Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
        set("ID_LINHA_PRODUCAO", Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
        set("DESCRICAO_LINHA", Q_Empresa->fieldByName(QStringLiteral("DESCRICAO")).value());
        set("TIPO_PROCESSO", Q_Empresa->fieldByName(QStringLiteral("TIPO_PROCESSO")).value());
    }
    set("SITUACAO", QStringLiteral("A"));
    set("TIPO", MainTable->params().value(QStringLiteral("TIPO")));
    set("TABELA_MAE", 0);
    set("SELECIONADO", 0);
    db::Query q(DataBase());
    q.sql() = programacao::SqlNovaOrdem();
    q.params().setFloat(QStringLiteral("linha"), T.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    q.open();
    const QDateTime agora = q.value(0).toDateTime();
    set("DATA_PROGRAMACAO", agora.date().startOfDay());
    set("OPERACAO", QStringLiteral("P"));
    set("LIBERADO", 0);
    set("PRIORIDADE", q.value(1).toDouble());
    set("ORIGEM", QStringLiteral("P"));
    set("FINALIZA_ORDEM_AUTOMATICO",
        Q_Parametros->active() && !Q_Parametros->isEmpty()
            ? Q_Parametros->fieldByName(QStringLiteral("FINALIZA_ORDEM_AUTOMATICO")).value()
            : QVariant(0));
    set("QUANTIDADE", 0);
    set("DATA_ABERTURA", agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    for (const char *t : {"TURNO1", "TURNO2", "TURNO3", "TURNO4"})
        set(t, 0);
    set("CAMPO_RESOURCE", q.value(2).toInt());
    if (F_Detalhe && F_Detalhe->isVisible())
        F_Detalhe->HabilitaOperacao(true);
}

void TF_ProgramacaoOrdemProducao::MainTableBeforePost() {
    const int row = MainTable->recNo();
    if (MainTable->state() != db::DataSetState::Insert && LinhaMae(row))
        return; // a mother row is never saved as an order
    // A shift clicked on an unmarked row stays as it was; the after-post walk applies it.
    if (m_turnoAlterado && MainTable->fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 0) {
        Percurso p(m_percorrendo);
        MainTable->fieldByName(QStringLiteral("TURNO%1").arg(m_turnoAlterado))
            .setValue(m_valorTurno == 1 ? 0 : 1);
    }
    ValidaGravacaoOrdem(*MainTable, F_Detalhe, Q_Parametros.get());
}

void TF_ProgramacaoOrdemProducao::GravaCache() {
    db::Transaction tx(DataBase(), {MainTable.get()});
    MainTable->applyUpdates();
    tx.commit();
}

void TF_ProgramacaoOrdemProducao::MainTableAfterPost() {
    TF_EntryGrid5::MainTableAfterPost();
    if (F_Detalhe && F_Detalhe->isVisible())
        F_Detalhe->HabilitaOperacao(false);
    if (m_percorrendo)
        return; // the walk writes once at its end
    const int turno = std::exchange(m_turnoAlterado, 0);
    const bool selecao = std::exchange(m_selecaoAlterada, false);
    GravaCache();
    if (selecao) {
        const int row = MainTable->recNo();
        const int id = int(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat());
        if (MainTable->fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1) {
            OPsSelecionadas << id;
            LegendasLiberacao << LegendaLiberacao(row);
        } else {
            const int i = int(OPsSelecionadas.indexOf(id));
            if (i >= 0) {
                OPsSelecionadas.removeAt(i);
                LegendasLiberacao.removeAt(i);
            }
        }
        if (!OPsSelecionadas.isEmpty())
            b_liberarOp->setText(LegendasLiberacao.first());
        else
            ApagaSelecao();
    }
    if (turno)
        AplicaTurnoSelecionados(turno, m_valorTurno);
    MainTableAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// New, change, delete

void TF_ProgramacaoOrdemProducao::AposAlteracao() {
    AtualizaGrid();
    if (PageControl1->isTabVisible(PageControl1->indexOf(TabIndustrializados)))
        grdIndustrializados->expandAll();
}

void TF_ProgramacaoOrdemProducao::B_NovoClick() {
    if (!TemLinha())
        return;
    struct Depois {
        TF_ProgramacaoOrdemProducao *w;
        ~Depois() {
            guard::run([this] { w->AposAlteracao(); });
        }
    } depois{this};
    F_Detalhe->NovoRegistro(*MainTable);
}

void TF_ProgramacaoOrdemProducao::B_AlteraClick() {
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    struct Depois {
        TF_ProgramacaoOrdemProducao *w;
        ~Depois() {
            guard::run([this] { w->AposAlteracao(); });
        }
    } depois{this};
    if (LinhaMae(MainTable->recNo()))
        EditaOpMae(MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).asFloat());
    else
        F_Detalhe->AlteraRegistro(*MainTable);
}

void TF_ProgramacaoOrdemProducao::B_ExcluiClick() {
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    if (LinhaMae(MainTable->recNo()))
        ExcluiOpMae();
    else
        F_Detalhe->ExcluiRegistro(*MainTable);
    plnProgramadas->viewport()->update();
}

void TF_ProgramacaoOrdemProducao::EditaOpMae(double id) {
    Q_TabelaMae->close();
    Q_TabelaMae->params().setFloat(QStringLiteral("ID_TABELA_PCP_MAE"), id);
    Q_TabelaMae->open();
    F_DetalheMae->vTipo = MainTable->params().value(QStringLiteral("TIPO")).toString();
    F_DetalheMae->AlteraRegistro(*Q_TabelaMae);
}

void TF_ProgramacaoOrdemProducao::NovaOpMae() {
    struct Depois {
        TF_ProgramacaoOrdemProducao *w;
        ~Depois() {
            guard::run([this] { w->AposAlteracao(); });
        }
    } depois{this};
    Q_TabelaMae->close();
    Q_TabelaMae->params().setFloat(QStringLiteral("ID_TABELA_PCP_MAE"), 0);
    Q_TabelaMae->open();
    F_DetalheMae->vTipo = MainTable->params().value(QStringLiteral("TIPO")).toString();
    F_DetalheMae->NovoRegistro(*Q_TabelaMae);
}

void TF_ProgramacaoOrdemProducao::ExcluiOpMae() {
    const QString numero = MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).asString();
    if (!msg::confirm(QStringLiteral("Deseja excluir a OP Mãe ") + numero + u'?'))
        return;
    Q_TabelaMae->close();
    Q_TabelaMae->params().setFloat(QStringLiteral("ID_TABELA_PCP_MAE"),
                                   MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value());
    Q_TabelaMae->open();
    if (!Q_TabelaMae->isEmpty()) {
        Q_TabelaMae->remove();
        GravaTabelaMae(*Q_TabelaMae);
    }
    AtualizaGrid();
}

// The mother order being edited: defaults from the chosen line, written at once.
void TF_ProgramacaoOrdemProducao::ConfiguraTabelaMae() {
    Q_TabelaMae->sql() = programacao::SqlTabelaMae();
    Q_TabelaMae->params().setFloat(QStringLiteral("ID_TABELA_PCP_MAE"), 0);
    Q_TabelaMae->updateObject = &UPD_TabelaMae;
    UPD_TabelaMae.insertSql = programacao::SqlInsereTabelaMae();
    UPD_TabelaMae.modifySql = programacao::SqlAlteraTabelaMae();
    UPD_TabelaMae.deleteSql = {QStringLiteral(
        "delete from tavro_pcp.tabela_pcp_mae where id_tabela_pcp_mae = :OLD_ID_TABELA_PCP_MAE")};
    Q_TabelaMae->OnNewRecord = [this](db::DataSet &m) {
        auto set = [&m](const char *f, const QVariant &v) {
            m.fieldByName(QString::fromLatin1(f)).setValue(v);
        };
        set("ID_TABELA_PCP_MAE", ProximoSequencial(QStringLiteral("TAVRO_PCP.SQ_TABELA_PCP_MAE")));
        // the chosen line, also when the order list is empty
        if (TemLinha()) {
            set("ID_LINHA_PRODUCAO", Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
            set("DESCRICAO_LINHA", Q_Empresa->fieldByName(QStringLiteral("DESCRICAO")).value());
            set("CODIGO_EMPRESA", Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
            set("TIPO_PROCESSO", Q_Empresa->fieldByName(QStringLiteral("TIPO_PROCESSO")).value());
            set("POSSUI_ETAPAS_PRODUCAO",
                Q_Empresa->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).value());
        }
        set("DATA_CRIACAO", DataHoraServidor());
        set("USUARIO_CRIACAO", UsuarioBanco());
    };
    Q_TabelaMae->BeforePost = [](db::DataSet &m) { ValidaGravacaoMae(m); };
    Q_TabelaMae->AfterPost = [](db::DataSet &m) { GravaTabelaMae(m); };
    Q_TabelaMae->BeforeDelete = [](db::DataSet &m) {
        DesligaOrdensDaMae(m.fieldByName(QStringLiteral("ID_TABELA_PCP_MAE")).value());
    };
}
