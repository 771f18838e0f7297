#pragma once

#include "editor/ItemRegras.h"
#include "platform/db/UpdateSql.h"

#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QVariant>

class AbaMixCorte;
class TF_ProgramacaoOrdemProducaoDetalhe;
class QToolButton;
namespace db {
class DataSet;
class Field;
} // namespace db
namespace grid {
class Grid;
}

// The "Itens a Produzir" tab of the order editor: the items list, its buttons and the item's
// store rules.
class AbaItens : public QObject {
    Q_OBJECT
public:
    explicit AbaItens(TF_ProgramacaoOrdemProducaoDetalhe &editor);

    AbaMixCorte *MixCorte = nullptr;
    QToolButton *b_alteraItem, *b_selecionarTodos, *b_desmarcarTodos, *b_inverterSelecao;

    void IncluiItem();
    void AlteraItem();
    void ExcluiItem();
    // Prints the identification label of each selected item.
    void ImprimeEtiquetas();
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    // Recomputes the current item's allocation of its customer order.
    void AtualizaValoresItem();
    // The customer-order cell's lookup: the open customer orders that sell the item's product.
    void PesquisaOrdemVenda();
    // The order's items of the current item's product have produced something.
    bool VerifcaProducaoItem();
    int geraPrioridadeProducao(const QVariant &sequencialProduto, const QVariant &idItem,
                               const QVariant &idTabelaPcp);
    // Statements sent by the last item store (rules, write and inputs), for the benchmark.
    int statementsUltimaGravacao() const { return m_statements; }

private:
    TF_ProgramacaoOrdemProducaoDetalhe &m_ed;
    db::DataSet &Itens() const;
    db::Field &F(const char *campo) const;
    QVariant Ordem(const QString &campo) const;
    void CriaLista();
    void AbreDialogo(bool novo);
    void VerificaLoteAbateMateriaPrima();
    void NovoItem();
    void AntesDeGravar();
    void DepoisDeGravar();
    void TurnoAlterado(db::Field &f);
    void Marca(QItemSelectionModel::SelectionFlag como);
    void RegeneraInsumos();
    void Recusa(const item_regras::Recusa &r);

    db::UpdateSql m_upd;
    bool m_gravandoGrade = false;
    bool m_limpaProduzida = false;
    int m_statements = 0;
};
