// Closing 200 marked orders from the scheduling window, each announced to a loopback integration
// service that answers at once, beside the bare cost of the same work: per order, in its own
// transaction, the closing routine, the audit row and the integration log row.
#include "bench/BenchModule.h"
#include "integration/service/WebhookService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "scheduling/U_ProgramacaoOrdemProducao.h"
#include "session/Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QToolButton>

namespace {

constexpr int kBase = 910000000;
constexpr int kOrdens = 200;

void removeOrdens() {
    for (const char *sql :
         {"delete from tavro_mat.item_requisicao where id_requisicao in (select id_requisicao from"
          " tavro_mat.requisicao where id_tabela_pcp >= %1)",
          "delete from tavro_mat.requisicao where id_tabela_pcp >= %1",
          "delete from tavro_mat.conta_corrente_estoque where id_tabela_pcp >= %1",
          "delete from tavro_pcp.item_tabela_pcp_insumo where id_tabela_pcp >= %1",
          "delete from tavro_pcp.tabela_pcp where id_tabela_pcp >= %1"})
        bench::exec(QString::fromUtf8(sql).arg(kBase));
    bench::exec(
        QStringLiteral("delete from tavro.log_tavro where observacao like '%Ordem de Produção: 91_______'"));
}

// 200 ended orders of today on the first industrialised line that closes whole orders, consumption
// finished, one input each with stock and its ledger account.
double criaOrdens() {
    removeOrdens();
    db::Query q(DataBase(), QStringLiteral("select min(id_linha_producao) from tavro_pcp.linha_producao"
                                           " where tipo_processo = 'I' and ativa = 1"
                                           " and coalesce(permite_fechar_op_elaboracao, 0) = 0"));
    q.open();
    const double linha = q.value(0).toDouble();
    bench::exec(
        QStringLiteral(
            "insert into tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
            " descricao, origem, situacao, liberado, prioridade, data_programacao, data_encerramento,"
            " data_finalizacao_consumo)"
            " select %1 + g, l.codigo_empresa, l.id_linha_producao, 'Fechamento ' || g, 'I', 'C', 1, g,"
            " current_date + interval '9 hours', current_date, current_date"
            " from generate_series(1, %2) g, tavro_pcp.linha_producao l where l.id_linha_producao = %3")
            .arg(kBase)
            .arg(kOrdens)
            .arg(linha));
    // an input the stock covers, with a last-level account
    bench::exec(
        QStringLiteral(
            "insert into tavro_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp,"
            " codigo_material, consumo_real, codigo_almoxarifado, codigo_conta_contabil)"
            " select %1 + g, %1 + g, m.codigo_material, 0.001, s.codigo_almoxarifado, c.codigo_conta_contabil"
            "   from generate_series(1, %2) g,"
            "        (select codigo_material, codigo_almoxarifado from tavro_mat.conta_corrente_estoque"
            "          where operacao = 'E' group by 1, 2 order by sum(quantidade) desc limit 1) s"
            "   join tavro_mat.material m on m.codigo_material = s.codigo_material,"
            "        (select c.codigo_conta_contabil from tavro_fis.conta_contabil c where c.ativa = 1"
            "          and pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 limit 1) c")
            .arg(kBase)
            .arg(kOrdens));
    return linha;
}

// The same closes without the window: per order one transaction with the routine, the audit row
// and the integration log row.
double fechaBare() {
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= kOrdens; ++i) {
        DataBase().startTransaction();
        db::Query f(DataBase(), QStringLiteral("select pkg_tabela_pcp.fechar_ordem_producao(:id, 0)"));
        f.params().setFloat(QStringLiteral("id"), kBase + i);
        f.open();
        db::Query a(DataBase(),
                    QStringLiteral("insert into tavro.log_tavro (usuario, data, form, action, observacao)"
                                   " values (session_user, localtimestamp(0), 'F_ProgramacaoOrdemProducao',"
                                   " 'UPDATE', :obs)"));
        a.params().setText(QStringLiteral("obs"),
                           QStringLiteral("(Fechamento) - Ordem de Produção: %1").arg(kBase + i));
        a.execSql();
        db::Query l(DataBase(),
                    QStringLiteral("insert into tavro_mat.integracao_log (id_integracao_log,"
                                   " id_integracao_recurso, identificador, chave, situacao)"
                                   " values (nextval('tavro_mat.sq_integracao_log'), 1, 'INCLUSÃO', :c,"
                                   " 'Integração Concluida')"));
        l.params().setText(QStringLiteral("c"), QString::number(kBase + i));
        l.execSql();
        DataBase().commit();
    }
    return bench::ms(t);
}

