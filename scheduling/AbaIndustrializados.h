#pragma once

#include <QWidget>

class QDateEdit;
class QPushButton;
namespace db {
class DataSetTableModel;
}
namespace grid {
class Grid;
}
namespace programacao {
class ControleProgramacao;
}

// "Industrializados": the period and the banded grid of industrialised orders, grouped by mother
// order and process, with the buttons that walk the marks.
class AbaIndustrializados : public QWidget {
    Q_OBJECT
public:
    AbaIndustrializados(db::DataSetTableModel *ordens, const programacao::ControleProgramacao &controle,
                        QWidget *parent = nullptr);

    QDateEdit *edtDataInicio, *edtDataFinal;
    grid::Grid *grdIndustrializados;
    QPushButton *b_selecionarTodos, *b_desmarcarTodos, *b_inverterSelecao;
    int BandaTurno = -1;

protected:
    // Esc in the grid cancels the row's edit (before the window's own Esc closes it).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const programacao::ControleProgramacao &m_controle;
};
