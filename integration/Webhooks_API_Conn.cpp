#include "integration/Webhooks_API_Conn.h"

#include "platform/core/Guard.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "session/U_TAVRO.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QUrl>
#include <QUuid>

using db::Query;

namespace {

const QString TextoForaDoPadrao =
    QStringLiteral("Atenção Json fora do padrão esperado pelo Korvessa ERP! Campos esperados: status e "
                   "message, por favor verifique!");

int g_conexoesAbertas = 0;

// A transport failure: no HTTP reply at all.
struct FalhaTransporte {
    QString mensagem;
    bool recusada = false;
};

struct RespostaHttp {
    int status = 0;
    QString motivo;
    QByteArray corpo;
};

// While a send waits, the user can neither type into nor close the module's windows.
class BloqueioEspera : public QObject {
public:
    BloqueioEspera() {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~BloqueioEspera() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return false;
    }
};

QString metodoHttp(const QString &operacao) {
    switch (operacao.isEmpty() ? u'\0' : operacao.at(0).unicode()) {
    case u'I':
        return QStringLiteral("POST");
    case u'U':
        return QStringLiteral("PUT");
    case u'D':
        return QStringLiteral("DELETE");
    default:
        return {};
    }
}

// The address of a resource: the base URL and the service path joined by exactly one "/".
QUrl enderecoRecurso(const QString &base, const QString &caminho) {
    QString resto = caminho;
    while (resto.startsWith(u'/'))
        resto.remove(0, 1);
    QUrl url(base + u'/' + resto);
    // Credentials travel only in the Authorization header, never in an address that may be shown.
    url.setUserInfo(QString());
    return url;
}

RespostaHttp envia(QNetworkAccessManager &http, const QNetworkRequest &request, const QString &metodo,
                   const QByteArray &corpo) {
    QNetworkReply *reply = http.sendCustomRequest(request, metodo.toLatin1(), corpo);
    QEventLoop loop;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotado = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &loop, [&] {
        esgotado = true;
        reply->abort();
    });
    {
        BloqueioEspera bloqueio;
        limite.start(TConexao::TempoLimiteMs());
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> dono(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (esgotado)
        throw FalhaTransporte{
            QStringLiteral("Tempo limite de %1 s esgotado aguardando a resposta do serviço de "
                           "integração.")
                .arg(TConexao::TempoLimiteMs() / 1000.0, 0, 'f', 1)};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::ConnectionRefusedError)
            throw FalhaTransporte{
                QStringLiteral("Socket Error # %1\r\nConnection refused.").arg(StatusConexaoRecusada), true};
        throw FalhaTransporte{reply->errorString()};
    }
    return {status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            reply->readAll()};
}

QString textoDoMembro(const nlohmann::ordered_json &valor) {
    return valor.is_string() ? QString::fromStdString(valor.get<std::string>())
                             : QString::fromStdString(valor.dump());
}

} // namespace

TSituacaoIntegracao SituacaoIntegracao(int status) {
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"),
                1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"),
                1};
    if (status == StatusConexaoRecusada)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"),
                QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1};
}

QString IdentificadorOperacao(const QString &operacao) {
    switch (operacao.isEmpty() ? u'\0' : operacao.at(0).unicode()) {
    case u'I':
        return QStringLiteral("INCLUSÃO");
    case u'U':
        return QStringLiteral("ALTERAÇÃO");
    case u'D':
        return QStringLiteral("EXCLUSÃO");
    case u'G':
        return QStringLiteral("CONSULTA");
    default:
        return QStringLiteral("PATCH");
    }
}

