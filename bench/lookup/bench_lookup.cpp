// A word search in the shared lookup over 100,000 products, beside the same statement run bare.
#include "framework/C_PesquisaGlobal5.h"
#include "host/Module.h"
#include "platform/db/DataSet.h"

#include "bench/BenchSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool exec(QSqlDatabase &c, const QString &sql) {
    QSqlQuery q(c);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase c;
    if (!bench::openSession(&c))
        return 1;
    // A product list of lookup size, private to this session.
    if (!exec(c, QStringLiteral(
                     "create temporary table produto_lookup as"
                     " select g as codigo, 'Produto ' || g || case g % 7 when 0 then ' picanha' when 1"
                     " then ' costela' else ' acém' end as descricao, g % 13 as grupo"
                     " from generate_series(1, 100000) g")))
        return 1;
    module::Load();
    module::DBSync(QStringLiteral("host"));
    TF_PesquisaGlobal5 &d = *F_PesquisaGlobal5;

    const QString statement =
        QStringLiteral("select codigo as \"Código\", descricao as \"Descrição\", grupo as \"Grupo\""
                       " from produto_lookup");
    constexpr int runs = 7;
    std::vector<double> dialog, bare;
    int rows = 0, bareRows = 0;
    for (int i = 0; i < runs; ++i) {
        // The dialog: the caller's statement, then "picanha" in the description, as typed.
        d.Query->close();
        d.Query->params().clear();
        d.Query->sql() = lookup::wrap(statement, {});
        d.Query->open();
        d.cbCampo->clear();
        d.cbCampo->addItems(d.Query->fieldNames());
        d.cbCampo->setCurrentIndex(1);
        d.cbOperador->setCurrentIndex(2);
        d.edtPesquisa->setText(QStringLiteral("picanha"));
        QElapsedTimer t;
        t.start();
        d.Localizar();
        dialog.push_back(t.nsecsElapsed() / 1e6);
        rows = d.Query->recordCount();
        const QStringList text = d.Query->sql();
        // the dropped rows freed by a worker are not the bare run's cost
        db::DataSet::waitForFreedRows();

        // Bare: the same text and value through QSqlQuery, every value read.
        t.restart();
        QSqlQuery q(c);
        q.setForwardOnly(true);
        q.prepare(text.join(u'\n').replace(QStringLiteral(":pesquisa"), QStringLiteral("?")));
        q.addBindValue(QStringLiteral("%PICANHA%"));
        q.exec();
        const int cols = q.record().count();
        QVariant sink;
        bareRows = 0;
        while (q.next()) {
            for (int col = 0; col < cols; ++col)
                sink = q.value(col);
            ++bareRows;
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = bench::median(dialog), b = bench::median(bare);
    std::printf("lookup word search over 100000 products: %d rows (bare %d)\n", rows, bareRows);
    std::printf("  lookup dialog %.1f ms, bare query %.1f ms, ratio %.2f\n", a, b, a / b);
    module::Exit();
    return 0;
}
