#include "dialogs/U_ProgramacaoOrdemProducaoDetalheInsumos.h"

TF_ProgramacaoOrdemProducaoDetalheInsumos::TF_ProgramacaoOrdemProducaoDetalheInsumos(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheInsumos"));
    setWindowTitle(QStringLiteral("Programação Ordem Produção Detalhe Insumos"));
}
