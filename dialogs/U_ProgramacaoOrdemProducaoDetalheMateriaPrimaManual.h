#pragma once

#include "framework/C_DetailGrid5.h"

#include <QVariant>

class QLabel;
namespace db {
class DataSource;
class DBEdit;
} // namespace db

// One hand-entered deboning weighing of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMateriaPrimaManual(QWidget *parent = nullptr);

    // The lot and product of the previous weighing, copied into the next one.
    QVariant vLoteAnterior, vProdutoAnterior;
    int utiliza_rendimento = 0;
    // The number shown for the weighing being entered; the stored one is given when it is written.
    int numero_carcaca = 0;

    db::DBEdit *edtLote, *edtProduto, *edtNumero, *edtPeso, *txtOrdemProducao;
    QToolButton *btnLote, *btnProduto;
    QLabel *lblDescricaoLote, *lblDescricaoProduto;

    // Which fields may change: lot and product only on a new weighing.
    void desabilitaEdicao();
    void edtLoteExit();
    void edtProdutoExit();
    void btnLoteClick();
    void btnProdutoClick();
    // Lot and product typed and a weight above 0.
    bool camposPreenchidos() const;

protected:
    bool EnterKey(QWidget *focused) override;

private:
    void FormShow();
    QVariant Valor(const char *campo) const;
    void Define(const char *campo, const QVariant &valor);
    db::DataSource *m_fonte;
};
