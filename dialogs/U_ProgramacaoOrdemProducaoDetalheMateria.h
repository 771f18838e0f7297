#pragma once

#include "framework/C_DetailGrid5.h"

#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TNumEdit;
namespace grid {
class Grid;
}
namespace db {
class DataSource;
class Params;
class DBEdit;
class DBDateEdit;
class DBMemo;
class DBCheckBox;
} // namespace db

// One raw-material line of the order editor.
class TF_ProgramacaoOrdemProducaoDetalheMateria : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoDetalheMateria(QWidget *parent = nullptr);

    // Leftover mode: set by the editor before it opens the window.
    bool vSobra = false;
    // The order already has production entries (known at opening).
    bool vProssuiProducao = false;

    QWidget *pnlContainer, *pnlLoteAbate, *pnlRecepcaoProduto, *pnlProcesso;
    QGroupBox *gbExcecao;
    db::DBEdit *CODIGO_PRODUTO, *QUANTIDADE, *CODIGO_UNIDADE_MEDIDA, *NUMERO_LOTE_PRODUCAO, *ID_PROCEDENCIA,
        *NUMERO_LOTE, *ID_LINHA_PRODUCAO_ABATE, *ID_RECEPCAO_PRODUTO, *PLACA, *SIF, *NUMERO_CERTIFICADO,
        *ID_RECEPCAO_ITEM_RASTREADO, *ID_PROCESSO;
    db::DBDateEdit *DATA_ABATE;
    db::DBMemo *OBSERVACAO;
    db::DBCheckBox *SOBRA, *IGNORA_PESAGEM_CONFERENCIA, *IGNORA_LEITURA_ETIQUETA;
    QLabel *lblProduto, *DESCRICAO_PRODUTO, *DESCRICAO_LOTE, *DESCRICAO_PROCEDENCIA, *lblValorizacaoCusto,
        *NOME_FORNECEDOR, *DESCRICAO_PROCESSO;
    // The receipt's cattle farmer, the captions that follow the receipt and the tracked product.
    QLabel *lblPecuarista, *lblSIF, *lblNumeroCertificado;
    QGroupBox *gbProdutoRastreado;
    QLabel *CODIGO_PRODUTO_RASTREADO, *DESCRICAO_PRODUTO_RASTREADO, *LOTE_RASTREADO, *DATA_PRODUCAO_RASTREADO,
        *DATA_VALIDADE_RASTREADO;

    // Allowed slaughter destinations of the line (tab "Procedências Permitidas").
    QTabWidget *pgExcecao;
    QWidget *tsProcedenciasPermitidas;
    std::unique_ptr<db::DataSet> Q_Procedencias;
    grid::Grid *grdProcedencias;
    QToolButton *b_selecionarTodos, *b_desmarcarTodos, *b_inverterSelecao;

    void exibeProcedenciasPermitidas();
    // Links a destination to the line, storing the line first so that it has its key.
    void incluiProcedenciaPermitida(const QVariant &idDestinoAbate);
    void excluiProcedenciaPermitida(const QVariant &idLigacao);
    // Every destination shown ticked (1) or unticked (0); -1 flips each one.
    void marcaProcedencias(int alvo);

    // The provenance's costing method as the planner reads it ("NF" is "NOTA FISCAL DE COMPRA").
    static QString DescricaoValorizacao(const QVariant &metodo);

    // Slaughter lots and weighing terminals of the line (page control "pgLoteAbate"), written at
    // once, outside the line's own save.
    QTabWidget *pgLoteAbate;
    QWidget *tsLoteAbate, *tsMaquinaTerminal;
    TNumEdit *edtLinhaProducaoAbate;
    QLabel *lblLinhaProducaoAbate;
    QToolButton *btnLinhaProducaoAbate, *b_incluiMateriaPrima, *b_excluiMateriaPrima, *b_incluiTerminal,
        *b_excluiTerminal;
    std::unique_ptr<db::DataSet> Q_LoteAbate, Q_Terminal;
    grid::Grid *grdLoteAbate, *grdTerminal;

    void incluiLotesAbate();
    void excluiLoteAbate();
    void incluiTerminais();
    void excluiTerminal();
    // False when labels produced by the order already carry the slaughter lot.
    static bool podeExcluirLoteAbate(const QVariant &idTabelaPcp, const QVariant &idLoteAbate);
    void edtLinhaProducaoAbateExit();

    // Receipt and tracked receipt item: their leave handlers and which fields they unlock.
    void habilitaRecepcao(bool certificadoTravado);
    void edtRecepcaoProdutoExit();
    void edtRastreamentoExit();

    // Every edit, box, button and grid inside `container` takes `habilita`; the quantity stays open.
    void habilitaControles(QWidget *container, bool habilita);
    void aplicaProcedencia();
    void limpaDataAbateSemLote();
    void edtProdutoExit();
    // The products the line may take; one typed code (:codigo) unless for the lookup.
    static QString SqlProdutos(bool pesquisa);
    void edtLoteProducaoExit();
    void edtProcessoExit();

private:
    void FormShow();
    void AbreProcedencias();
    void AbreLigacoes();
    void MostraLotesETerminais(bool lotesNaEtiqueta, bool controlaTerminal);
    void ExcluiLigacao(const QString &sql, const QVariant &id);
    // Links the chosen ids to the (already stored) line; `insere` takes :linha_mp and :ids.
    void LigaEscolhidos(const QString &insere, const QStringList &ids,
                        const std::function<void(db::Params &)> &mais);
    // Stores the line, then the link written by `escreve`.
    void GravaLigacoes(const std::function<void()> &escreve);
    // The line's own save, so that a new line has its key before it is linked.
    void GravaLinhaAntesDaLigacao();
    void MostraRastreado();
    void PreparaPesquisas();
    // The field's lookup button ("btn" + its name), beside it, shown and enabled as it is.
    void BotaoPesquisa(db::DBEdit *campo, std::function<void()> abre);
    // Company and order settings read at opening.
    bool m_relacionaRecepcao = false, m_certificadoRecepcao = false, m_obrigaRecepcao = false;
    QVariant Valor(const char *campo) const;
    void Define(const char *campo, const QVariant &valor);
    db::DataSource *m_fonte;
};
