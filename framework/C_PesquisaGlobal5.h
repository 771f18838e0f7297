#pragma once

#include "framework/C_Form5.h"
#include "framework/LookupSql.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetTableModel.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QGroupBox;
class QToolButton;
namespace db {
class DataControl;
}
class QTableView;

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The single-choice lookup: the caller's statement in a read-only grid, narrowed by a word
// search on one column, giving back one column of the chosen row.
class TF_PesquisaGlobal5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // The value of column `ResultField` (1-based) of the chosen row; null when cancelled.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField = {});

    QToolButton *b_ok, *b_cancela, *b_localizar, *b_tabela;
    QWidget *PanelPesquisa;
    QComboBox *cbCampo, *cbOperador;
    QLineEdit *edtPesquisa;
    QGroupBox *rgCaso;
    QRadioButton *rbMaiusculas, *rbMinusculas, *rbIdentico;
    QTableView *grdPesquisa;
    std::unique_ptr<db::DataSet> Query;
    // Values the next Open binds to the statement's named parameters; used once.
    db::Params Parametros;

    // "&Localizar": the search of the chosen column, operator and case option.
    void Localizar();
    // Orders the rows by a column, keeping the search.
    void OrdenaPor(const QString &column);

protected:
    // Steps 1 to 4 of opening: statement, columns, operators, modal show. True when confirmed.
    bool Executa(const QString &SQL, int DefaultField, int DefaultOperator, int Style,
                 const QString &OrderField);
    bool EnterKey(QWidget *focused) override;
    void showEvent(QShowEvent *e) override;
    void ReabreQuery();

    std::unique_ptr<db::DataSetTableModel> m_model;
    bool m_searchFocus = true;
    // Rows in the order the user selected them.
    QList<int> m_selectionOrder;
};

// The multiple-choice lookup: created for one use; gives back the chosen rows' values.
enum pgStyleMultiplaSelecao { pgSingleMultiplaSelecao = 0, pgWordSearchMultiplaSelecao = 1 };

class TF_PesquisaMultiplaSelecao5 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaMultiplaSelecao5(QWidget *parent = nullptr);

    // The values of column `ResultField` of the selected rows in the order they were selected
    // (the current row's alone when one is selected); no list when cancelled.
    std::optional<QStringList> Open(const QString &SQL, int ResultField, int DefaultField,
                                    int DefaultOperator, pgStyleMultiplaSelecao Style,
                                    const QString &OrderField = {});

    QToolButton *b_selecionarTudo;
    void SelecionarTudo();
};

// The shared single-choice dialog, created at load.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

// The calling protocol of every code field: open the shared lookup and, when a row is chosen,
// store its value in the field being edited and run the field's exit validation as if the user
// had typed the code and left. True when a value was stored.
struct PesquisaOpcoes {
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3; // "Contendo"
    QString OrderField;
};
bool PesquisaCampo(db::DataControl &control, const QString &sql, const PesquisaOpcoes &opcoes = {});
// F3 or F4 in `edit` runs `open`.
void TeclasPesquisa(QWidget *edit, std::function<void()> open);
// The "..." button beside a code field, named `nome`; a click runs `abre` (when given).
QToolButton *BotaoPesquisa(QWidget *pai, const QString &nome, std::function<void()> abre = {});
