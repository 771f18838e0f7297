#pragma once

#include "framework/C_DetailGrid5.h"

// One raw-material line of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheMateria : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget *parent = nullptr);
};
