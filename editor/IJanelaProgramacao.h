#pragma once

#include <QString>

namespace db {
class DataSet;
}

// What the order editor needs of the scheduling window that opens it.
class IJanelaProgramacao {
public:
    virtual ~IJanelaProgramacao() = default;
    // The settings row of the chosen line (operations, shifts, partial closing, company).
    virtual db::DataSet *LinhaEscolhida() = 0;
    // The caption the window's closing rule gives the close button for its current order.
    virtual QString LegendaFechar() = 0;
};
