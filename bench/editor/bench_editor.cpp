// The order editor opened on the plant's large order (500 items, 2,000 raw-material lines, 5,000
// inputs) from the double click on its planner item to its first paint, beside the editor's statements run
// bare with the same parameters (the rows fetched and nothing around them).
#include "bench/BenchModule.h"
#include "editor/ItensSql.h"
#include "editor/MateriaPrimaSql.h"
#include "editor/ProgramacaoDetalheSql.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "host/Module.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/planner/WeekPlanner.h"
#include "scheduling/U_ProgramacaoOrdemProducao.h"
#include "session/Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <optional>

namespace {

// Runs one statement given as a list of lines, with the parameters that bind fills in. It reads
// every row into a scratch vector and returns what bench::readAll returns, which bare() adds up as
// its row count.
int fetch(const QStringList &sql, const std::function<void(db::Params &)> &bind) {
    db::Query q(DataBase());
    q.sql() = sql;
    bind(q.params());
    q.open();
    std::vector<QVariant> sink;
    return bench::readAll(q, sink);
}

// The statements the editor runs on opening, bare.
double bare(double id, double linha, double empresa, int *rows) {
    // One timer covers all seven statements, the three configuration reads included, so the bare
    // time stands against the whole opening of the editor.
    QElapsedTimer t;
    t.start();
    // The parameters shared by the three lists and the status read are the order id and T1 to T4,
    // each at -1. Each list below applies these first and then adds its own.
    auto ordem = [id](db::Params &p) {
        p.setFloat(QStringLiteral("ID_TABELA_PCP"), id);
        for (int n = 1; n <= 4; ++n)
            p.setFloat(QStringLiteral("T%1").arg(n), -1);
    };
    *rows = 0;
    // The line, user-line and company reads are timed but not added to *rows. Since *rows was
    // zeroed above, it ends as the sum of the three lists of this run only, which main compares
    // with the editor's three datasets.
    fetch(detalhe_sql::ConfiguracaoLinha(),
          [linha](db::Params &p) { p.setFloat(QStringLiteral("ID_LINHA_PRODUCAO"), linha); });
    fetch(detalhe_sql::LinhaDoUsuario(),
          [linha](db::Params &p) { p.setFloat(QStringLiteral("ID_LINHA_PRODUCAO"), linha); });
    fetch(detalhe_sql::ParametrosEmpresa(),
          [empresa](db::Params &p) { p.setFloat(QStringLiteral("CODIGO_EMPRESA"), empresa); });
    // The lists with the statements their tabs put on them, not the shorter ones they are built with.
    *rows += fetch(materia_sql::Lista(), [&](db::Params &p) {
        ordem(p);
        p.setFloat(QStringLiteral("SOBRA"), 0);
    });
    *rows += fetch(itens_sql::Itens(), [&](db::Params &p) {
        ordem(p);
        p.setFloat(QStringLiteral("ID_LINHA_PRODUCAO"), linha);
        p.setText(QStringLiteral("TIPO_ORDEM"), QStringLiteral("P"));
        p.setFloat(QStringLiteral("CODIGO_EMPRESA"), 0);
    });
    *rows += fetch(materia_sql::Insumos(), [&](db::Params &p) {
        ordem(p);
        p.setFloat(QStringLiteral("ID_TABELA_PCP_ENCERRAMENTO"), 0);
    });
    // The status read takes only the shared order parameters and is not counted.
    fetch(detalhe_sql::StatusOrdem(), ordem);
    return bench::ms(t);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase session;
    // When the module cannot be opened, the run stops with exit code 1 before any query.
    if (!bench::openModule(&session, msg::Button::No))
        return 1;
    // Only the first row is read, as id, line, the line's company and the programming date cast to
    // a date; eof means no order is described as 'OP GRANDE'.
    db::Query grande(DataBase(),
                     QStringLiteral("select t.id_tabela_pcp, t.id_linha_producao, l.codigo_empresa,"
                                    " cast(t.data_programacao as date) from tavro_pcp.tabela_pcp t"
                                    " join tavro_pcp.linha_producao l using (id_linha_producao)"
                                    " where t.descricao = 'OP GRANDE'"));
    grande.open();
    if (grande.eof()) {
        std::fprintf(stderr, "no large order: build the plant with scale 10 or more\n");
        return 1;
    }
    const double id = grande.value(0).toDouble(), linha = grande.value(1).toDouble(),
                 empresa = grande.value(2).toDouble();
    const QDate dia = grande.value(3).toDate();
    // Ties every production line and every company to the session user. With "on conflict do
    // nothing", a rerun keeps the rows already there instead of failing on them.
    db::Query(DataBase(),
              QStringLiteral("insert into tavro_pcp.usuario_linha_producao select id_linha_producao, "
                             "session_user from tavro_pcp.linha_producao on conflict do nothing"))
        .execSql();
    db::Query(DataBase(),
              QStringLiteral("insert into tavro.usuario_empresa (codigo_empresa) select codigo_empresa "
                             "from tavro_fis.empresa on conflict do nothing"))
        .execSql();

    // The window is shown and its events processed before the line is chosen, then the date is set
    // and the list is searched. LocalizaOrdem returning false ends the run with code 1.
    TF_ProgramacaoOrdemProducao w;
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    w.EscolheLinha(linha);
    w.cxDatePeriodo->setDate(dia);
    w.Localiza();
    if (!w.LocalizaOrdem(id, 0)) {
        std::fprintf(stderr, "the large order is not listed\n");
        return 1;
    }
    // The planner double-clicks the order's item on the week planner, scrolled to it as a person does.
    planner::WeekPlanner *p = w.plnProgramadas;
    // The key is "0-" followed by the id with no decimals; for example id 4711.0 gives "0-4711",
    // never an exponent form.
    const QString key = QStringLiteral("0-") + QString::number(id, 'f', 0);
    // The item's centre on screen, or none when the planner does not hold it.
    auto noPlanner = [&]() -> std::optional<QPointF> {
        QApplication::processEvents(); // the planner takes the list's items when it comes to it
        QRect r = p->itemRect(key);
        // An empty rectangle means the planner has not placed the item.
        if (r.isEmpty())
            return std::nullopt;
        // Scrolls so the item's left edge sits 8 px inside the viewport and its top at mid-height.
        // For example, with the bar at 100 and r.left() at 500, the value becomes 592 and the
        // item's left moves from 500 to 8.
        p->horizontalScrollBar()->setValue(p->horizontalScrollBar()->value() + r.left() - 8);
        p->verticalScrollBar()->setValue(p->verticalScrollBar()->value() + r.top() -
                                         p->viewport()->height() / 2);
        // The rectangle is read again because scrolling moved it. If the bars reached the end of
        // their range and the centre is still outside the viewport, no point is returned rather
        // than a click landing elsewhere.
        r = p->itemRect(key);
        if (!p->viewport()->rect().contains(r.center()))
            return std::nullopt;
        return QPointF(r.center());
    };
    std::vector<double> abre, nua;
    int linhas = 0, rows = 0;
    // Five openings, each followed by one bare run, so the two medians draw on the same
    // conditions.
    for (int i = 0; i < 5; ++i) {
        const std::optional<QPointF> centro = noPlanner();
        if (!centro) {
            std::fprintf(stderr, "the large order is not on the planner (item %s)\n", qPrintable(key));
            return 1;
        }
        QElapsedTimer t;
        // The zero timer is queued before the clicks, so it fires from the first event loop that
        // runs after them. It grabs the editor, records the time since t.start(), counts the rows
        // and rejects the editor so the next round can open it again.
        QTimer::singleShot(0, &w, [&] {
            TF_ProgramacaoOrdemProducaoDetalhe *ed = w.F_Detalhe;
            ed->grab(); // the first paint
            abre.push_back(bench::ms(t));
            // Sums the same three lists that bare() sums, so the two counts can be compared.
            linhas = ed->Q_ItemTabelaPCP->recordCount() + ed->Q_OrdemProducao->recordCount() +
                     ed->Q_Insumos->recordCount();
            ed->reject();
        });
        // A double click as the system delivers it: press, release, the double click, release.
        t.start();
        // The button argument is the state after each event, so the releases carry NoButton and
        // the others LeftButton. The local and global positions both come from the same centre,
        // mapped through the viewport.
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, *centro, p->viewport()->mapToGlobal(*centro), Qt::LeftButton,
                          tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p->viewport(), &e);
        }
        // abre gains exactly one entry per round only if the timer ran while the clicks were being
        // delivered.
        if (abre.size() != size_t(i + 1)) {
            std::fprintf(stderr, "the editor did not open\n");
            return 1;
        }
        // rows is overwritten on each round, so the comparison below uses the last bare run.
        nua.push_back(bare(id, linha, empresa, &rows));
    }
    // The ratio is between the two medians, not a median of per-round ratios.
    std::printf(
        "opening the editor on an order of %d list rows (to its first paint): %.1f ms, bare statements "
        "%.1f ms, ratio %.2f\n",
        linhas, bench::median(abre), bench::median(nua), bench::median(abre) / bench::median(nua));
    // A count mismatch is only reported; the run still ends with 0.
    if (rows != linhas)
        std::fprintf(stderr, "row counts differ: %d vs %d\n", linhas, rows);
    return 0;
}
