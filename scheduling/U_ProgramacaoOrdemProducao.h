#pragma once

#include <QDialog>

// The production-scheduling window: a line's orders.
class TF_ProgramacaoOrdemProducao : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducao(QWidget *parent = nullptr);
    ~TF_ProgramacaoOrdemProducao() override;
};

extern TF_ProgramacaoOrdemProducao *F_ProgramacaoOrdemProducao;
