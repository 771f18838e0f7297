#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class QSslSocket;

namespace integracao {

// A transport failure: no HTTP reply at all.
struct FalhaTransporte {
    QString mensagem;
    bool recusada = false;
    bool esgotado = false;
};

struct RespostaHttp {
    int status = 0;
    QString motivo;
    QByteArray corpo;
};

// An HTTP/1.1 client that runs on the calling thread: a send waits in a local event loop that
// excludes user input, so a service in the same process still answers, and no worker thread is
// woken for every exchange. TLS is verified (errors are never ignored), redirects are returned as
// they are, and a connection the service keeps alive is used again.
class ConexaoHttp {
public:
    ConexaoHttp();
    ~ConexaoHttp();
    ConexaoHttp(const ConexaoHttp &) = delete;
    ConexaoHttp &operator=(const ConexaoHttp &) = delete;

    // Sends one request; throws FalhaTransporte when no reply arrives within `tempoLimiteMs`.
    RespostaHttp envia(const QUrl &url, const QByteArray &metodo,
                       const QList<QPair<QByteArray, QByteArray>> &cabecalhos, const QByteArray &corpo,
                       int tempoLimiteMs);

private:
    RespostaHttp troca(const QByteArray &pedido, int tempoLimiteMs);
    void descarta();

    std::unique_ptr<QSslSocket> m_socket;
    QString m_host;
    int m_porta = 0;
    bool m_tls = false;
};

} // namespace integracao
