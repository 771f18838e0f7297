#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <functional>

class QTcpServer;

// A small HTTP/1.1 service on the loopback interface standing in for the ERP's webhooks. By
// default it answers as the ERP does; tests queue the replies they need (status, body, delay).
class WebhookService : public QObject {
public:
    struct Pedido {
        QByteArray metodo;
        QByteArray caminho;
        QHash<QByteArray, QByteArray> cabecalhos; // names in lower case
        QByteArray corpo;
    };
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        int atrasoMs = 0;
    };
    using Responder = std::function<Resposta(const Pedido &)>;

    explicit WebhookService(QObject *parent = nullptr);
    ~WebhookService() override;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 porta = 0);
    quint16 porta() const;
    void close();

    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // Replies used in turn before the responder answers again.
    void enfileira(Resposta resposta) { m_fila.enqueue(std::move(resposta)); }
    const QList<Pedido> &pedidos() const { return m_pedidos; }
    // Connections accepted since listening: a client that keeps its connection opens one.
    int conexoesAceitas() const { return m_conexoes; }
    void limpaPedidos() { m_pedidos.clear(); }

    // The ERP's answer: the credentials must match, the document must have its envelope.
    static Resposta RespostaErp(const Pedido &pedido, const QByteArray &usuario, const QByteArray &senha);

    // Called after each answered request (the demo prints a line).
    std::function<void(const Pedido &, const Resposta &)> aoResponder;

private:
    void atende(class QTcpSocket *socket);

    QTcpServer *m_servidor;
    Responder m_responder;
    QQueue<Resposta> m_fila;
    QList<Pedido> m_pedidos;
    int m_conexoes = 0;
};
