// The raw-material and inputs lists of the plant's large order (2,000 raw-material lines, 5,000
// inputs) reloaded as the editor reloads them, beside one plain statement fetching the same rows
// with the same values (and, for scale, the stored columns alone); then the regeneration of the order's
// inputs, rolled back after each run, beside the bare server call, with the statements it sends.
#include "bench/BenchModule.h"
#include "editor/AbaInsumos.h"
#include "editor/MateriaPrimaSql.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "session/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Times one statement from its start to its last row read, binding only "id" to match the :id in
// the statements given. The scratch vector lives in its own block, so freeing the read values
// falls inside the timing.
double plain(const QString &sql, double id, int *rows) {
    QElapsedTimer t;
    t.start();
    db::Query q(DataBase(), sql);
    q.params().setFloat(QStringLiteral("id"), id);
    q.open();
    {
        std::vector<QVariant> sink;
        *rows = bench::readAll(q, sink);
    }
    return bench::ms(t);
}

// Closing and then opening makes the dataset run its statement again instead of keeping its rows.
// Every value is read, and recordCount supplies the row count.
double reabre(db::DataSet &ds, int *rows) {
    QElapsedTimer t;
    t.start();
    ds.close();
    ds.open();
    std::vector<QVariant> sink;
    bench::readAll(ds, sink);
    *rows = ds.recordCount();
    return bench::ms(t);
}

