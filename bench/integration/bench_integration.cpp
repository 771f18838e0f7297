// Announcing closed orders in a row to a loopback service that answers at once, beside the bare
// cost of the same work: plain fetches of the rows the documents are made of plus one log insert
// per order.
#include "bench/BenchSupport.h"
#include "host/Module.h"
#include "integration/Webhooks_API_Conn.h"
#include "integration/Webhooks_API_Notificacao.h"
#include "integration/service/WebhookService.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

bool exec(QSqlQuery &q, const QString &sql) {
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The rows each document is made of, fetched plainly, and one log row.
void custoBase(QSqlDatabase &s, const QList<QPair<QString, QString>> &ordens) {
    QSqlQuery q(s);
    q.setForwardOnly(true);
    const QStringList consultas = {
        "select tp.*, lp.tipo_processo from tavro_pcp.tabela_pcp tp join tavro_pcp.linha_producao lp"
        " on lp.id_linha_producao = tp.id_linha_producao where tp.id_tabela_pcp = %1",
        "select pd.* from tavro_pcp.ordem_producao o join tavro_pec.pesagem_desossa pd"
        " on pd.id_ordem_producao = o.id_ordem_producao where o.id_tabela_pcp = %1",
        "select ir.* from tavro_mat.requisicao r join tavro_mat.item_requisicao ir on ir.id_requisicao = "
        "r.id_requisicao"
        " where r.id_tabela_pcp = %1",
        "select le.* from tavro_pcp.item_tabela_pcp it join tavro_pcp.lote_entrada le"
        " on le.id_item_tabela_pcp = it.id_item_tabela_pcp where it.id_tabela_pcp = %1",
        "select i.* from tavro_pcp.item_tabela_pcp_insumo i where i.id_tabela_pcp = %1",
        "insert into tavro_mat.integracao_log (id_integracao_log, id_integracao_recurso, chave, situacao, "
        "json_envio)"
        " values (nextval('tavro_mat.sq_integracao_log'), 1, '%1', 'bench', 'x')"};
    for (const auto &o : ordens) {
        for (const QString &c : consultas) {
            exec(q, c.arg(o.first));
            while (q.next()) {
            }
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase session;
    if (!bench::openSession(&session))
        return 1;
    WebhookService servico;
    servico.setResponder([](const WebhookService::Pedido &) {
        return WebhookService::Resposta{200, R"({"status":"OK","message":"ok"})", 0};
    });
    if (!servico.listen())
        return 1;

    QSqlQuery q(session);
    if (!exec(q, "select url from tavro_mat.integracao_api where nome = 'KorvessaWebhooks'") || !q.next()) {
        std::fprintf(stderr, "the bench plant has no integration service\n");
        return 1;
    }
    const QString urlOriginal = q.value(0).toString();
    exec(q, QStringLiteral("update tavro_mat.integracao_api set url = 'http://127.0.0.1:%1/'"
                           " where nome = 'KorvessaWebhooks'")
                .arg(servico.porta()));
    exec(q, "select coalesce(max(id_integracao_log), 0) from tavro_mat.integracao_log");
    q.next();
    const QString primeiroLog = q.value(0).toString();

    // Closed orders the documents cover, the ones with the most rows first.
    QList<QPair<QString, QString>> ordens;
    exec(q, "select tp.id_tabela_pcp, tp.operacao from tavro_pcp.tabela_pcp tp"
            " join tavro_pcp.linha_producao lp on lp.id_linha_producao = tp.id_linha_producao"
            " where lp.tipo_processo <> 'E' and tp.operacao <> 'C'"
            " order by (tp.data_fechamento is null), tp.data_programacao desc nulls last, tp.id_tabela_pcp "
            "limit 200");
    while (q.next())
        ordens.append({q.value(0).toString(), q.value(1).toString()});

    module::Load();
    module::DBSync(QStringLiteral("host"));

    std::vector<double> nossos, bases;
    const int antes = TConexao::ConexoesAbertas();
    for (int rodada = 0; rodada < 3; ++rodada) {
        QElapsedTimer t;
        t.start();
        // One transaction around the whole run on both sides: the caller's transaction is not the
        // announce's work, and the bare run pays for only one.
        DataBase().startTransaction();
        for (const auto &o : ordens) {
            try {
                NotificaWebhooks(o.first, QStringLiteral("I"), o.second);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "order %s: %s\n", qPrintable(o.first), e.what());
            }
        }
        DataBase().rollback();
        nossos.push_back(t.elapsed());

        t.restart();
        session.transaction();
        custoBase(session, ordens);
        session.commit();
        bases.push_back(t.elapsed());
    }
    const int pedidos = servico.pedidos().size() / 3;
    const int conexoes = TConexao::ConexoesAbertas() - antes;

    exec(
        q,
        QStringLiteral("delete from tavro_mat.integracao_log where id_integracao_log > %1").arg(primeiroLog));
    exec(q, QStringLiteral("update tavro_mat.integracao_api set url = '%1' where nome = 'KorvessaWebhooks'")
                .arg(urlOriginal));
    module::Exit();

    const double nosso = bench::median(nossos), base = bench::median(bases);
    std::printf("announce %lld orders (%d documents sent; %d log sessions opened in 3 rounds): %.0f ms;"
                " bare document fetches + log inserts: %.0f ms; ratio %.2f\n",
                static_cast<long long>(ordens.size()), pedidos, conexoes, nosso, base,
                base > 0 ? nosso / base : 0);
    return 0;
}
