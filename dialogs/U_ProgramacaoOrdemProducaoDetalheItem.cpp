#include "dialogs/U_ProgramacaoOrdemProducaoDetalheItem.h"

TF_ProgramacaoOrdemProducaoDetalheItem::TF_ProgramacaoOrdemProducaoDetalheItem(QWidget *parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducaoDetalheItem"));
    setWindowTitle(QStringLiteral("Itens Ordem de Produção"));
}
