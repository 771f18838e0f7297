#pragma once

#include "framework/C_Form5.h"

#include <memory>

class QToolButton;
namespace db {
class DataSet;
}
namespace grid {
class Grid;
}

// The inputs whose consumption exceeds the stock, as the closing routine listed them in this
// session. The caller asks VerificaInsumosSemEstoque inside its closing transaction; the rows
// read stay in the list after the caller rolls back, to be shown with nothing held.
class TF_ProgramacaoOrdemProducaoInsumosSemEstoque : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoInsumosSemEstoque(QWidget *parent = nullptr);
    ~TF_ProgramacaoOrdemProducaoInsumosSemEstoque() override;

    std::unique_ptr<db::DataSet> Q_InsumosSemEstoque;
    grid::Grid *cxGridInsumos = nullptr;
    QToolButton *btnExportaExcel = nullptr;

    bool VerificaInsumosSemEstoque();
    void btnExportaExcelClick();
};
