#pragma once

#include "framework/C_DetailGrid5.h"

// One hand-added input of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheInsumos : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheInsumos(QWidget *parent = nullptr);
};
