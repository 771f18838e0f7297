#pragma once

#include "framework/C_Form5.h"

class QComboBox;
class QToolButton;

// Asks why production stops. The caller reads Confirma and the chosen text of ComboBox1.
class TF_ControleProducaoMotivo : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ControleProducaoMotivo(QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr;
    QToolButton *B_Confirmar2 = nullptr;
    int Confirma = 0;

    void B_Confirmar2Click();

protected:
    void reject() override;
};
