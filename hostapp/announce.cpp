// pcp-announce: announces closed ("I") or reopened ("D") orders to the integration service, as
// closing an order in the scheduling window does, and prints what the integration log recorded.
// The announcement runs inside a transaction that is rolled back: the order is left as it is, the
// log rows stay.
//
//   pcp-announce [--host H] [--port P] [--database D] [--user U] [--operation I|D] ORDER...
#include "host/Module.h"
#include "hostapp/HostSession.h"
#include "integration/Webhooks_API_Notificacao.h"
#include "platform/core/Guard.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Announces production orders to the integration service."));
    parser.addHelpOption();
    hostapp::addConnectionOptions(parser);
    const QCommandLineOption operation(QStringLiteral("operation"), QStringLiteral("I closing, D reopening."),
                                       QStringLiteral("code"), QStringLiteral("I"));
    parser.addOption(operation);
    parser.addPositionalArgument(QStringLiteral("order"), QStringLiteral("Order numbers."));
    parser.process(app);
    if (parser.positionalArguments().isEmpty())
        parser.showHelp(2);

    const hostapp::Options options = hostapp::connectionOptions(parser);
    QSqlDatabase session;
    try {
        session = hostapp::openSession(QStringLiteral("host"), options);
        hostapp::writeSessionRows(session, options);
    } catch (const QString &error) {
        std::fprintf(stderr, "pcp-announce: cannot open the database session: %s\n", qUtf8Printable(error));
        return 3;
    }
    module::Load();
    module::DBSync(QStringLiteral("host"));

    int falhas = 0;
    for (const QString &numero : parser.positionalArguments()) {
        QSqlQuery q(session);
        q.prepare(QStringLiteral("select operacao from tavro_pcp.tabela_pcp where id_tabela_pcp = ?"));
        q.addBindValue(numero.toDouble());
        const QString operacaoOrdem = q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("P");
        QString resultado = QStringLiteral("announced");
        DataBase().startTransaction();
        try {
            NotificaWebhooks(numero, parser.value(operation), operacaoOrdem);
        } catch (...) {
            resultado = guard::messageOf(std::current_exception()).replace(u'\r', u' ');
            ++falhas;
        }
        DataBase().rollback();
        std::printf("order %s: %s\n", qUtf8Printable(numero), qUtf8Printable(resultado));
        q.prepare(QStringLiteral(
            "select l.id_integracao_log, r.nome_recurso, l.identificador, l.situacao"
            " from tavro_mat.integracao_log l"
            " join tavro_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso"
            " where l.chave = ? order by l.id_integracao_log desc limit 3"));
        q.addBindValue(numero.trimmed());
        if (q.exec())
            while (q.next())
                std::printf("  log %s %s %s: %s\n", qUtf8Printable(q.value(0).toString()),
                            qUtf8Printable(q.value(1).toString()), qUtf8Printable(q.value(2).toString()),
                            qUtf8Printable(q.value(3).toString()));
    }
    module::Exit();
    return falhas ? 1 : 0;
}
