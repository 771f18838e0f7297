#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

// The identification label of a product: the company's export layout filled by the layout's own
// statement, written to a text file and handed to the label printer.
namespace etiqueta_identificacao {

// Where the label goes: the file written in the working directory and the printer it is copied
// to (the setting PCP_LABEL_PRINTER, a device or a file; /dev/lp0 when unset).
struct Destino {
    QString arquivo = QStringLiteral("produto.txt");
    QString impressora;
};

Destino DestinoPadrao();

// Prints the label of one product. A layout error shows its message and aborts.
void ImprimeEtiqueta(db::Database &db, const QVariant &codigoEmpresa, const QString &codigoProduto,
                     const Destino &destino = DestinoPadrao());
// The labels of several products in turn, the layout read once; the walk stops at the first error.
void ImprimeEtiquetas(db::Database &db, const QVariant &codigoEmpresa, const QStringList &produtos,
                      const Destino &destino = DestinoPadrao());

} // namespace etiqueta_identificacao
