#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the item dialog shows enabled, visible and locked when it opens, decided from the order,
// the line, the host settings and the item, without widgets.
namespace item_abertura {

struct Entrada {
    // the order being edited
    QString situacaoOrdem, operacaoOrdem;
    bool liberado = false;
    bool ordemTemOrdemVenda = false;
    bool dataProducaoIgualProgramacao = false;
    bool ordemTemItens = false;
    // host settings, line and company
    bool cadastroProdutoSuprimento = false; // ATIVA_CAD_PRODUTO_SUPRIMENTO
    bool workflowProducao = false;          // UTILIZA_WF_PRODUCAO
    bool dataAbateImpressao = false;        // PERMITE_DATA_ABATE_IMPRES_ETQ
    bool permiteDiasValidade = false;
    bool informarLayoutReprocesso = false;
    bool possuiEtapasProducao = false;
    bool editarModificarTara = false;
    bool producaoEncomenda = false; // company's UTILIZA_PRODUCAO_ENCOMENDA
    // the editor's raw material
    bool habilitadoUE = false;
    QString tipoProcesso;
    bool sifMateriaPrima = false;
    int datasAbateDiferentes = 0;
    // the item
    bool inserindo = false, editando = false;
    double quantidadeProduzida = 0, etiquetasInternas = 0;
    QString situacaoItem, tipoUnidade;
    double ordemVendaItem = 0, sequencialPedido = 0;
    bool permiteProducaoEncomenda = false;
    bool exigeContraMarca = false;
    double taraEmbalagem = 0, taraOrdemProducao = 0;
    bool imprimeEtiquetaPallet = false;
    bool imprimeDataAbateReprocesso = false;
    bool geraConsumoOutraOp = false;
    bool enderecarAutomaticoProduto = false;
    bool testeiraDaOrdemVenda = false; // the sale order's item names a front label
};

struct Estado {
    bool travado = false; // vDesabilitaTodosCamposParaEdicao
    // product, lot and what goes with them
    bool novo = true, produto = true, lote = true, dataEtiqueta = true, formatoData = true;
    bool unidade = true;
    bool toleranciaVisivel = false;
    bool diasValidade = false;
    bool painelReprocesso = false;
    bool limpaLayoutReprocesso = false;
    // sale order and labels
    bool botaoOrdemVenda = true, etiquetaInterna = true, limpaDescricaoOv = false;
    bool testeira = true;
    bool dataAbate = true;       // slaughter date and traceability fields
    bool painelAbate = true;     // the slaughter panel as a whole
    bool rastreabilidade = true; // "Imprime Rastreabilidade" and SIF
    bool painelDataAbateReprocesso = false;
    bool dataProducao = true, painelProcesso = false, destino = false, enderecar = true;
    bool limites = true, fatorDesossa = true, imprimeDatas = true, sexo = true;
    bool situacao = true, quantidade = true, quantidadeSomenteLeitura = false, etiquetaPallet = true;
    bool grupoPallet = false;
    bool modificarTaraMarcado = false, modificarTara = true;
    bool contraMarcaEditavel = true, adicionarContraMarca = false;
    bool pedidoVisivel = false;
    bool layoutEtiquetas = true; // the "&Layout Etiquetas" tab's controls
    QString foco;                // column of the field focused on a new item
};

// The unit radio group is free unless a sale order or a make-to-order customer order decides it.
bool UnidadeLivre(double ordemVenda, double sequencialPedido, bool producaoEncomenda,
                  bool permiteProducaoEncomenda);

Estado Abertura(const Entrada &e);

// The label date formats the item may print, in the list's order.
QStringList FormatosData();

// The expiry date shown beside the validity days: from the slaughter date when the product
// counts from it ("A"), else from the label date; none when the base date or the days are missing.
std::optional<QDate> DataValidade(const QString &calculaSobre, const QVariant &dataAbate,
                                  const QVariant &dataEtiqueta, const QVariant &dias);

// A label setting under the product register: the product's own value is locked; any other value
// stays free, unless the item is locked, when it is left alone.
enum class Padrao { Trava, Libera, Nada };
Padrao PadraoEtiqueta(double valorItem, double valorProduto, bool travado);

// The pallet quantity "Gerar etiqueta Pallet" fills in: a full pallet's kilos or its boxes.
// Nothing while the pallet group is off, the item is not being edited or the box is not ticked,
// nor over a quantity already there unless forced (the pallet unit was changed).
struct Pallet {
    bool grupoHabilitado = false, editando = false, geraEtiqueta = false, forca = false;
    double atual = 0;
    bool emQuilos = false; // "Quilos Produzidos"
    double pesoBruto = 0, caixasPallet = 0;
};
std::optional<double> QuantidadePallet(const Pallet &p);

} // namespace item_abertura
