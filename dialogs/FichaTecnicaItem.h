#pragma once

#include <QVariant>

class QTreeWidget;

// The item dialog's technical-sheet tab: the product's sheet as a tree whose components open
// into their own sheets.
namespace ficha_tecnica {

void PreparaArvore(QTreeWidget &arvore);
// Fills the tree with the sheet of a product for a company; false (and an empty tree) when the
// company does not show sheets or the product has none. A component already on its own path
// stays a leaf, so a sheet that contains itself ends.
bool carregaFichaTecnica(QTreeWidget &arvore, const QVariant &sequencialProduto,
                         const QVariant &codigoEmpresa);

} // namespace ficha_tecnica
