#pragma once

#include "framework/C_Form5.h"

class QDateEdit;
class QToolButton;

// Asks for the end date of an order. The caller presets the date and whether it may be changed,
// shows the dialog modally and reads vConfirma and, when it is 1, the date.
class TF_ProgramacaoOrdemProducaoDetalheEncerramento : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheEncerramento(QWidget *parent = nullptr);

    QDateEdit *edtDataEncerramento = nullptr;
    QToolButton *b_cancelar = nullptr;
    int vConfirma = 0;

    void B_OkClick();
    void b_cancelarClick();

protected:
    void showEvent(QShowEvent *e) override;
    // Esc, the close box and "&Cancelar" never confirm.
    void reject() override;
};
