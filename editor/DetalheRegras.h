#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The order editor's rules, on plain values: which tabs exist and in which order, what the
// situation of the order allows, the captions. The window only applies what they decide.
namespace detalhe {

enum class Aba {
    MixCorte,
    EscalaAbate,
    MateriaPrima,
    Sobras,
    Itens,
    Beneficiamento,
    Insumos,
    InsumosConjunta,
    Fechamento
};

// What decides the tabs: the order row, its line and the host's stock-control version.
struct EntradaAbas {
    QString origem;       // ORIGEM of the order
    QString operacao;     // OPERACAO of the order
    QString tipoProcesso; // TIPO_PROCESSO of the line
    int pesagem = 0;      // PESAGEM of the line
    int versaoEstoque = 0;
    QString formaEntrada; // the line's default entry form
    int controlarInsumo = 0, producaoConjunta = 0, utilizaMixCorte = 0;
};

struct LayoutAbas {
    QList<Aba> ordem; // the visible tabs, in their order
    Aba ativa = Aba::Itens;
    bool areaVisivel = true;           // false: the whole tab area is hidden (hanging room)
    bool materiaManualVisivel = false; // the hand-entered weighings group
    bool escalaAberta = false;         // the slaughter scale list is open
    bool bloqueiaItensMateria = false; // cut mixes: items and raw material get no add or delete
    QString legendaMateria = QStringLiteral("&Matéria-Prima");
    QString legendaItens = QStringLiteral("I&tens a Produzir");
    bool contem(Aba a) const { return ordem.contains(a); }
};

// HabilitaTabMateriaPrima, HabilitaTabEscala, HabilitaTabInsumos, the hanging-room and external
// processing rules of the show and OrdenaAbasPorOrigem, in that order. `temData`: the order has a
// programming date (the scale list needs one).
LayoutAbas DecideAbas(const EntradaAbas &e, bool temData = true);

bool MateriaPrimaVisivel(const EntradaAbas &e);
bool EscalaVisivel(const EntradaAbas &e);

// Leaving the programming date decides again only the raw-material and slaughter-scale tabs (which
// of them by the stock-control version and the line type); the other tabs and the planner's tab
// stay, unless the planner's tab is gone. `atual`: the layout in force; `aberta`: the planner's tab.
LayoutAbas DecideAbasNaData(const LayoutAbas &atual, Aba aberta, const EntradaAbas &e, bool temData);

// The header's tall layout (priority row shown, the family row below it); the hanging room's
// header is short.
bool CabecalhoAlto(const QString &tipoProcesso);

// The order's state as the enabling rules read it.
struct EstadoOrdem {
    QString situacao;      // SITUACAO
    int liberado = 0;      // LIBERADO
    bool emEdicao = false; // the row is in edit (not insert) state
};

// VerificaSituacao: whether the header and the lists' actions may be used.
struct Habilitacao {
    bool edicao = false;           // header panel, lists' actions, shifts
    bool pausaFechamento = true;   // false: pause and closing buttons disabled as well
    bool fechamentoManual = false; // the manual-closing grid is editable
};
Habilitacao VerificaSituacao(const EstadoOrdem &o);

// HabilitaBotoes: the pause and closing buttons.
struct Botoes {
    bool pausa = false, encerramento = false;
};
Botoes HabilitaBotoes(const EstadoOrdem &o);

// Step 8 of the show: captions of the pause and the closing buttons.
struct Legendas {
    QString pausa, encerramento;
};
Legendas LegendasPorSituacao(const QString &situacao, const QString &encerramentoAtual);

// Step 19: the release button's caption and hint.
struct LegendaLiberacao {
    QString texto, dica;
};
LegendaLiberacao LegendaLiberar(double liberado);

// Step 17: box and text colours of the situation text.
struct CoresSituacao {
    QColor fundo, texto;
};
CoresSituacao CorSituacao(const QString &situacaoTexto);

// ExibeOperacao: the operation choices the line's settings enable, as (text, value).
QList<std::pair<QString, QString>> OperacoesPermitidas(int producao, int reprocesso, int reclassificacao);

// The operation rules: the situation the row gets (the same one when it must not change).
// E1: opening never changes it; the operation sets it only on insert or when the planner changes
// the operation, and a cancelled order is never revived.
struct EntradaOperacao {
    QString operacao, situacao;
    bool temEncerramento = false, temFechamento = false;
    bool inserindo = false;
    bool operacaoAlterada = false; // the planner chose another operation
    int wfProducao = 0;            // UTILIZA_WF_PRODUCAO
};
QString SituacaoPorOperacao(const EntradaOperacao &e);

// VerificaReprocesso: the justification and the item/raw-material buttons of a reprocessing order.
struct Reprocesso {
    bool justificativaVisivel = false;
    bool bloqueia = false;        // justification and the items/raw-material actions disabled
    bool bloqueiaMateria = false; // raw-material add, change and delete disabled ('C')
};
Reprocesso VerificaReprocesso(const QString &operacao, const QString &situacao, int wfProducao);

// The one fixed list of shift columns.
QString ColunaTurno(int turno);

// Family lookup/leave: whether the family must belong to the line's process type.
bool FamiliaPorTipo(const QString &tipoProcesso);
// The origin an order takes from its line's process type.
QString OrigemDaLinha(const QString &tipoProcesso);

} // namespace detalhe
