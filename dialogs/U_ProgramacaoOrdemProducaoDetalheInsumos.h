#pragma once

#include "framework/C_DetailGrid5.h"

class QLabel;
namespace db {
class DataSource;
class DBEdit;
} // namespace db

// One hand-added input of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheInsumos : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheInsumos(QWidget *parent = nullptr);

    // The product the editor hands over before opening (blank: none).
    QString codigo_produto;

    db::DBEdit *edtCodigoProduto, *edtCodigoMaterial;
    QToolButton *btnProduto, *btnMaterial;
    QLabel *lblProduto, *lblMaterial;

    // The product's key for a code; 0 when blank or unknown.
    static double retornaSequencialProduto(const QString &codigo);
    void edtCodigoProdutoExit();
    void edtCodigoMaterialExit();
    void btnProdutoClick();
    void btnMaterialClick();

private:
    void FormShow();
    QVariant Valor(const char *campo) const;
    void Define(const char *campo, const QVariant &valor);
    db::DataSource *m_fonte;
};
