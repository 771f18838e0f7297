#pragma once

#include "framework/C_Form5.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSql.h"

#include <memory>

class QAbstractItemView;
class QHeaderView;

// Where the filter dialog plugs in: runs it over `target` starting from `criteria`, and on OK
// leaves the confirmed criteria in `criteria`. Returns true on OK.
using FilterDialogRunner = std::function<bool(QWidget *parent, db::DataSet &criteria, db::DataSet &target)>;
void setFilterDialogRunner(FilterDialogRunner runner);

// Rewrites a list statement so that it ends with the marker lines and "ORDER BY <field>": the old
// ORDER BY marker and what follows it go away. `entryBase` adds the WHERE marker when the whole
// text lacks it; otherwise it is added when no ORDER BY marker was found.
void OrdenaSqlPorCampo(QStringList &sql, const QString &orderBy, bool entryBase);

// The list window over one query: the record toolbar, the permissions of the user, the filter.
class TF_EntryGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    std::unique_ptr<db::DataSet> MainTable;
    db::UpdateSql UPD_MainTable;
    db::DataSource *DS_MainTable = nullptr;
    std::unique_ptr<db::DataSet> Q_Criterio_Filtro2;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    QWidget *F_FiltroGlobal2 = nullptr;

    QToolButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro, *B_Print,
        *B_Sair;
    QAction *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1;

    void Ativa_Desativa_Botoes();
    // Sorts the data behind a grid by the field of a column.
    void CliqueTitulo(QAbstractItemView *view, int column);
    // The same for a table view, alternating the direction on repeated clicks.
    void CliqueTituloCxGrid(QAbstractItemView *view, int column);
    QString IDS(const QString &key) const;

protected:
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick() {}
    // Steps run after the main query opens, posts and deletes; derived windows call them first.
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();
    // Reads the three permission flags of the user.
    void LePermissoes();
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void ApplyLanguage();

private:
    bool m_shown = false;
};

// Reads NO_INSERT, NO_UPDATE, NO_DELETE of the session's user (null read as allowed).
void LePermissoesUsuario(bool &noInsert, bool &noUpdate, bool &noDelete);
db::DataSet *DataSetOfView(QAbstractItemView *view, QString *fieldName, int column);
