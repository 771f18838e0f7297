#pragma once

#include "framework/C_Form5.h"

class QCheckBox;
class QToolButton;
class TNumEdit;

// Asks for the box tare the editor writes into the selected items.
class TF_ProgramacaoOrdemProducaoDetalheTara : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheTara(QWidget *parent = nullptr);

    TNumEdit *edtTara;
    QCheckBox *ckbLimparConteudo;
    QToolButton *b_confirmar;

    void ckbLimparConteudoClick();
    void b_confirmarClick();

protected:
    void showEvent(QShowEvent *e) override;
};
