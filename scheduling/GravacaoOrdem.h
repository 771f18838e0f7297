#pragma once

#include <QVariant>

namespace db {
class DataSet;
}
class TF_ProgramacaoOrdemProducaoDetalhe;

// The checks and derived columns of every save of an order row, in their order; a refusal shows
// its message and aborts silently, leaving the row in its editing state. `editor` is the order
// editor (its checks apply while it shows), `parametros` the company's production parameters.
void ValidaGravacaoOrdem(db::DataSet &ordem, TF_ProgramacaoOrdemProducaoDetalhe *editor,
                         db::DataSet *parametros);

// A mother order's family code becomes its family id.
void ValidaGravacaoMae(db::DataSet &mae);
// Writes the cached change of a mother order and commits it.
void GravaTabelaMae(db::DataSet &mae);
// Detaches every order from a mother order about to be deleted.
void DesligaOrdensDaMae(const QVariant &idMae);
