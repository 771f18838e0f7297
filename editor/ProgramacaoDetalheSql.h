#pragma once

#include <QString>
#include <QStringList>

// The statements of the order editor.
namespace detalhe_sql {

// The slaughter lots of a date, company and family, with the footer sum and the expected start.
QStringList EscalaAbate();
QStringList ConfiguracaoLinha();
QStringList ParametrosEmpresa();
QStringList StatusOrdem();
// The family of a code; :TIPO_PROCESSO null for any process type.
QStringList Familia();
// The line as the current user may use it (a row even when inactive).
QStringList LinhaDoUsuario();
// One row when a customer order's destination limits an item (:ID_ORDEM_VENDA 0: every item).
QStringList DestinoOrdemVenda();
// The shift flags (:T1..:T4, null to keep) of the order's items and raw material.
QStringList TurnoItens();
QStringList TurnoMateriaPrima();
// The select expression of one shift flag of a list (:Tn, -1 for the stored one).
QString Turno(int n, const char *tabela);

// Lookups.
QString PesquisaFamilia(const QString &tipoProcesso);
QString PesquisaLinha(bool centralizado);
QString PesquisaRecepcao(double codigoEmpresa);
QString PesquisaEntidade();

} // namespace detalhe_sql
