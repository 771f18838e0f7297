#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMateria.h"

TF_ProgramacaoOrdemProducaoDetalheMateria::TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheMateria"));
    setWindowTitle(QStringLiteral("Detalhes Matéria-Prima"));
}
