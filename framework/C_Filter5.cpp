#include "framework/C_Filter5.h"

#include <QToolButton>

TFilter5::TFilter5(QWidget *parent) : TF_Global_Form5(parent) {
    B_OK = AddToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirmar"), 0);
    B_Cancela =
        AddToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("Cancelar"), 1);
    // A pending edit is posted before the dialog ends.
    OnClick(B_OK, [this] {
        TiraFoco();
        accept();
    });
    OnClick(B_Cancela, [this] {
        TiraFoco();
        reject();
    });
    OrdenaBotoes();
}

bool TFilter5::EnterKey(QWidget *focused) {
    if (!focused)
        return false;
    try {
        MoveToNextControl(focused);
    } catch (...) {
        // Errors while moving the focus are ignored here.
    }
    return true;
}
