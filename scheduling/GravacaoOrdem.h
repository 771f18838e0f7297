#pragma once

#include <QVariant>

namespace db {
class DataSet;
}
class QString;

// The checks and derived columns of every save of an order row, in their order; a refusal shows
// its message and aborts silently, leaving the row in its editing state. `editorVisivel`: the
// order editor shows (the family checks apply then); `parametros` the company's production
// parameters; `situacaoAtual` receives the row's situation for the editor.
void ValidaGravacaoOrdem(db::DataSet &ordem, bool editorVisivel, db::DataSet *parametros,
                         QString *situacaoAtual = nullptr);

// A mother order's family code becomes its family id.
void ValidaGravacaoMae(db::DataSet &mae);
// Writes the cached change of a mother order and commits it.
void GravaTabelaMae(db::DataSet &mae);
// Detaches every order from a mother order about to be deleted.
void DesligaOrdensDaMae(const QVariant &idMae);
