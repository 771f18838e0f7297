// The items list of the plant's large order (500 items) reopened in the editor, beside one plain
// statement fetching the same rows with the same values (and, for scale, the stored columns alone); and one
// item stored through the item dialog's save (the whole rule chain, the write and the inputs regeneration),
// with the statements it sends.
#include "bench/BenchModule.h"
#include "dialogs/U_ProgramacaoOrdemProducaoDetalheItem.h"
#include "editor/AbaItens.h"
#include "editor/ItensSql.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "scheduling/U_ProgramacaoOrdemProducao.h"
#include "session/Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

// Reads every value of a plain statement on the order, as the list reads them.
double fetch(const QString &sql, double id, int *rows) {
    QElapsedTimer t;
    t.start();
    db::Query q(DataBase());
    q.setSql(sql);
    q.params().setFloat(QStringLiteral("ID"), id);
    q.open();
    std::vector<QVariant> sink;
    *rows = bench::readAll(q, sink);
    return bench::ms(t);
}

// The same rows as the list shows them, written as one plain statement: the item's stored
// columns, a left join per description, a grouped subquery per total, the allocation once per
// customer order and product.
QString mesmasLinhas() {
    return QStringLiteral(
        "select i.*, coalesce(i.id_ordem_venda, t.id_ordem_venda) as ov_item,\n"
        "       p.codigo_produto, p.descricao, p.rendimento_padrao, pl.numero_lote, pl.descricao,\n"
        "       id.descricao, le.descricao, ea.busca, cm.codigo_camara, cm.descricao,\n"
        "       lp.sequencia, lp.sequencia || ' - ' || pr.descricao, i.tipo_unidade_medida,\n"
        "       date_trunc('day', coalesce(i.data_producao, i.data_etiqueta)),\n"
        "       a.alocado, a.alocar, a.alocar - a.alocado, pd.caixas, pd.peso, pd.caixas, ei.n,\n"
        "       p.embalagem_individual * p.quantidade_embalagem + p.embalagem_coletiva, em.peso,\n"
        "       p.tara_gancheira + p.tara_carretilha + p.tara_vara, p.calcula_validade_sobre,\n"
        "       p.permite_producao_encomenda, da.exige_controle_contra_marca, cl.razao_social,\n"
        "       ov.descricao\n"
        "  from tavro_pcp.item_tabela_pcp i\n"
        "  join tavro_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp\n"
        "  left join tavro_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
        "  left join tavro_pcp.parametro_lote pl on pl.id_parametro_lote = i.id_parametro_lote\n"
        "  left join tavro_pcp.idioma id on id.id_idioma = i.id_idioma\n"
        "  left join tavro_ven.layout_exp le on le.id_layout_exp = i.id_layout_exp\n"
        "  left join tavro_mat.endereco_almoxarifado ea\n"
        "         on ea.id_endereco_almoxarifado = i.id_endereco_almoxarifado\n"
        "  left join tavro_mat.camara cm on cm.id_camara = ea.id_camara\n"
        "  left join tavro_pcp.processo pr on pr.id_processo = i.id_processo\n"
        "  left join tavro_pcp.linha_producao_processo lp\n"
        "         on lp.id_linha_producao = t.id_linha_producao and lp.id_processo = i.id_processo\n"
        "  left join tavro_ven.embalagem em on em.id_embalagem = p.id_embalagem\n"
        "  left join tavro_ven.ordem_venda ov\n"
        "         on ov.id_ordem_venda = coalesce(i.id_ordem_venda, t.id_ordem_venda)\n"
        "  left join tavro_pec.destino_abate da on da.id_destino_abate = ov.id_destino_abate\n"
        "  left join tavro_ven.pedido pe on pe.sequencial_pedido = i.sequencial_pedido\n"
        "  left join tavro_fin.cliente cl on cl.codigo_cliente = pe.codigo_cliente\n"
        "  left join (select id_item_tabela_pcp, count(*) as caixas, sum(peso) as peso\n"
        "               from tavro_pcp.lote_entrada where id_tabela_pcp = :ID and producao = 1\n"
        "              group by id_item_tabela_pcp) pd on pd.id_item_tabela_pcp = i.id_item_tabela_pcp\n"
        "  left join (select id_item_tabela_pcp, count(*) as n\n"
        "               from tavro_pcp.impressao_etiqueta_interna group by id_item_tabela_pcp) ei\n"
        "         on ei.id_item_tabela_pcp = i.id_item_tabela_pcp\n"
        "  left join (select o.id_ordem_venda, o.sequencial_produto,\n"
        "                    pkg_ordem_venda.total_alocado(o.id_ordem_venda, o.sequencial_produto, 0) as "
        "alocado,\n"
        "                    (select sum(oi.quantidade) from tavro_ven.ordem_venda_item oi\n"
        "                      where oi.id_ordem_venda = o.id_ordem_venda\n"
        "                        and oi.sequencial_produto = o.sequencial_produto) as alocar\n"
        "               from (select distinct coalesce(i2.id_ordem_venda, t2.id_ordem_venda) as "
        "id_ordem_venda,\n"
        "                            i2.sequencial_produto\n"
        "                       from tavro_pcp.item_tabela_pcp i2\n"
        "                       join tavro_pcp.tabela_pcp t2 on t2.id_tabela_pcp = i2.id_tabela_pcp\n"
        "                      where i2.id_tabela_pcp = :ID\n"
        "                        and coalesce(i2.id_ordem_venda, t2.id_ordem_venda) is not null) o) a\n"
        "         on a.id_ordem_venda = ov.id_ordem_venda and a.sequencial_produto = i.sequencial_produto\n"
        " where i.id_tabela_pcp = :ID\n"
        " order by lp.sequencia, i.id_item_tabela_pcp");
}

