// The raw-material and inputs lists of the plant's large order (2,000 raw-material lines, 5,000
// inputs) reloaded as the editor reloads them, beside a plain fetch of the same rows' stored
// columns; then the regeneration of the order's inputs, rolled back after each run, beside the
// bare server call, with the statements it sends.
#include "bench/BenchModule.h"
#include "editor/AbaInsumos.h"
#include "editor/MateriaPrimaSql.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "session/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

double ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Every value of every row read, as a grid would.
int leTudo(db::Query &q) {
    const int cols = q.fieldCount();
    int rows = 0;
    std::vector<QVariant> sink;
    for (; !q.eof(); q.next(), ++rows)
        for (int c = 0; c < cols; ++c)
            sink.push_back(q.value(c));
    return rows;
}

double plain(const QString &sql, double id, int *rows) {
    QElapsedTimer t;
    t.start();
    db::Query q(DataBase(), sql);
    q.params().setFloat(QStringLiteral("id"), id);
    q.open();
    *rows = leTudo(q);
    return ms(t);
}

double reabre(db::DataSet &ds, int *rows) {
    QElapsedTimer t;
    t.start();
    ds.close();
    ds.open();
    std::vector<QVariant> sink;
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c)
            sink.push_back(ds.value(r, c));
    *rows = ds.recordCount();
    return ms(t);
}

void compara(const char *oque, db::DataSet &ds, const QString &bare, double id) {
    std::vector<double> nosso, nu;
    int linhas = 0, linhasNu = 0;
    for (int i = 0; i < 9; ++i) {
        nosso.push_back(reabre(ds, &linhas));
        nu.push_back(plain(bare, id, &linhasNu));
    }
    std::printf("%s list reload (%d rows): %.1f ms, plain fetch %.1f ms, ratio %.2f\n", oque, linhas,
                bench::median(nosso), bench::median(nu), bench::median(nosso) / bench::median(nu));
    if (linhas != linhasNu)
        std::fprintf(stderr, "%s: row counts differ: %d vs %d\n", oque, linhas, linhasNu);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase session;
    if (!bench::openModule(&session, msg::Button::Yes))
        return 1;
    db::Query grande(DataBase(),
                     QStringLiteral("select id_tabela_pcp from tavro_pcp.tabela_pcp where descricao = "
                                    "'OP GRANDE'"));
    grande.open();
    if (grande.eof()) {
        std::fprintf(stderr, "no large order: build the plant with scale 10 or more\n");
        return 1;
    }
    const double id = grande.value(0).toDouble();

    db::DataSet materia(DataBase());
    materia.sql() = materia_sql::Lista();
    materia.params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    materia.params().setFloat(QStringLiteral("SOBRA"), 0);
    for (int n = 1; n <= 4; ++n)
        materia.params().setFloat(QStringLiteral("T%1").arg(n), -1);
    compara(
        "raw-material", materia,
        QStringLiteral(
            "select * from tavro_pcp.ordem_producao where id_tabela_pcp = :id and coalesce(sobra, 0) = 0"),
        id);

    db::DataSet insumos(DataBase());
    insumos.sql() = materia_sql::Insumos();
    insumos.params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    insumos.params().setFloat(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO"), 0);
    compara("inputs", insumos,
            QStringLiteral("select * from tavro_pcp.item_tabela_pcp_insumo where id_tabela_pcp = :id"), id);

    // The regeneration as the editor runs it, on the order's row; each run is taken back.
    TF_ProgramacaoOrdemProducaoDetalhe editor;
    db::DataSet ordem(DataBase());
    ordem.setSql(
        QStringLiteral("select t.*, l.codigo_empresa as codigo_empresa_linha from tavro_pcp.tabela_pcp t"
                       " join tavro_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao"
                       " where t.id_tabela_pcp = :id"));
    ordem.params().setFloat(QStringLiteral("id"), id);
    ordem.open();
    editor.MainTable = &ordem;
    editor.Q_Insumos->params().setFloat(QStringLiteral("ID_TABELA_PCP"), id);
    std::vector<double> nosso, nu;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        DataBase().startTransaction();
        t.start();
        editor.abaInsumos->atualizaInsumos(0);
        nosso.push_back(ms(t));
        DataBase().rollback();
        DataBase().startTransaction();
        t.restart();
        db::Query q(DataBase(), QStringLiteral("select pkg_tabela_pcp.calc_ficha_tecnica_consumido(:id, 0)"));
        q.params().setFloat(QStringLiteral("id"), id);
        q.open();
        int linhas = 0;
        plain(QStringLiteral("select * from tavro_pcp.item_tabela_pcp_insumo where id_tabela_pcp = :id"), id,
              &linhas);
        nu.push_back(ms(t));
        DataBase().rollback();
    }
    std::printf(
        "atualizaInsumos on the large order: median %.1f ms (%d statements), bare call and fetch %.1f ms, "
        "ratio %.2f\n",
        bench::median(nosso), editor.abaInsumos->statementsAtualizacao, bench::median(nu),
        bench::median(nosso) / bench::median(nu));
    editor.MainTable = nullptr;
    return 0;
}