QString RetornaOperacao(const QString &operacao) {
    // Only the first character of an operation code counts.
    if (operacao.startsWith(u'D'))
        return QStringLiteral("delete");
    if (operacao.startsWith(u'I'))
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

nlohmann::ordered_json Envelope(const char *documento, const QString &operacao, nlohmann::ordered_json id,
                                nlohmann::ordered_json dados) {
    nlohmann::ordered_json envelope;
    envelope["documento"] = documento;
    envelope["operacao"] = RetornaOperacao(operacao).toStdString();
    envelope["id_integracao"] = std::move(id);
    envelope["dados"] = std::move(dados);
    return envelope;
}

QString ObjetoErro(const QString &mensagem) {
    nlohmann::ordered_json o;
    o["errorCode"] = "404";
    o["status"] = "Erro";
    o["message"] = mensagem.toStdString();
    return QString::fromStdString(o.dump());
}

TConexao::TConexao(db::Database &compartilhada)
    : m_compartilhada(compartilhada), m_http(std::make_unique<QNetworkAccessManager>()) {
    m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TConexao::~TConexao() {
    m_http.reset();
    if (m_nomeConexao.isEmpty())
        return;
    m_conexao.reset();
    {
        QSqlDatabase c = QSqlDatabase::database(m_nomeConexao, false);
        c.close();
    }
    QSqlDatabase::removeDatabase(m_nomeConexao);
}

int TConexao::TempoLimiteMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PCP_INTEGRATION_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 60000;
}

int TConexao::ConexoesAbertas() {
    return g_conexoesAbertas;
}

db::Database &TConexao::Conexao() {
    if (m_conexao)
        return *m_conexao;
    // A clone of the shared session: same server, database and login, no password of our own.
    m_compartilhada.session();
    const QString origem = m_compartilhada.connectionName();
    const QString nome = QStringLiteral("pcp_integracao_") + QUuid::createUuid().toString(QUuid::Id128);
    QString falha;
    {
        QSqlDatabase c = QSqlDatabase::cloneDatabase(origem, nome);
        if (!c.open())
            falha = db::DbError::fromSql(c.lastError()).message();
    }
    if (!falha.isNull()) {
        QSqlDatabase::removeDatabase(nome);
        throw db::DbError(falha);
    }
    ++g_conexoesAbertas;
    m_nomeConexao = nome;
    m_conexao = std::make_unique<db::Database>(QStringLiteral("Integracao"));
    m_conexao->attach(nome);
    Query(*m_conexao, QStringLiteral("set role tavro_user")).execSql();
    return *m_conexao;
}

bool TConexao::RecursoHabilitado(const QString &servico, const QString &recurso) {
    return RecursoIntegracaoExiste(servico, recurso);
}

QString TConexao::RetornaNomeServico(const QString &servico, const QString &recurso) {
    // The first resource by key when a name is configured twice.
    Query q(m_compartilhada,
            QStringLiteral("select ir.stored_procedure from tavro_mat.integracao_recurso ir"
                           " join tavro_mat.integracao_api ia on ia.id_integracao_api = ir.id_integracao_api"
                           " where upper(ir.nome_recurso) = upper(:recurso)"
                           " and strpos(upper(ia.nome), upper(:servico)) > 0 and ia.url is not null"
                           " order by ir.id_integracao_recurso limit 1"));
    q.params().setText(QStringLiteral("recurso"), recurso);
    q.params().setText(QStringLiteral("servico"), servico);
    q.open();
    return q.isEmpty() ? recurso : q.value(0).toString();
}

std::optional<TDadosAPI> TConexao::DadosAPI(const QString &servico) {
    Query q(Conexao(), QStringLiteral("select id_integracao_api, nome, url, usuario, senha"
                                      " from tavro_mat.integracao_api where upper(nome) = upper(:nome)"
                                      " order by id_integracao_api limit 1"));
    q.params().setText(QStringLiteral("nome"), servico);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TDadosAPI api;
    api.ID_INTEGRACAO_API = q.value(0);
    api.NOME = q.value(1).toString();
    api.URL = q.value(2).toString().trimmed();
    while (api.URL.endsWith(u'/'))
        api.URL.chop(1);
    api.USUARIO = q.value(3).toString().trimmed();
    api.SENHA = q.value(4).toString().trimmed();
    return api;
}

QString TConexao::RequestJson(const QString &servico, const QString &operacaoHttp, const QString &nomeServico,
                              const QString &chave, const nlohmann::ordered_json &json, int &statusCode,
                              const QString &operacaoLog, const QString &modoRetorno) {
    const QByteArray corpo = QByteArray::fromStdString(json.dump());
    const QString jsonEnvio = QString::fromUtf8(corpo);
    auto registra = [&](int status, const QString &retorno, const QString &mensagem) {
        GravaLog({nomeServico, operacaoLog, status, chave, jsonEnvio, retorno, servico, mensagem});
    };
    std::optional<QString> retornoGuardado;
    try {
        const std::optional<TDadosAPI> api = DadosAPI(servico);
        if (!api || api->URL.isEmpty())
            return ObjetoErro(QStringLiteral("URL API não informado."));

        QNetworkRequest request(enderecoRecurso(api->URL, nomeServico));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Content-Encoding", "UTF-8");
        request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        request.setRawHeader("Authorization",
                             "Basic " + QString(api->USUARIO + u':' + api->SENHA).toUtf8().toBase64());

        RespostaHttp resposta;
        const QString metodo = metodoHttp(operacaoHttp);
        if (!metodo.isEmpty())
            resposta = envia(*m_http, request, metodo, corpo);
        statusCode = resposta.status;

        if (!metodo.isEmpty() && (resposta.status < 200 || resposta.status > 299)) {
            // An HTTP error is never a success: its body always travels inside the error object.
            QString resultado;
            if (!resposta.corpo.isEmpty())
                resultado = ObjetoErro(QString::fromUtf8(resposta.corpo));
            else if (resposta.status == 403)
                resultado = ObjetoErro(QStringLiteral("403 : Permissão negada"));
            else
                resultado = ObjetoErro(QStringLiteral("%1 : %2").arg(resposta.status).arg(resposta.motivo));
            registra(resposta.status, resultado, {});
            return resultado;
        }

        QString texto = QString::fromUtf8(resposta.corpo);
        texto.replace(QStringLiteral("\"mensagem\""), QStringLiteral("\"message\""));
        if (texto.contains(u"status") && texto.contains(u"message")) {
            registra(statusCode, texto, {});
            if (modoRetorno != u"N")
                return texto;
            const auto objeto = nlohmann::ordered_json::parse(texto.toStdString(), nullptr, false);
            if (!objeto.is_object())
                RaiseError(TextoForaDoPadrao);
            const auto status = objeto.find("status");
            if (status == objeto.end())
                return texto;
            if (textoDoMembro(*status) != u"OK") {
                // A reply without its message still says why: the reply itself.
                const auto message = objeto.find("message");
                RaiseError(message != objeto.end() ? textoDoMembro(*message) : texto);
            }
            return QStringLiteral("OK");
        }
        retornoGuardado = texto;
        RaiseError(TextoForaDoPadrao);
    } catch (const FalhaTransporte &f) {
        registra(f.recusada ? StatusConexaoRecusada : 404, ObjetoErro(f.mensagem), {});
        RaiseError(f.mensagem);
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        const QString mensagem = guard::messageOf(std::current_exception());
        if (retornoGuardado && !retornoGuardado->isEmpty())
            registra(404, *retornoGuardado, mensagem);
        else
            registra(404, ObjetoErro(mensagem), {});
        RaiseError(mensagem);
    }
}

void TConexao::GravaLog(const TIntegracaoLog &log) {
    db::Database &conexao = Conexao();
    // The resource named after the service path, else the path itself as the name.
    Query recurso(
        conexao,
        QStringLiteral("with nome as (select coalesce(("
                       "  select ir.nome_recurso from tavro_mat.integracao_recurso ir"
                       "  join tavro_mat.integracao_api ia on ia.id_integracao_api = ir.id_integracao_api"
                       "  where upper(ir.stored_procedure) = upper(:servico)"
                       "  and strpos(upper(ia.nome), upper(:api)) > 0 and ia.url is not null"
                       "  order by ir.id_integracao_recurso limit 1), :servico) as nome_recurso)"
                       " select ir.id_integracao_recurso from tavro_mat.integracao_recurso ir, nome"
                       " where upper(ir.nome_recurso) = upper(nome.nome_recurso)"
                       " and strpos(upper(ir.stored_procedure), upper(:servico)) > 0"
                       " order by ir.id_integracao_recurso limit 1"));
    recurso.params().setText(QStringLiteral("servico"), log.servico);
    recurso.params().setText(QStringLiteral("api"), log.nomeApi);
    recurso.open();
    if (recurso.isEmpty())
        return;
    const QVariant idRecurso = recurso.value(0);
    recurso.close();

    QVariant id;
    try {
        Query sequencia(conexao, QStringLiteral("select nextval('tavro_mat.sq_integracao_log')"));
        sequencia.open();
        id = sequencia.value(0);
    } catch (const db::DbError &e) {
        if (e.sqlState() == u"42P01")
            RaiseError(QStringLiteral("Sequence TAVRO_MAT.SQ_INTEGRACAO_LOG não existe!"));
        throw;
    }

    // One statement: the new row, the earlier pending rows it resolves, and the resource's
    // pointer only when nothing was pending.
    const TSituacaoIntegracao situacao = SituacaoIntegracao(log.status);
    Query grava(
        conexao,
        QStringLiteral(
            "with novo as ("
            "  insert into tavro_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
            "    identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, "
            "resolve_integracao)"
            "  values (:id, :recurso, :agora, :identificador, :chave, :situacao, :envio, :retorno, :mensagem,"
            "    :resolve) returning 1),"
            " resolvidos as ("
            "  update tavro_mat.integracao_log set id_resolve_integracao = :id, resolve_integracao = 0"
            "  where id_integracao_recurso = :recurso and id_integracao_log < :id"
            "    and identificador = :identificador and chave is not distinct from :chave"
            "    and resolve_integracao = 1 returning 1),"
            " ponteiro as ("
            "  update tavro_mat.integracao_recurso set ponteiro_integracao = :agora, ultima_mensagem = "
            ":ultima"
            "  where id_integracao_recurso = :recurso and not exists (select 1 from resolvidos) returning 1)"
            " select (select count(*) from novo), (select count(*) from resolvidos),"
            " (select count(*) from ponteiro)"));
    QDateTime agora = QDateTime::currentDateTime();
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    db::Params &p = grava.params();
    p.setFloat(QStringLiteral("id"), id);
    p.setFloat(QStringLiteral("recurso"), idRecurso);
    p.setDate(QStringLiteral("agora"), agora);
    p.setText(QStringLiteral("identificador"), IdentificadorOperacao(log.operacao));
    p.setText(QStringLiteral("chave"), log.chave);
    p.setText(QStringLiteral("situacao"), situacao.situacao);
    p.setText(QStringLiteral("envio"), log.jsonEnvio);
    p.setText(QStringLiteral("retorno"), log.jsonRetorno);
    p.setText(QStringLiteral("mensagem"), log.mensagem.isEmpty() ? log.jsonRetorno : log.mensagem);
    p.setInteger(QStringLiteral("resolve"), situacao.resolve);
    p.setText(QStringLiteral("ultima"), situacao.ultimaMensagem);
    grava.open();
}
