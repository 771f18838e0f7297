#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual.h"

TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual::TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(
    QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual"));
    setWindowTitle(QStringLiteral("Matéria-Prima"));
}