// Reopens what a side closed and clears away the rows that left behind, so that each side starts
// from the same tables: otherwise the routines read the dead rows of the side before, until the
// server's own cleaning comes by, and each side's time depends on when it last did.
void reabreTodas() {
    bench::exec(QStringLiteral(
                    "select pkg_tabela_pcp.reabrir_ordem_producao(id_tabela_pcp, 0) from tavro_pcp.tabela_pcp"
                    " where id_tabela_pcp >= %1 and data_fechamento is not null")
                    .arg(kBase));
    bench::exec(QStringLiteral("vacuum tavro_mat.conta_corrente_estoque, tavro_pcp.tabela_pcp,"
                               " tavro_pcp.temp_item_consumo_sem_estoque, tavro_mat.integracao_recurso,"
                               " tavro_mat.requisicao, tavro_mat.item_requisicao"));
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    qputenv("PCP_INTEGRATION_TIMEOUT_MS", "5000");
    QSqlDatabase c;
    if (!bench::openModule(&c, msg::Button::Yes))
        return 1;
    WebhookService servico;
    if (!servico.listen())
        return 1;
    bench::exec(QStringLiteral("update tavro_mat.integracao_api set url = 'http://127.0.0.1:%1/'"
                               " where nome = 'KorvessaWebhooks'")
                    .arg(servico.porta()));
    bench::exec(
        QStringLiteral("insert into tavro_pcp.usuario_linha_producao select id_linha_producao, session_user "
                       "from tavro_pcp.linha_producao on conflict do nothing"));
    bench::exec(QStringLiteral("insert into tavro.usuario_empresa (codigo_empresa) select codigo_empresa "
                               "from tavro_fis.empresa on conflict do nothing"));
    const double linha = criaOrdens();

    // Both sides run five times, taking turns at going first, so neither always finds the server
    // as the other left it.
    constexpr int runs = 5;
    std::vector<double> janela, bare;
    int fechadas = 0;
    const auto pelaJanela = [&] {
        auto *w = new TF_ProgramacaoOrdemProducao();
        w->show();
        w->EscolheLinha(linha);
        w->edtDataInicio->setDate(QDate::currentDate());
        w->edtDataFinal->setDate(QDate::currentDate());
        w->Localiza();
        // marking writes nothing: the marks are the list's own
        db::DataSet &T = *w->MainTable;
        const int id = T.fieldByName(QStringLiteral("ID_TABELA_PCP")).index();
        for (int r = 0; r < T.recordCount(); ++r) {
            if (T.value(r, id).toDouble() <= kBase)
                continue;
            T.setRecNo(r);
            T.edit();
            T.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
            T.post();
        }
        servico.limpaPedidos();
        QElapsedTimer t;
        t.start();
        w->b_fechar->click();
        janela.push_back(bench::ms(t));
        fechadas = servico.pedidos().size();
        delete w;
        reabreTodas();
    };
    const auto semJanela = [&] {
        bare.push_back(fechaBare());
        reabreTodas();
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            pelaJanela();
            semJanela();
        } else {
            semJanela();
            pelaJanela();
        }
    }
    std::printf(
        "Closing %d marked orders from the window, each announced to a loopback service (%d documents): "
        "%.1f ms; the closing routine with the audit and integration log rows per order: %.1f ms; "
        "ratio %.2f\n",
        kOrdens, fechadas, bench::median(janela), bench::median(bare),
        bench::median(janela) / bench::median(bare));
    std::printf("runs (window / bare, ms):");
    for (int i = 0; i < runs; ++i)
        std::printf(" %.0f/%.0f", janela[i], bare[i]);
    std::printf("\n");
    removeOrdens();
    bench::exec(QStringLiteral("update tavro_mat.integracao_api set url = 'http://127.0.0.1:18080/'"
                               " where nome = 'KorvessaWebhooks'"));
    return 0;
}
