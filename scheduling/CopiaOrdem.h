#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// Copying orders to another date and line: the checks of the copy dialog's OK, in their order,
// and the copy itself. No widget here: the dialog hands over what its fields hold.
namespace copia_ordem {

// What the dialog's fields hold; a null date is an empty field.
struct Pedido {
    bool lote = false; // the sources are the marked orders (clause list 11)
    double origem = 0; // the source order in single mode
    QDate producao, abate, programacao, etiqueta;
    double linha = 0;
    bool materiaPrima = true;
    int quantidade = 1; // copies of each source
    // The line takes the scheduled date as production date.
    bool producaoIgualProgramacao = false;
};

// What the scheduling window knows of the company of its chosen line.
struct Regras {
    bool estoqueOnLine = false;
    int diasLimiteProdRetroativa = 0;
    bool usaOrdemGenerica = false;
};

// The field a refusal leaves the focus on.
enum class Foco { Nenhum, Origem, MateriaPrima };

// A line the user may plan (active, of a permitted company, assigned to the database user).
struct Linha {
    bool existe = false;
    QString descricao;
    QVariant producaoIgualProgramacao; // the line's DATA_PRODUCAO_IGUAL_PROGRAM, null when unset
};
Linha LinhaPermitida(double idLinha);

// The source order's description; `existe` false when there is no order with that number.
QString DescricaoOrdem(double id, bool *existe = nullptr);

// The batch's sources become the session's clause list 11, in one statement.
void PreencheLista(const QList<double> &ids);
// The numbers of clause list 11 joined by ",", lowest first.
QString NumerosLista();

// Checks 2 to 12 of OK with their messages and questions. `descricao` is what the dialog shows
// for the sources (step 1). The production date follows the scheduled one where the line says
// so. False when a check stopped the copy; `foco` then names the field to focus.
bool Valida(Pedido &p, const Regras &r, const QString &descricao, Foco *foco);

// The copy, in one transaction: every copy exists afterwards or none does. `progresso` is told
// after each source (done, total); returning false stops and rolls everything back. Returns the
// number of orders made.
int Copia(const Pedido &p, const std::function<bool(int, int)> &progresso = {});

// The lookups of the dialog. `empresa` is the company of the window's chosen line; with
// `centralizado` every permitted company's lines are offered.
QString SqlPesquisaOrdem();
QString SqlPesquisaLinha(double empresa, bool centralizado);

} // namespace copia_ordem
