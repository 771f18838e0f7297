#pragma once

#include "framework/C_Filter5.h"

#include <QVariant>
#include <memory>

class QLabel;
class QToolButton;
namespace db {
class DataSet;
class DataSource;
class DBEdit;
class DBDateEdit;
} // namespace db
namespace grid {
class Grid;
}

// Programs quantities of the cut mixes of an order, all with one lot, provenance and slaughter
// date; the result goes into the editor's cut-mix list, which stores it.
class TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte : public TFilter5 {
    Q_OBJECT
public:
    TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte(db::DataSet &mixOrdem, const QVariant &idTabelaPcp,
                                                      const QVariant &codigoEmpresa, const QString &operacao,
                                                      QWidget *parent = nullptr);
    ~TF_ProgramacaoOrdemProducaoDetalheIncluirMixCorte() override;

    std::unique_ptr<db::DataSet> Q_MixCorte, Q_MixCorteItens;
    db::DBEdit *edtLote, *DBEdit2;
    db::DBDateEdit *edtDataAbate;
    QLabel *DESCRICAO_LOTE, *DESCRICAO_PROCEDENCIA;
    grid::Grid *grdMixCorte;

    void edtLoteExit();
    void DBEdit2Exit();
    void B_OKClick();

private:
    QString OperacaoLote() const;
    db::DataSet &m_mixOrdem;
    QVariant m_idTabelaPcp, m_codigoEmpresa;
    QString m_operacao;
    db::DataSource *m_cabecalho = nullptr;
};
