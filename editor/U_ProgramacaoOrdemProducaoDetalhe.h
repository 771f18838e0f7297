#pragma once

#include "framework/C_DetailGrid5.h"

#include <QList>
#include <QString>

class QLabel;
class QToolButton;
namespace db {
class DataSource;
class DBEdit;
class DBDateEdit;
class DBMemo;
class DBCheckBox;
class DBRadioGroup;
} // namespace db

// The order editor: the header of the scheduling list's current order row.
class TF_ProgramacaoOrdemProducaoDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalhe(QWidget *parent = nullptr);

    // The situation of the order row as last saved.
    QString situacao_atual;

    db::DBEdit *edtOrdemDeProducao, *edtDataDeAbertura, *edtLinha, *edtFamilia, *edtDescricao, *edtPrioridade;
    db::DBEdit *edtEncerramento, *edtFechamento, *edtUsuarioFechamento, *edtRecepcaoProduto,
        *edtEntidadeTerceira;
    db::DBDateEdit *edtProgramacao;
    db::DBRadioGroup *rgOperacao;
    db::DBMemo *edtJustificativa;
    db::DBCheckBox *chk1o, *chk2o, *chk3o, *chk4o, *chkObrigatorioLoteAbateNasEtiquetasProduzidas;
    QLabel *lblSituacao, *lblDescricaoLinha, *lblDescricaoFamilia, *lblNomeFornecedor, *lblNomeFantasia;
    QToolButton *btnLinha;

    // Binds the header controls to the order list.
    void LigaOrdens(db::DataSource *ordens);
    // The order type can be chosen only for a new order.
    void HabilitaOperacao(bool habilita);
    // While the list is being edited the line of the order cannot change.
    void TravaLinha(bool travada);

    // The shift of the orders' items and production orders follows the order's.
    static void AtualizaTurnoOrdens(const QList<double> &ordens, int turno, int valor);

private:
    void AtualizaRotulos();
    db::DataSource *m_ordens = nullptr;
};
