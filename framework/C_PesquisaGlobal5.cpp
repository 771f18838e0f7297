/*
 * Implements the lookup dialogs. The caller's statement is wrapped, opened in a DataSet and shown
 * through a read-only table model. An optional search panel rewrites the statement by column,
 * operator and case option. Executa prepares the statement, parameters, panel and buttons and then
 * runs the dialog modally, while Open reads the result and closes the query on every exit. The
 * multiple-choice subclass returns rows in the order they were picked, tracked by the selection
 * signals in m_selectionOrder. PesquisaCampo, BotaoPesquisa and TeclasPesquisa tie code fields to
 * the shared F_PesquisaGlobal5.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "platform/core/Guard.h"
#include "platform/db/DataControls.h"
#include "session/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <utility>

// Null until something assigns it; PesquisaCampo returns false while it is null.
TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

// ROWID columns are hidden in the grid and removed from the column choices; the match ignores
// case, so "rowid" counts too.
bool isRowId(const QString &name) {
    return name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(640, 420);

    // The last argument is the Tag that OrdenaBotoes orders by: OK 0, Cancela 1, Localizar 2, and
    // the hidden Tabela 3, which the multiple-choice subclass moves to 4.
    b_ok = AddToolButton(QStringLiteral("b_ok"), QStringLiteral("&OK"), QStringLiteral("Confirma"), 0);
    b_cancela =
        AddToolButton(QStringLiteral("b_cancela"), QStringLiteral("&Cancela"), QStringLiteral("Cancela"), 1);
    b_localizar = AddToolButton(QStringLiteral("b_localizar"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"), 2);
    b_tabela = AddToolButton(QStringLiteral("b_tabela"), QStringLiteral("&Tabela"), QString(), 3);
    b_tabela->hide();
    OrdenaBotoes();
    OnClick(b_ok, [this] { accept(); });
    OnClick(b_cancela, [this] { reject(); });
    OnClick(b_localizar, [this] { Localizar(); });
    // Disabled until the search text is non-empty; the textChanged connection below keeps it in
    // step.
    b_localizar->setEnabled(false);

    PanelPesquisa = new QWidget(ClientArea);
    PanelPesquisa->setObjectName(QStringLiteral("PanelPesquisa"));
    auto *row = new QHBoxLayout(PanelPesquisa);
    row->setContentsMargins(0, 0, 0, 0);
    cbCampo = new QComboBox(PanelPesquisa);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    cbOperador = new QComboBox(PanelPesquisa);
    cbOperador->setObjectName(QStringLiteral("cbOperador"));
    cbOperador->addItems(lookup::operatorNames());
    edtPesquisa = new QLineEdit(PanelPesquisa);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    rgCaso = new QGroupBox(PanelPesquisa);
    rgCaso->setObjectName(QStringLiteral("rgCaso"));
    rgCaso->setProperty("radioGroup", true);
    auto *caseRow = new QHBoxLayout(rgCaso);
    caseRow->setContentsMargins(4, 0, 4, 0);
    rbMaiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"), rgCaso);
    rbMaiusculas->setObjectName(QStringLiteral("rbMaiusculas"));
    rbMinusculas = new QRadioButton(QStringLiteral("Mi&núsculas"), rgCaso);
    rbMinusculas->setObjectName(QStringLiteral("rbMinusculas"));
    rbIdentico = new QRadioButton(QStringLiteral("&Idêntico"), rgCaso);
    rbIdentico->setObjectName(QStringLiteral("rbIdentico"));
    // Upper is also the case Localizar uses when neither of the other two buttons is checked.
    rbMaiusculas->setChecked(true);
    caseRow->addWidget(rbMaiusculas);
    caseRow->addWidget(rbMinusculas);
    caseRow->addWidget(rbIdentico);
    row->addWidget(cbCampo);
    row->addWidget(cbOperador);
    row->addWidget(edtPesquisa, 1);
    row->addWidget(rgCaso);
    ClientLayout->addWidget(PanelPesquisa);
    connect(edtPesquisa, &QLineEdit::textChanged, this,
            [this](const QString &t) { b_localizar->setEnabled(!t.isEmpty()); });

    Query = std::make_unique<db::DataSet>(DataBase());
    Query->setObjectName(QStringLiteral("Query"));
    // m_model is declared after Query, so it is destroyed before the DataSet it reads.
    m_model = std::make_unique<db::DataSetTableModel>(Query.get());
    grdPesquisa = new QTableView(ClientArea);
    grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
    grdPesquisa->setModel(m_model.get());
    // Read-only, with one row at a time; the multiple-choice subclass switches the grid to
    // MultiSelection.
    grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPesquisa->verticalHeader()->hide();
    grdPesquisa->horizontalHeader()->setSectionsClickable(true);
    ClientLayout->addWidget(grdPesquisa, 1);
    // Clicking a header orders the rows by that column's field name, inside guard::run like the
    // button handlers.
    connect(grdPesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guard::run([&] { OrdenaPor(m_model->fieldName(column)); }); });
    connect(grdPesquisa, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    // Keeps the DataSet's record on the grid's current row, so field() in Open reads the row under
    // the cursor; the recNo check skips the set when the two already agree.
    connect(grdPesquisa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && Query->active() && current.row() != Query->recNo())
                    guard::run([&] { Query->setRecNo(current.row()); });
            });
    // Rows are appended as they become selected, with rows selected in one change added in
    // ascending order. A row leaves the list only when none of its cells is still selected.
    // Example: clicking rows 5, 2 and 7 gives [5, 2, 7], and deselecting 2 gives [5, 7].
    connect(grdPesquisa->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                QList<int> rows;
                for (const QModelIndex &i : selected.indexes())
                    if (!rows.contains(i.row()))
                        rows << i.row();
                std::sort(rows.begin(), rows.end());
                for (int r : rows)
                    if (!m_selectionOrder.contains(r))
                        m_selectionOrder << r;
                for (const QModelIndex &i : deselected.indexes())
                    if (!grdPesquisa->selectionModel()->isRowSelected(i.row()))
                        m_selectionOrder.removeAll(i.row());
            });
    // A reset model makes the stored row numbers meaningless, so the order starts over.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });

    // "&Localizar" is also on the grid's menu, with F3.
    auto *menuLocalizar = AddMenuEntry(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                       QKeySequence(Qt::Key_F3), b_localizar);
    // ActionsContextMenu shows the grid's own actions, here the Localizar entry, which is
    // b_localizar's action.
    grdPesquisa->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdPesquisa->addAction(menuLocalizar);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::ReabreQuery() {
    WaitCursor wait;
    Query->close();
    Query->open();
    // The columns may change with the statement, so ROWID columns are hidden again after each
    // reopen.
    for (int c = 0; c < m_model->columnCount(); ++c)
        grdPesquisa->setColumnHidden(c, isRowId(m_model->fieldName(c)));
    // The first row becomes current without being selected (the multiple choice selects by click).
    if (!Query->isEmpty())
        grdPesquisa->selectionModel()->setCurrentIndex(
            m_model->index(0, grdPesquisa->isColumnHidden(0) && m_model->columnCount() > 1 ? 1 : 0),
            QItemSelectionModel::NoUpdate);
}

bool TF_PesquisaGlobal5::Executa(const QString &SQL, int DefaultField, int DefaultOperator, int Style,
                                 const QString &OrderField) {
    Query->close();
    // std::exchange hands the parameters to the query and leaves Parametros empty, so they bind to
    // this open only.
    Query->params() = std::exchange(Parametros, {});
    Query->sql() = lookup::wrap(SQL, OrderField);
    ReabreQuery();
    const bool wordSearch = Style != 0;
    PanelPesquisa->setVisible(wordSearch);
    b_localizar->setVisible(wordSearch);
    // The menu entry is disabled as well as the button hidden, so F3 does nothing while the search
    // panel is hidden.
    if (QAction *a = findChild<QAction *>(QStringLiteral("Localizar1")))
        a->setEnabled(wordSearch && !edtPesquisa->text().isEmpty()); // the button's own action
    if (wordSearch) {
        cbCampo->clear();
        cbCampo->addItems(Query->fieldNames());
        // DefaultField is 1-based and clamped: 2 selects the second column, while 0 or a number
        // past the end selects the first or last.
        cbCampo->setCurrentIndex(qBound(0, DefaultField - 1, cbCampo->count() - 1));
        for (int i = cbCampo->count() - 1; i >= 0; --i)
            if (isRowId(cbCampo->itemText(i)))
                cbCampo->removeItem(i);
        // Operators are 1-based as well; the default 3 in PesquisaOpcoes selects the third
        // operator name.
        cbOperador->setCurrentIndex(qBound(0, DefaultOperator - 1, cbOperador->count() - 1));
    }
    // Read by showEvent to choose whether the search text or the grid gets the focus.
    m_searchFocus = wordSearch;
    OrdenaBotoes();
    return exec() == QDialog::Accepted;
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField) {
    QVariant result;
    // Closes the query whether Executa returns or throws, so the shared dialog keeps no result
    // open between uses.
    struct Closer {
        db::DataSet &q;
        ~Closer() { q.close(); }
    } closer{*Query};
    // ResultField is 1-based. A cancel, an empty result or a column out of range leaves the result
    // a null QVariant, which PesquisaCampo treats as no choice.
    if (Executa(SQL, DefaultField, DefaultOperator, Style, OrderField) && !Query->isEmpty() &&
        ResultField >= 1 && ResultField <= Query->fieldCount())
        result = Query->field(ResultField - 1).value();
    return result;
}

void TF_PesquisaGlobal5::Localizar() {
    if (edtPesquisa->text().isEmpty() || cbCampo->currentText().isEmpty())
        return;
    // The statement and the previous search value are saved, so a failed reopen can put them back.
    const QStringList before = Query->sql();
    const QVariant beforeValue = Query->params().value(QStringLiteral("pesquisa"));
    const lookup::LetterCase letterCase = rbMinusculas->isChecked() ? lookup::LetterCase::Lower
                                          : rbIdentico->isChecked() ? lookup::LetterCase::Exact
                                                                    : lookup::LetterCase::Upper;
    lookup::applySearch(Query->sql(), Query->params(), cbCampo->currentText(),
                        lookup::Operator(cbOperador->currentIndex() + 1), letterCase, edtPesquisa->text());
    // If the reopen throws, the old statement and search parameter are restored and reopened
    // inside guard::run, and the original exception is rethrown.
    try {
        ReabreQuery();
    } catch (...) {
        // The dialog stays as it was.
        Query->sql() = before;
        Query->params().add(QStringLiteral("pesquisa"), db::ParamType::Text).value = beforeValue;
        guard::run([&] { ReabreQuery(); });
        throw;
    }
    // A single match is taken at once, closing the dialog as if OK had been pressed.
    if (Query->recordCount() == 1)
        accept();
}

void TF_PesquisaGlobal5::OrdenaPor(const QString &column) {
    if (column.isEmpty())
        return;
    const QStringList before = Query->sql();
    // applySort changes the statement's ordering; the search condition stays in the text.
    lookup::applySort(Query->sql(), column);
    try {
        ReabreQuery();
    } catch (...) {
        Query->sql() = before;
        guard::run([&] { ReabreQuery(); });
        throw;
    }
}

bool TF_PesquisaGlobal5::EnterKey(QWidget *focused) {
    if (focused == edtPesquisa) {
        guard::run([&] { Localizar(); });
        // Localizar may have accepted a single match, so the focus moves to the grid only while
        // the dialog is still visible and not accepted.
        if (isVisible() && result() != QDialog::Accepted)
            grdPesquisa->setFocus();
        return true;
    }
    // Enter on the grid, or on any widget inside it, confirms the current row.
    if (focused == grdPesquisa || (focused && grdPesquisa->isAncestorOf(focused))) {
        accept();
        return true;
    }
    return TF_Global_Form5::EnterKey(focused);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *e) {
    TF_Global_Form5::showEvent(e);
    // The result is reset at each show, so the check in EnterKey never sees an earlier acceptance.
    setResult(QDialog::Rejected);
    if (m_searchFocus) {
        edtPesquisa->setFocus();
        edtPesquisa->selectAll();
    } else {
        grdPesquisa->setFocus();
    }
}

TF_PesquisaMultiplaSelecao5::TF_PesquisaMultiplaSelecao5(QWidget *parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao5"));
    // Takes Tag 3 and moves b_tabela to 4, placing Selecionar Tudo before the hidden Tabela
    // button.
    b_selecionarTudo = AddToolButton(QStringLiteral("b_selecionarTudo"), QStringLiteral("Selecionar &Tudo"),
                                     QStringLiteral("Seleciona todos os registros"), 3);
    b_tabela->setProperty("Tag", 4);
    OnClick(b_selecionarTudo, [this] { SelecionarTudo(); });
    grdPesquisa->setSelectionMode(QAbstractItemView::MultiSelection);
    OrdenaBotoes();
}

void TF_PesquisaMultiplaSelecao5::SelecionarTudo() {
    // Selects whole rows one at a time; each change emits selectionChanged, so m_selectionOrder
    // gains the newly selected rows in row order.
    for (int r = 0; r < m_model->rowCount(); ++r)
        grdPesquisa->selectionModel()->select(m_model->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao5::Open(const QString &SQL, int ResultField,
                                                             int DefaultField, int DefaultOperator,
                                                             pgStyleMultiplaSelecao Style,
                                                             const QString &OrderField) {
    struct Closer {
        db::DataSet &q;
        ~Closer() { q.close(); }
    } closer{*Query};
    // A cancel gives nullopt; a confirmed dialog gives a list, which may be empty.
    if (!Executa(SQL, DefaultField, DefaultOperator, Style, OrderField))
        return std::nullopt;
    QStringList values;
    if (ResultField < 1 || ResultField > Query->fieldCount())
        return values;
    // With exactly one row selected, the value comes from the DataSet's current record, kept in
    // step with the grid's current row.
    if (m_selectionOrder.size() == 1) {
        if (!Query->isEmpty())
            values << Query->field(ResultField - 1).asString();
        return values;
    }
    // Values follow the selection order, not the row order; with no row selected the list stays
    // empty.
    for (int row : m_selectionOrder)
        values << Query->value(row, ResultField - 1).toString();
    return values;
}

bool PesquisaCampo(db::DataControl &control, const QString &sql, const PesquisaOpcoes &opcoes) {
    // Needs the shared dialog and a data source that has a dataset; otherwise nothing opens.
    if (!F_PesquisaGlobal5 || !control.dataSource() || !control.dataSource()->dataSet())
        return false;
    const QVariant value = F_PesquisaGlobal5->Open(sql, opcoes.ResultField, opcoes.DefaultField,
                                                   opcoes.DefaultOperator, pgWordSearch, opcoes.OrderField);
    if (value.isNull())
        return false;
    db::DataSet &ds = *control.dataSource()->dataSet();
    // The dataset enters edit mode only when it is not already editing; then the control's field
    // takes the value.
    if (!ds.editing())
        ds.edit();
    ds.fieldByName(control.dataField()).setValue(value);
    control.refresh();
    // OnExit gets the control's widget, running the same exit validation as leaving the field.
    if (control.OnExit)
        control.OnExit(control.widget());
    return true;
}

QToolButton *BotaoPesquisa(QWidget *pai, const QString &nome, std::function<void()> abre) {
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    // Without a handler the button is still created but does nothing when clicked.
    if (abre)
        QObject::connect(b, &QToolButton::clicked, b, [abre = std::move(abre)] { guard::run(abre); });
    return b;
}

void TeclasPesquisa(QWidget *edit, std::function<void()> open) {
    for (const auto key : {Qt::Key_F3, Qt::Key_F4}) {
        auto *shortcut = new QShortcut(QKeySequence(key), edit);
        // WidgetShortcut makes the keys work only while edit itself has the focus; each key gets
        // its own shortcut, parented to edit.
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, edit, [open] { guard::run(open); });
    }
}
