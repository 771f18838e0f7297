#pragma once

#include "framework/C_DetailGrid5.h"

#include <QVariant>
#include <functional>

class QLabel;
class QTabWidget;
class QToolButton;
class QTreeWidget;
namespace db {
class DataSource;
class DBEdit;
class DBDateEdit;
class DBMemo;
class DBCheckBox;
class DBRadioGroup;
} // namespace db

// One item of the order editor's items list.
class TF_ProgramacaoOrdemProducaoDetalheItem : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheItem(QWidget *parent = nullptr);

    // What the dialog reads of the order being edited (upper-case column names).
    std::function<QVariant(const QString &)> Ordem;
    // The editor's next production priority of a product (product, item id, order id).
    std::function<int(const QVariant &, const QVariant &, const QVariant &)> geraPrioridadeProducao;
    // The editor's "&Novo" marker.
    std::function<void()> MarcaNovo;

    double vOldProduto = 0;
    bool vDesabilitaTodosCamposParaEdicao = false;

    QTabWidget *PageControl1;
    QWidget *tsDetalhes, *tsParametrosAdicionais, *tsLayoutEtiquetas, *tsFichaTecnica, *pnlProcesso,
        *pnlPedido;
    QTreeWidget *tlFichaTecnica;
    QLabel *NOME_PRODUTO, *DESCRICAO_LOTE, *DESCRICAO_ORDEM_VENDA, *DESCRICAO_PROCESSO, *RAZAO_SOCIAL_CLIENTE,
        *DESCRICAO_IDIOMA;
    QToolButton *btnCODIGO_PRODUTO, *btnNUMERO_LOTE, *btnID_ORDEM_VENDA;

    // Binds every field to the editor's items list.
    void Liga(db::DataSet *itens);
    // Leave handlers.
    void CODIGO_PRODUTOExit();
    void NUMERO_LOTEExit();
    void ID_ORDEM_VENDAExit();
    // The customer order when exactly one not shipped customer order sells the product, else 0.
    double buscaOrdemVendaProduto(const QVariant &sequencialProduto);
    // The technical-sheet tab of the item's product.
    void carregaFichaTecnica();
    // Focuses a field by its column name, when it can take the focus.
    void Foca(const QString &campo);

protected:
    void B_NovoClick() override;

private:
    void Abertura();
    db::DataSet &Item() const;
    QVariant V(const char *campo) const;
    void Altera(const char *campo, const QVariant &valor);
    QWidget *Campo(QWidget *pai, const char *coluna, QWidget *w);
    db::DataSource *m_fonte = nullptr;
    QList<QWidget *> m_ligados;
};
