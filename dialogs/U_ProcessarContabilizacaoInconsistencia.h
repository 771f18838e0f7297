#pragma once

#include "framework/C_Form5.h"

#include <memory>

class QToolButton;

namespace db {
class DataSet;
}
namespace grid {
class Grid;
}
namespace report {
class Report;
}

// The accounting inconsistencies of a failed posting run, with their printed list.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    std::unique_ptr<db::DataSet> Q_Inconsistencia;
    grid::Grid *cxGridInconsistencia = nullptr;
    QToolButton *B_Imprime = nullptr;
    QAction *Imprime1 = nullptr;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void AbreInconsistencias();
    // The printed list (A4 portrait) of the rows read.
    std::unique_ptr<report::Report> Relatorio() const;
    void B_ImprimeClick();

    // The error dialog's way in: the window with the recorded inconsistencies read, or none when
    // there are none.
    static std::unique_ptr<QDialog> Cria(QWidget *parent);
};
