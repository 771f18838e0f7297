#include "integration/Webhooks_API_Notificacao.h"

#include "integration/Webhooks_API_Conn.h"
#include "integration/Webhooks_API_Ordem_Producao.h"
#include "integration/Webhooks_API_Reclassificacao.h"
#include "integration/Webhooks_API_Sessao.h"
#include "platform/core/Guard.h"
#include "platform/db/Query.h"
#include "session/Session.h"

namespace {

struct Recursos {
    bool ordemProducao = false;
    bool pesaProdutoComposto = false;
};

// In one statement: which of the two resources the service has, and, when the order may need a
// reclassification, whether it has deboning weighings of a product that takes part in a
// composition.
Recursos LeRecursos(db::Database &base, const QString &api, const QString &numero, bool pesagens) {
    db::Query q(
        base, QStringLiteral(
                  "with recursos as ("
                  "  select upper(ir.nome_recurso) as nome from tavro_mat.integracao_api ia"
                  "  join tavro_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api"
                  "  where strpos(upper(ia.nome), upper(:api)) > 0 and ia.url is not null)"
                  " select exists (select 1 from recursos where nome = upper(:ordem)),"
                  "  case when :pesagens = 1 and exists (select 1 from recursos where nome = "
                  "upper(:reclassificacao))"
                  "  then exists (select 1 from tavro_pcp.ordem_producao o"
                  "    join tavro_pec.pesagem_desossa pd on pd.id_ordem_producao = o.id_ordem_producao"
                  "    join tavro_ven.composicao c"
                  "      on pd.sequencial_produto in (c.sequencial_produto, c.sequencial_produto_composicao)"
                  "    where o.id_tabela_pcp = :op) else false end"));
    q.setReusePlan(true);
    q.params().setText(QStringLiteral("api"), api);
    q.params().setText(QStringLiteral("reclassificacao"), QString::fromUtf16(RecursoReclassificacao));
    q.params().setText(QStringLiteral("ordem"), QString::fromUtf16(RecursoOrdemProducao));
    q.params().setInteger(QStringLiteral("pesagens"), pesagens ? 1 : 0);
    q.params().setFloat(QStringLiteral("op"), numero.trimmed().toDouble());
    q.open();
    return {q.value(0).toBool(), q.value(1).toBool()};
}

void exigeOK(const QString &resultado) {
    if (resultado != u"OK")
        RaiseError(resultado);
}

} // namespace

void NotificaWebhooks(const QString &numero, const QString &operacao, const QString &operacaoOrdem) {
    const QString api = QString::fromUtf16(NomeApiWebhooks);
    const QString modo = QStringLiteral("N");
    try {
        db::Database &base = DataBase();
        const bool ordemReclassificacao = operacaoOrdem == u"C";
        const Recursos recursos = LeRecursos(base, api, numero, !ordemReclassificacao);
        if (!ordemReclassificacao) {
            if (recursos.pesaProdutoComposto)
                exigeOK(TReclassificacao(base).Post_Reclassificacao(numero, operacao, QStringLiteral("EP"),
                                                                    modo));
            if (recursos.ordemProducao)
                exigeOK(TOrdem_Producao(base).Post_Ordem_Producao(numero, operacao, modo));
        } else if (recursos.ordemProducao) {
            exigeOK(
                TReclassificacao(base).Post_Reclassificacao(numero, operacao, QStringLiteral("OP"), modo));
        }
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        RaiseError(QStringLiteral("Erro ao comunicar com o WebHooks \r") +
                   guard::messageOf(std::current_exception()));
    }
}