// Only the stored columns of the order's items, for scale.
QString gravadas() {
    return QStringLiteral("select ") + itens_sql::ColunasGravadas().join(QStringLiteral(", ")).toLower() +
           QStringLiteral(" from tavro_pcp.item_tabela_pcp where id_tabela_pcp = :ID");
}

// The plant's large order; on a smaller plant, the open order with the most items.
bool abre(TF_ProgramacaoOrdemProducao &w, double *id) {
    db::Query o(
        DataBase(),
        QStringLiteral(
            "select t.id_tabela_pcp, t.id_linha_producao, cast(t.data_programacao as date)\n"
            "  from tavro_pcp.tabela_pcp t\n"
            " where t.data_programacao is not null and t.data_fechamento is null\n"
            " order by (t.descricao = 'OP GRANDE') desc, (select count(*) from tavro_pcp.item_tabela_pcp i\n"
            "          where i.id_tabela_pcp = t.id_tabela_pcp) desc, t.id_tabela_pcp limit 1"));
    o.open();
    if (o.eof()) {
        std::fprintf(stderr, "no order to open\n");
        return false;
    }
    *id = o.value(0).toDouble();
    w.EscolheLinha(o.value(1).toDouble());
    w.cxDatePeriodo->setDate(o.value(2).toDate());
    w.Localiza();
    if (!w.LocalizaOrdem(*id, 0)) {
        std::fprintf(stderr, "the order is not listed\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase session;
    if (!bench::openModule(&session, msg::Button::No))
        return 1;
    for (const char *s :
         {"insert into tavro_pcp.usuario_linha_producao select id_linha_producao, session_user "
          "from tavro_pcp.linha_producao on conflict do nothing",
          "insert into tavro.usuario_empresa (codigo_empresa) select codigo_empresa "
          "from tavro_fis.empresa on conflict do nothing"})
        db::Query(DataBase(), QString::fromLatin1(s)).execSql();

    TF_ProgramacaoOrdemProducao w;
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    double id = 0;
    if (!abre(w, &id))
        return 1;
    std::vector<double> lista, nua, soGravadas, grava;
    int linhas = 0, rows = 0, rowsGravadas = 0, statements = 0;
    QTimer::singleShot(0, &w, [&] {
        TF_ProgramacaoOrdemProducaoDetalhe *ed = w.F_Detalhe;
        db::DataSet &itens = *ed->Q_ItemTabelaPCP;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            itens.close();
            itens.open();
            // every value read, as the plain fetch reads them
            std::vector<QVariant> sink;
            bench::readAll(itens, sink);
            lista.push_back(bench::ms(t));
            linhas = itens.recordCount();
            nua.push_back(fetch(mesmasLinhas(), id, &rows));
            soGravadas.push_back(fetch(gravadas(), id, &rowsGravadas));
        }
        // one item stored as the dialog's "&Grava" stores it, its quantity changed each time
        TF_ProgramacaoOrdemProducaoDetalheItem &dlg = *ed->F_DetalheItem;
        dlg.MainTable = &itens;
        dlg.show();
        // an item whose product the order's line may store (not one moved by lot, which asks for
        // a pallet label that a line controlling slaughter lots refuses)
        db::Query q(
            DataBase(),
            QStringLiteral("select min(i.id_item_tabela_pcp) from tavro_pcp.item_tabela_pcp i\n"
                           "  join tavro_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
                           " where i.id_tabela_pcp = :ID and coalesce(p.forma_movimentacao, 'U') <> 'L'"));
        q.params().setFloat(QStringLiteral("ID"), id);
        q.open();
        const QVariant alvo = q.value(0);
        for (int i = 0; i < 7; ++i) {
            const bool editado = guard::run([&] {
                itens.locate(QStringLiteral("ID_ITEM_TABELA_PCP"), alvo);
                if (!itens.editing())
                    itens.edit();
                itens.fieldByName(QStringLiteral("QUANTIDADE_PRODUZIR")).setValue(100 + i);
            });
            QElapsedTimer t;
            t.start();
            if (!editado || !guard::run([&] { dlg.Grava(); })) {
                std::fprintf(stderr, "the store was refused\n");
                itens.cancel();
                break;
            }
            grava.push_back(bench::ms(t));
            statements = ed->AbaItensProduzir->statementsUltimaGravacao();
        }
        dlg.hide();
        ed->reject();
    });
    // the editor on the listed row, as "&Altera" opens it (the week planner of a line with
    // hundreds of orders a day need not show this one)
    w.F_Detalhe->AlteraRegistro(*w.MainTable);
    if (lista.empty()) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    if (linhas != rows)
        std::fprintf(stderr, "row counts differ: %d vs %d\n", linhas, rows);
    std::printf("items list of an order of %d items reopened: %.1f ms, one plain statement for the same rows "
                "%.1f ms (%d rows), ratio %.2f; the stored columns alone %.1f ms\n",
                linhas, bench::median(lista), bench::median(nua), rows,
                bench::median(lista) / bench::median(nua), bench::median(soGravadas));
    if (grava.empty())
        return 1;
    std::printf(
        "one item stored (rules, write, inputs regenerated) on that order: median %.1f ms, %d statements\n",
        bench::median(grava), statements);
    return 0;
}
