#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// A mother order groups orders of one line, family, company and scheduled date. Its members
// and the combined lists of their items, raw material, inputs and the day's slaughter schedule.
namespace ordem_mae {

// The member orders; parameter ID_TABELA_PCP_MAE.
QStringList SqlOpRelacionadas();
// Moves a member out of (or into) a mother: :ID_TABELA_PCP_MAE for the order :OLD_ID_TABELA_PCP.
QStringList SqlAlteraMembro();
// Items of all members grouped by product; parameters mae, tipo_ordem ("G": nothing produced yet).
QStringList SqlItens();
// Raw-material lines of all members grouped; parameters mae, sobra (1 leftovers, 0 the others).
QStringList SqlMateriaPrima();
// Inputs of all members grouped by process, product and material; parameter mae.
QStringList SqlInsumos();
// The slaughter lots of a day and company whose species the family takes, with their expected
// start; parameters data, empresa, familia.
QStringList SqlEscalaAbate();
// Orders that may join the mother: same date, family, company and line, and no mother yet;
// parameters data, familia, empresa, linha.
QString SqlCandidatas();

// The family of a code, when the line's process type allows it ("D" and "M" lines take only
// families of their own type). False when there is none.
bool BuscaFamilia(const QVariant &codigo, const QString &tipoProcessoLinha, QVariant *id, QString *descricao);
// Families offered by the lookup.
QString SqlPesquisaFamilia(const QString &tipoProcessoLinha);

// The order joins the mother; committed at once.
void AdicionaMembro(const QVariant &idOrdem, const QVariant &idMae);
// Members of the mother.
int Membros(const QVariant &idMae);

} // namespace ordem_mae
