#include "integration/Webhooks_API_Http.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using integracao::ConexaoHttp;
using integracao::FalhaTransporte;

namespace {

// A loopback service that answers each request with the next raw reply it was given, on a
// connection it keeps open unless told otherwise; it counts the connections it accepted.
class ServicoBruto : public QObject {
public:
    ServicoBruto() {
        servidor.listen(QHostAddress::LocalHost);
        connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                ++conexoes;
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    for (;;) {
                        const qsizetype fim = buffer->indexOf("\r\n\r\n");
                        if (fim < 0)
                            return;
                        const qsizetype i = buffer->indexOf("Content-Length: ");
                        const qsizetype tamanho =
                            i < 0 ? 0 : buffer->mid(i + 16, buffer->indexOf("\r\n", i) - i - 16).toLongLong();
                        if (buffer->size() < fim + 4 + tamanho)
                            return;
                        pedidos << buffer->left(fim + 4 + tamanho);
                        buffer->remove(0, fim + 4 + tamanho);
                        s->write(respostas.isEmpty() ? QByteArray() : respostas.takeFirst());
                        if (fechaDepois)
                            s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QUrl url() const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1/webhooks/ordem-producao?x=1").arg(servidor.serverPort()));
    }
    // Closes the connections it holds, as a service does with idle ones.
    void fechaOciosas() {
        for (QTcpSocket *s : servidor.findChildren<QTcpSocket *>())
            s->disconnectFromHost();
    }

    QTcpServer servidor;
    int conexoes = 0;
    QList<QByteArray> respostas;
    QList<QByteArray> pedidos;
    bool fechaDepois = false;
};

const QByteArray Ok = R"({"status":"OK"})";

} // namespace

// Every form a reply may take is read whole: a length, chunks (with an extension and a trailer),
// an interim 100 before the real reply, no length with the connection closed after it; the
// connection is kept while the service keeps it, and the request carries its line, host, headers
// and length.
TEST(ConexaoHttp, RepliesOfEveryFormOnAKeptConnection) {
    struct Caso {
        const char *nome;
        QByteArray resposta;
        int status;
        QString motivo;
        QByteArray corpo;
        bool fecha;
    };
    const Caso casos[] = {
        {"length", "HTTP/1.1 201 Created\r\nContent-Length: 15\r\n\r\n" + Ok, 201, "Created", Ok, false},
        {"chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\n{\"sta\r\na\r\ntus\":\"OK\"}\r\n0\r\n"
         "X-Fim: 1\r\n\r\n",
         200, "OK", Ok, false},
        {"interim reply", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         404, "Not Found", "", false},
        {"until closed", "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n" + Ok, 500,
         "Internal Server Error", Ok, true},
    };
    ServicoBruto servico;
    ConexaoHttp http;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        servico.respostas << c.resposta;
        servico.fechaDepois = c.fecha;
        const auto r =
            http.envia(servico.url(), "POST", {{"Authorization", "Basic eDp5"}}, "{\"a\":1}", 1500);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.motivo, c.motivo);
        EXPECT_EQ(r.corpo, c.corpo);
    }
    EXPECT_EQ(servico.conexoes, 1) << "one connection while the service keeps it";
    ASSERT_EQ(servico.pedidos.size(), 4);
    EXPECT_EQ(
        servico.pedidos[0],
        QByteArray("POST /webhooks/ordem-producao?x=1 HTTP/1.1\r\nHost: 127.0.0.1:") +
            QByteArray::number(servico.servidor.serverPort()) +
            "\r\nAuthorization: Basic eDp5\r\nContent-Length: 7\r\nConnection: keep-alive\r\n\r\n{\"a\":1}");

    // the service closed the last one: the next send opens another
    servico.respostas << "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + Ok;
    servico.fechaDepois = false;
    EXPECT_EQ(http.envia(servico.url(), "PUT", {}, {}, 1500).corpo, Ok);
    EXPECT_EQ(servico.conexoes, 2);
}

// A kept connection the service closed while idle is replaced before the request goes out; a
// service that closes without answering is a transport failure (the request is not sent again),
// and one that does not answer in time is a timeout.
TEST(ConexaoHttp, ClosedConnectionsAndSilence) {
    ServicoBruto servico;
    ConexaoHttp http;
    servico.respostas << "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + Ok
                      << "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\n" + Ok;
    EXPECT_EQ(http.envia(servico.url(), "POST", {}, "1", 1500).status, 200);
    servico.fechaOciosas();
    // no event is handled in between, as in a walk that sends one document after another
    QThread::msleep(50);
    EXPECT_EQ(http.envia(servico.url(), "POST", {}, "2", 1500).status, 200);
    EXPECT_EQ(servico.conexoes, 2);
    EXPECT_EQ(servico.pedidos.size(), 2);

    // what a send that gets no reply raises
    auto falha = [&](const QByteArray &corpo, int limiteMs) {
        try {
            http.envia(servico.url(), "POST", {}, corpo, limiteMs);
        } catch (const FalhaTransporte &f) {
            return std::optional<FalhaTransporte>(f);
        }
        return std::optional<FalhaTransporte>();
    };

    // closed without a reply after the request went out: never sent a second time
    servico.fechaDepois = true;
    const auto fechada = falha("3", 1500);
    ASSERT_TRUE(fechada.has_value()) << "no reply is not a reply";
    EXPECT_FALSE(fechada->recusada);
    EXPECT_FALSE(fechada->esgotado);
    EXPECT_EQ(servico.pedidos.size(), 3) << "sent once";

    servico.fechaDepois = false;
    const auto calada = falha("4", 300);
    ASSERT_TRUE(calada.has_value()) << "silence is not a reply";
    EXPECT_TRUE(calada->esgotado);
}
