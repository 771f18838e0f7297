#pragma once

#include "framework/C_Filter5.h"
#include "framework/FilterSql.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetTableModel.h"

#include <QStringList>
#include <memory>

class QTableView;
class QToolButton;

// The filter dialog: rows of criteria over the columns of a list window's main query.
class TF_FiltroGlobal2 : public TFilter5 {
    Q_OBJECT
public:
    // Works on `criteria` (fields CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2), which the caller owns.
    explicit TF_FiltroGlobal2(db::DataSet &criteria, QWidget *parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // Shows the dialog over `mainQuery`; on OK rewrites, tests and reopens it. True once applied.
    bool Filtro(db::DataSet &mainQuery);

    db::DataSet &Q_Criterio;
    QString CampoDefault;
    bool OK = false;
    QTableView *grdCriterio;
    QToolButton *b_inserir, *b_excluir;

    // Installs this dialog as the list windows' "&Filtro".
    static void Instala();

private:
    bool Aplica(db::DataSet &mainQuery);
    QList<filter::Criterio> Criterios();

    std::unique_ptr<db::DataSetTableModel> m_model;
    int m_newRecordId = 0;
    int m_fieldChangeId = 0;
    QStringList m_fields;
    db::Params ParametersValues;
};
