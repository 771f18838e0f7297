#include "integration/Webhooks_API_Notificacao.h"

#include "integration/Webhooks_API_Conn.h"
#include "integration/Webhooks_API_Ordem_Producao.h"
#include "integration/Webhooks_API_Reclassificacao.h"
#include "platform/core/Guard.h"
#include "platform/db/Query.h"
#include "session/Session.h"
#include "session/U_TAVRO.h"

namespace {

// The order has deboning weighings of a product that takes part in a composition.
bool PesaProdutoComposto(db::Database &base, const QString &numero) {
    db::Query q(base,
                QStringLiteral(
                    "select 1 from tavro_pcp.ordem_producao o"
                    " join tavro_pec.pesagem_desossa pd on pd.id_ordem_producao = o.id_ordem_producao"
                    " join tavro_ven.composicao c"
                    "   on pd.sequencial_produto in (c.sequencial_produto, c.sequencial_produto_composicao)"
                    " where o.id_tabela_pcp = :op limit 1"));
    q.params().setFloat(QStringLiteral("op"), numero.trimmed().toDouble());
    q.open();
    return !q.isEmpty();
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
        if (operacaoOrdem != u"C") {
            if (RecursoIntegracaoExiste(api, QString::fromUtf16(RecursoReclassificacao)) &&
                PesaProdutoComposto(base, numero))
                exigeOK(TReclassificacao(base).Post_Reclassificacao(numero, operacao, QStringLiteral("EP"),
                                                                    modo));
            if (RecursoIntegracaoExiste(api, QString::fromUtf16(RecursoOrdemProducao)))
                exigeOK(TOrdem_Producao(base).Post_Ordem_Producao(numero, operacao, modo));
        } else if (RecursoIntegracaoExiste(api, QString::fromUtf16(RecursoOrdemProducao))) {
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