// Nine rounds each reload the dataset, run the plain statement and run the stored-columns
// statement in turn, so the three series share conditions. The medians and the dataset-to-plain
// ratio are printed.
void compara(const char *oque, db::DataSet &ds, const QString &bare, const QString &gravadas, double id) {
    std::vector<double> nosso, nu, soGravadas;
    int linhas = 0, linhasNu = 0, linhasGravadas = 0;
    for (int i = 0; i < 9; ++i) {
        nosso.push_back(reabre(ds, &linhas));
        nu.push_back(plain(bare, id, &linhasNu));
        soGravadas.push_back(plain(gravadas, id, &linhasGravadas));
    }
    std::printf(
        "%s list reload (%d rows): %.1f ms, one plain statement for the same rows %.1f ms, ratio %.2f; "
        "the stored columns alone %.1f ms\n",
        oque, linhas, bench::median(nosso), bench::median(nu), bench::median(nosso) / bench::median(nu),
        bench::median(soGravadas));
    // Only the dataset and plain counts are compared, and a mismatch is only reported.
    if (linhas != linhasNu)
        std::fprintf(stderr, "%s: row counts differ: %d vs %d\n", oque, linhas, linhasNu);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase session;
    // If the module does not open, the run ends with code 1.
    if (!bench::openModule(&session, msg::Button::Yes))
        return 1;
    // Only the first row's id is used; eof ends the run with code 1.
    db::Query grande(DataBase(),
                     QStringLiteral("select id_tabela_pcp from tavro_pcp.tabela_pcp where descricao = "
                                    "'OP GRANDE'"));
    grande.open();
    if (grande.eof()) {
        std::fprintf(stderr, "no large order: build the plant with scale 10 or more\n");
        return 1;
    }
    const double id = grande.value(0).toDouble();

    // The raw-material dataset is bound to the order, with SOBRA at 0 and T1 to T4 at -1.
    db::DataSet materia(DataBase());
    materia.sql() = materia_sql::Lista();
    materia.params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    materia.params().setFloat(QStringLiteral("SOBRA"), 0);
    for (int n = 1; n <= 4; ++n)
        materia.params().setFloat(QStringLiteral("T%1").arg(n), -1);
    // every description the list shows, a plain left join each
    compara(
        "raw-material", materia,
        QStringLiteral(
            "select o.*, p.codigo_produto, p.descricao, um.descricao, pr.descricao, pr.metodo_custo_mp,\n"
            "       lpp.sequencia || ' - ' || ps.descricao, lpp.sequencia, pl.numero_lote, pl.descricao,\n"
            "       la.numero_lote, lab.descricao, dono.codigo_entidade, dono.nome, da.sigla, forn.nome,\n"
            "       prr.codigo_produto, prr.descricao, ri.sif, coalesce(ri.documento, "
            "rr.certificado_sanitario),\n"
            "       ri.data_producao, ri.data_validade, ri.lote, sum(o.quantidade) over ()\n"
            "  from tavro_pcp.ordem_producao o\n"
            "  join tavro_pcp.tabela_pcp t on t.id_tabela_pcp = o.id_tabela_pcp\n"
            "  left join tavro_ven.produto p on p.sequencial_produto = o.sequencial_produto\n"
            "  left join tavro_mat.unidade_medida um on um.codigo_unidade_medida = o.codigo_unidade_medida\n"
            "  left join tavro_pcp.procedencia pr on pr.id_procedencia = o.id_procedencia\n"
            "  left join tavro_pcp.processo ps on ps.id_processo = o.id_processo\n"
            "  left join tavro_pcp.linha_producao_processo lpp\n"
            "         on lpp.id_linha_producao = t.id_linha_producao and lpp.id_processo = o.id_processo\n"
            "  left join tavro_pcp.parametro_lote pl on pl.id_parametro_lote = o.id_parametro_lote\n"
            "  left join tavro_pec.lote_abate la on la.id_lote_abate = o.id_lote_abate\n"
            "  left join tavro_pec.ordem_compra_gado oc on oc.id_ordem_compra_gado = "
            "la.id_ordem_compra_gado\n"
            "  left join tavro_ven.entidade dono on dono.id_entidade = oc.id_entidade_proprietario\n"
            "  left join tavro_pec.destino_abate da on da.id_destino_abate = la.id_destino_abate\n"
            "  left join tavro_pcp.linha_producao lab on lab.id_linha_producao = o.id_linha_producao_abate\n"
            "  left join tavro_ven.recepcao_produto rp on rp.id_recepcao_produto = o.id_recepcao_produto\n"
            "  left join tavro_ven.entidade forn on forn.id_entidade = rp.id_entidade\n"
            "  left join tavro_pcp.recepcao_item_rastreado ri\n"
            "         on ri.id_recepcao_item_rastreado = o.id_recepcao_item_rastreado\n"
            "  left join tavro_ven.recepcao_produto rr on rr.id_recepcao_produto = ri.id_recepcao_produto\n"
            "  left join tavro_ven.produto prr on prr.sequencial_produto = ri.sequencial_produto\n"
            " where o.id_tabela_pcp = :id and coalesce(o.sobra, 0) = 0\n"
            " order by lpp.sequencia, o.id_ordem_producao"),
        QStringLiteral(
            "select * from tavro_pcp.ordem_producao where id_tabela_pcp = :id and coalesce(sobra, 0) = 0"),
        id);

    // The plain statement for the inputs dataset lists the open inputs one row each. Each takes
    // its process from the input itself or else from the order's lowest-id item of the same
    // product. The closed inputs are grouped by columns 2 to 19 and 30, with id 0 and their
    // consumptions summed. Rows sort by column 22, the real consumption, descending with nulls
    // last, then by column 1.
    db::DataSet insumos(DataBase());
    insumos.sql() = materia_sql::Insumos();
    // The inputs dataset is bound to the order, with ID_TABELA_PCP_ENCERRAMENTO at 0.
    insumos.params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    insumos.params().setFloat(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO"), 0);
    // the open inputs one by one with their material, product and process; the closed ones summed
    compara(
        "inputs", insumos,
        QStringLiteral(
            "select n.id_item_tabela_pcp_insumo, n.id_tabela_pcp, p.codigo_produto || ' - ' || p.descricao,\n"
            "       p.codigo_produto, p.descricao, n.sequencial_produto, n.codigo_material || ' - ' || "
            "m.nome,\n"
            "       m.nome, n.codigo_material, n.codigo_unidade_medida, n.descartar, n.requisicao, "
            "n.origem,\n"
            "       n.especie, n.codigo_almoxarifado, n.codigo_objeto_custo, "
            "n.codigo_almoxarifado_anterior,\n"
            "       n.codigo_objeto_custo_anterior, n.permite_alteracao, n.consumo_previsto,\n"
            "       n.consumo_teorico, n.consumo_real, n.codigo_conta_contabil, n.usuario, n.data_criacao,\n"
            "       n.insumo_rastreado, coalesce(n.id_processo, i.id_processo),\n"
            "       lpp.sequencia || ' - ' || ps.descricao, ps.descricao, t.id_linha_producao, 0\n"
            "  from tavro_pcp.item_tabela_pcp_insumo n\n"
            "  join tavro_pcp.tabela_pcp t on t.id_tabela_pcp = n.id_tabela_pcp\n"
            "  join tavro_mat.material m on m.codigo_material = n.codigo_material\n"
            "  left join tavro_ven.produto p on p.sequencial_produto = n.sequencial_produto\n"
            "  left join (select distinct on (sequencial_produto) sequencial_produto, id_processo\n"
            "               from tavro_pcp.item_tabela_pcp where id_tabela_pcp = :id\n"
            "              order by sequencial_produto, id_item_tabela_pcp) i\n"
            "         on i.sequencial_produto = n.sequencial_produto\n"
            "  left join tavro_pcp.processo ps on ps.id_processo = coalesce(n.id_processo, i.id_processo)\n"
            "  left join tavro_pcp.linha_producao_processo lpp\n"
            "         on lpp.id_linha_producao = t.id_linha_producao and lpp.id_processo = ps.id_processo\n"
            " where n.id_tabela_pcp = :id and n.id_tabela_pcp_encerramento is null\n"
            "union all\n"
            "select 0, n.id_tabela_pcp, p.codigo_produto || ' - ' || p.descricao, p.codigo_produto,\n"
            "       p.descricao, n.sequencial_produto, n.codigo_material || ' - ' || m.nome, m.nome,\n"
            "       n.codigo_material, n.codigo_unidade_medida, n.descartar, n.requisicao, n.origem,\n"
            "       n.especie, n.codigo_almoxarifado, n.codigo_objeto_custo, "
            "n.codigo_almoxarifado_anterior,\n"
            "       n.codigo_objeto_custo_anterior, n.permite_alteracao, sum(n.consumo_previsto),\n"
            "       sum(n.consumo_teorico), sum(n.consumo_real), max(n.codigo_conta_contabil),\n"
            "       max(n.usuario), max(n.data_criacao), max(n.insumo_rastreado), max(n.id_processo),\n"
            "       null, null, t.id_linha_producao, 0\n"
            "  from tavro_pcp.item_tabela_pcp_insumo n\n"
            "  join tavro_pcp.tabela_pcp t on t.id_tabela_pcp = n.id_tabela_pcp\n"
            "  join tavro_mat.material m on m.codigo_material = n.codigo_material\n"
            "  left join tavro_ven.produto p on p.sequencial_produto = n.sequencial_produto\n"
            " where n.id_tabela_pcp = :id and n.id_tabela_pcp_encerramento is not null\n"
            " group by 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30\n"
            " order by 22 desc nulls last, 1"),
        QStringLiteral("select * from tavro_pcp.item_tabela_pcp_insumo where id_tabela_pcp = :id"), id);

    // The regeneration as the editor runs it, on the order's row; each run is taken back.
    TF_ProgramacaoOrdemProducaoDetalhe editor;
    // A one-row dataset holds the order with its line's company as codigo_empresa_linha. It is
    // given to the editor as MainTable for the regeneration to read.
    db::DataSet ordem(DataBase());
    ordem.setSql(
        QStringLiteral("select t.*, l.codigo_empresa as codigo_empresa_linha from tavro_pcp.tabela_pcp t"
                       " join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao"
                       " where t.id_tabela_pcp = :id"));
    ordem.params().setFloat(QStringLiteral("id"), id);
    ordem.open();
    editor.MainTable = &ordem;
    // The editor's inputs dataset is bound to the same order.
    editor.Q_Insumos->params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    std::vector<double> nosso, nu;
    // Seven rounds. Each regeneration runs in a transaction that is rolled back, so every run
    // starts from the same stored inputs. The timer starts after startTransaction and is read
    // before rollback, so neither is timed.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        DataBase().startTransaction();
        t.start();
        editor.abaInsumos->atualizaInsumos(0);
        nosso.push_back(bench::ms(t));
        DataBase().rollback();
        DataBase().startTransaction();
        t.restart();
        // The bare counterpart times the server function and a read of the order's whole inputs
        // table together, and is rolled back the same way.
        db::Query q(DataBase(), QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(:id, 0)"));
        q.params().setFloat(QStringLiteral("id"), id);
        q.open();
        int linhas = 0;
        // The row count is not used, and plain's own timing is dropped; the outer timer covers
        // this read.
        plain(QStringLiteral("select * from tavro_pcp.item_tabela_pcp_insumo where id_tabela_pcp = :id"), id,
              &linhas);
        nu.push_back(bench::ms(t));
        DataBase().rollback();
    }
    // statementsAtualizacao is read once after the loop, so it reports the last run.
    std::printf(
        "atualizaInsumos on the large order: median %.1f ms (%d statements), bare call and fetch %.1f ms, "
        "ratio %.2f\n",
        bench::median(nosso), editor.abaInsumos->statementsAtualizacao, bench::median(nu),
        bench::median(nosso) / bench::median(nu));
    // The variable ordem was declared after the editor and is destroyed before it. Clearing
    // MainTable keeps the editor from holding a pointer to a destroyed dataset while it is torn
    // down.
    editor.MainTable = nullptr;
    return 0;
}
