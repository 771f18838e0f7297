#include "integration/Webhooks_API_Notificacao.h"

#include "integration/Webhooks_API_Conn.h"
#include "integration/Webhooks_API_Ordem_Producao.h"
#include "integration/Webhooks_API_Reclassificacao.h"
#include "integration/Webhooks_API_Sessao.h"
#include "platform/core/Guard.h"
#include "platform/db/Query.h"
#include "session/Session.h"

namespace {

// Whether the order has deboning weighings of a product that takes part in a composition.
bool PesaProdutoComposto(db::Database &base, const QString &numero) {
    db::Query q(base);
    q.sql() << QStringLiteral("select exists (select 1 from tavro_pcp.ordem_producao o")
            << QStringLiteral(
                   "  join tavro_pec.pesagem_desossa pd on pd.id_ordem_producao = o.id_ordem_producao")
            << QStringLiteral("  join tavro_ven.composicao c")
            << QStringLiteral(
                   "    on pd.sequencial_produto in (c.sequencial_produto, c.sequencial_produto_composicao)")
            << QStringLiteral("  where o.id_tabela_pcp = :op)");
    q.setReusePlan(true);
    q.params().setFloat(QStringLiteral("op"), numero.trimmed().toDouble());
    q.open();
    return q.value(0).toBool();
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
        // the documents' sends below find the resources read here
        TConexao::TMemoriaRecursos memoria;
        TConexao conexao(base);
        const bool ordemProducao = conexao.RecursoHabilitado(api, QString::fromUtf16(RecursoOrdemProducao));
        if (operacaoOrdem != u"C") {
            if (conexao.RecursoHabilitado(api, QString::fromUtf16(RecursoReclassificacao)) &&
                PesaProdutoComposto(base, numero))
                exigeOK(TReclassificacao(base).Post_Reclassificacao(numero, operacao, QStringLiteral("EP"),
                                                                    modo));
            if (ordemProducao)
                exigeOK(TOrdem_Producao(base).Post_Ordem_Producao(numero, operacao, modo));
        } else if (ordemProducao) {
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
