#pragma once

#include "framework/C_DetailGrid5.h"

#include <QVariant>

// One hand-entered deboning weighing of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(QWidget *parent = nullptr);

    // The lot and product of the previous weighing, copied into the next one.
    QVariant vLoteAnterior, vProdutoAnterior;
};
