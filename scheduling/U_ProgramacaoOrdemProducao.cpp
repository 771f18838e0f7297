#include "scheduling/U_ProgramacaoOrdemProducao.h"

TF_ProgramacaoOrdemProducao *F_ProgramacaoOrdemProducao = nullptr;

TF_ProgramacaoOrdemProducao::TF_ProgramacaoOrdemProducao(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ProgramacaoOrdemProducao"));
    setWindowTitle(QStringLiteral("Programação de Produção"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1024, 700);
    F_ProgramacaoOrdemProducao = this;
}

TF_ProgramacaoOrdemProducao::~TF_ProgramacaoOrdemProducao() {
    if (F_ProgramacaoOrdemProducao == this)
        F_ProgramacaoOrdemProducao = nullptr;
}
