#pragma once

#include "framework/C_DetailGrid5.h"

class QLabel;
namespace db {
class DataSource;
class DBEdit;
class DBDateEdit;
} // namespace db

// The mother order's header: a grouping of orders of one line.
class TF_ProgramacaoOrdemProducaoDetalheMae : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMae(QWidget *parent = nullptr);

    // "P" or "G": the kind of list the mother order was opened from.
    QString vTipo;

    db::DBEdit *edtOpMae, *edtDescricao, *edtFamilia;
    db::DBDateEdit *edtProgramacao;
    QLabel *lblLinha, *lblDescricaoFamilia;

    void Liga(db::DataSet *mae);

private:
    db::DataSource *m_fonte = nullptr;
};
