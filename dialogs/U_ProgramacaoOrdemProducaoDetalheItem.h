#pragma once

#include "framework/C_DetailGrid5.h"

// One item of the order editor's items list.
class TF_ProgramacaoOrdemProducaoDetalheItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheItem(QWidget *parent = nullptr);
};
