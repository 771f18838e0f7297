// The order list statement: the same rows as the list computed row by row, generic orders by
// situation on every line type, planner positions by day, and a filter on the real list.
#include "SchedulingFixture.h"

#include "framework/C_FiltroGlobal2.h"
#include "platform/db/Query.h"
#include "scheduling/ProgramacaoSql.h"
#include "tests/framework/FiltroDialogo.h"

#include <QFile>
#include <QMap>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Fixture for comparing the order list statement with the older row-by-row statement, plus the
// window's list behaviour.
class ListaOrdens : public SchedulingFixture {
protected:
    // Every floor state an order can be in (situation x ending and closing x history), each on
    // the deboning and the industrialised line, programmed in March 2023 and undated; items with
    // and without a processed need; two mother orders with some of them.
    void casos() {
        // Builds 5 situations × 3 closing states × 7 history cases × 4 line/dated pairs, giving
        // 420 orders with id n. quantidade holds the history case (0..6), and the history insert
        // joins on it; case 0 gets no history. Dated orders spread over March by n%29 days and n%3
        // eight-hour shifts.
        database->exec(R"(
            insert into tavro_ven.produto (sequencial_produto, codigo_produto, descricao) values (1, '1', 'P');
            insert into tavro_pcp.processo values (2, 'Embalagem');
            insert into tavro_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao,
                id_processo, sequencia) values (2, 2, 2, 2);
            insert into tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, descricao, origem,
                prioridade, data_programacao, id_familia, situacao, data_encerramento, data_fechamento,
                usuario_fechamento, quantidade, liberado, turno2, ativa_entrada)
            select n, 1, linha, 'OP ' || n, case when linha = 2 then 'I' else 'P' end, n % 4,
                   case when datada then timestamp '2023-03-01 05:00' + (n % 29) * interval '1 day'
                                         + (n % 3) * interval '8 hours' end,
                   1, sit, case when fech >= 1 then timestamp '2023-03-20 10:00' end,
                   case when fech = 2 then timestamp '2023-03-21 10:00' end, case when fech = 2 then 'x' end,
                   hist, n % 2, n % 2, n % 2
              from (select row_number() over () as n, *
                      from (values ('A'), ('C'), ('P'), ('W'), ('X')) s(sit),
                           (values (0), (1), (2)) f(fech), generate_series(0, 6) h(hist),
                           (values (1, true), (2, true), (1, false), (2, false)) l(linha, datada)) c;
            -- history by case: none; open A, E, S; stopped; stopped then open S; ran and closed
            insert into tavro_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, data_fim, situacao)
            select t.id_tabela_pcp, timestamp '2023-03-01' + k * interval '1 hour',
                   case when k < v.passos or v.fecha then timestamp '2023-03-01' + (k + 1) * interval '1 hour' end,
                   v.codigos[k]
              from tavro_pcp.tabela_pcp t
              join (values (1, 1, false, array['A']), (2, 1, false, array['E']), (3, 1, false, array['S']),
                           (4, 1, true, array['P']), (5, 3, false, array['E', 'P', 'S']),
                           (6, 2, true, array['E', 'A'])) v(caso, passos, fecha, codigos)
                on v.caso = t.quantidade
              cross join generate_series(1, 3) k
             where k <= v.passos
             order by t.id_tabela_pcp, k;
            insert into tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, id_processo)
            select id_tabela_pcp * 10 + k, id_tabela_pcp, 1, case when k = 1 then 1 + id_tabela_pcp % 2 else 1 end
              from tavro_pcp.tabela_pcp, generate_series(1, 2) k where id_tabela_pcp % 3 <> 0;
            insert into tavro_pcp.necessidade_bruta (id_necessidade_bruta, id_item_tabela_pcp, processado)
            select id_item_tabela_pcp, id_item_tabela_pcp, id_tabela_pcp % 3 - 1
              from tavro_pcp.item_tabela_pcp where id_item_tabela_pcp % 10 = 2;
            insert into tavro_mat.material (codigo_material, nome) values (1, 'Sal');
            insert into tavro_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, codigo_material)
            select id_tabela_pcp, id_tabela_pcp, 1 from tavro_pcp.tabela_pcp where id_tabela_pcp % 5 = 0;
        )");
        mae(1, 1, "'2023-03-15 00:00'");
        mae(2, 2, "'2023-03-10 00:00'");
        // Every seventh order gets mother 1 or 2 by parity: id 7 gets 2 and id 14 gets 1.
        database->exec("update tavro_pcp.tabela_pcp set id_tabela_pcp_mae = 1 + id_tabela_pcp % 2 "
                       "where id_tabela_pcp % 7 = 0");
        // the package functions as they were, for the row-by-row list
        database->exec(R"(
            create function pg_temp.situacao_historico_anterior(p numeric) returns varchar language sql stable as $$
                select h.situacao from tavro_pcp.historico_horas_tabela_pcp h where h.id_tabela_pcp = p
                 order by h.id_historico_horas_tabela_pcp desc limit 1 $$;
            create function pg_temp.situacao_tabela_pcp_anterior(p numeric) returns text language sql stable as $$
                select case when t.situacao = 'X' then 'Cancelada' when t.data_fechamento is not null then 'Fechada'
                            when t.data_encerramento is not null then 'Encerrada'
                            when t.situacao = 'W' then 'Ag.Aprovação' when t.situacao = 'P' then 'Pausa'
                            when h.existe and not h.aberto then 'Finalizada' else 'Iniciada' end
                  from tavro_pcp.tabela_pcp t
                 cross join lateral (select count(*) > 0 as existe,
                                            count(*) filter (where x.data_fim is null) > 0 as aberto
                                       from tavro_pcp.historico_horas_tabela_pcp x
                                      where x.id_tabela_pcp = t.id_tabela_pcp) h
                 where t.id_tabela_pcp = p $$;
        )");
    }

    // The rows of a statement by (TABELA_MAE, ID_TABELA_PCP), every column but the position and the
    // old list's sort keys (the new one sorts on the listed columns).
    QMap<QString, QString> linhasDe(const QStringList &sql, const QString &tipo, const QString &situacao,
                                    int linha) {
        // Both statements get the same parameters: base date 15/03/2023 and the whole of March as
        // the range.
        db::Query q(DataBase());
        q.sql() = sql;
        q.params().setText(QStringLiteral("TIPO"), tipo);
        q.params().setText(QStringLiteral("SITUACAO"), situacao);
        q.params().setFloat(QStringLiteral("ID_LINHA_PRODUCAO"), linha);
        q.params().setDate(QStringLiteral("DATA_BASE"), QDateTime(QDate(2023, 3, 15), QTime()));
        q.params().setDate(QStringLiteral("DATA_INICIO"), QDateTime(QDate(2023, 3, 1), QTime()));
        q.params().setDate(QStringLiteral("DATA_FINAL"), QDateTime(QDate(2023, 3, 31), QTime()));
        q.open();
        // Null values are written as <null> so that they differ from empty strings.
        const QStringList names = q.fieldNames();
        QMap<QString, QString> out;
        for (; !q.eof(); q.next()) {
            QStringList values;
            for (int c = 0; c < names.size(); ++c)
                if (names[c].compare(QStringLiteral("campo_resource"), Qt::CaseInsensitive) != 0 &&
                    !names[c].startsWith(QStringLiteral("campo_order"), Qt::CaseInsensitive))
                    values << names[c] + u'=' +
                                  (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            // The key is mother-id. QMap::insert replaces an existing key, so two rows with the
            // same key would count once.
            out.insert(q.value(QStringLiteral("tabela_mae")).toString() + u'-' +
                           q.value(QStringLiteral("id_tabela_pcp")).toString(),
                       values.join(u' '));
        }
        return out;
    }

    // Reads the older statement from the file named by PCP_LISTA_ANTERIOR, split into lines. It
    // uses EXPECT because it returns a value.
    static QStringList anterior() {
        QFile f(QStringLiteral(PCP_LISTA_ANTERIOR));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << PCP_LISTA_ANTERIOR;
        return QString::fromUtf8(f.readAll()).split(u'\n');
    }
};

} // namespace

TEST_F(ListaOrdens, SetBasedListGivesTheRowByRowListsRows) {
    casos();
    const struct {
        const char *tipo, *situacao;
        int linha;
        int minimo; // rows at least, so that an empty pair cannot pass
    } table[] = {
        {"P", "A", 1, 100},
        {"P", "A", 2, 100},
        {"P", "A", 0, 200},
        // generic orders of a deboning line (the old list also gave the mothers here)
        {"G", "A", 1, 20},
        {"G", "C", 1, 20},
        {"G", "P", 1, 20},
    };
    for (const auto &c : table) {
        const QString ctx = QStringLiteral("%1 %2 line %3").arg(c.tipo, c.situacao).arg(c.linha);
        // antes is not const, because generic cases drop the old list's mother-1 rows below.
        QMap<QString, QString> antes = linhasDe(anterior(), c.tipo, c.situacao, c.linha);
        const QMap<QString, QString> agora = linhasDe(programacao::SqlOrdens(), c.tipo, c.situacao, c.linha);
        // Keys starting with "1-" are rows whose tabela_mae is 1.
        if (QString::fromLatin1(c.tipo) == u"G")
            antes.removeIf([](auto i) { return i.key().startsWith(u"1-"); });
        EXPECT_GE(agora.size(), c.minimo) << ctx.toStdString();
        // The keys are compared first, so a missing or extra row is reported before any value
        // mismatch.
        ASSERT_EQ(agora.keys(), antes.keys()) << ctx.toStdString();
        for (auto i = antes.cbegin(); i != antes.cend(); ++i)
            ASSERT_EQ(agora.value(i.key()), i.value())
                << ctx.toStdString() << " row " << i.key().toStdString();
    }
    // every displayed situation and history code is among the compared rows
    const QMap<QString, QString> todas = linhasDe(programacao::SqlOrdens(), "P", "A", 0);
    QSet<QString> vistos;
    for (const QString &row : todas) {
        // Finds the situation column in the joined row and drops the leading space. section then
        // cuts at the next space, which works because no listed situation contains a space.
        const int i = int(row.indexOf(QStringLiteral(" situacao_tabela_pcp=")));
        vistos << row.mid(i + 1).section(u' ', 0, 0);
    }
    // Each displayed situation must occur at least once, so the generated cases cover every branch
    // of the situation logic.
    for (const char *s : {"Programada", "Iniciada", "Finalizada", "Cancelada", "Fechada", "Encerrada",
                          "Pausa", "Ag.Aprovação", "Ativa", "Desativada"})
        EXPECT_TRUE(vistos.contains(QStringLiteral("situacao_tabela_pcp=") + QString::fromUtf8(s))) << s;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ListaOrdens, GenericListShowsTheUndatedOrdersOfTheSituationOnEveryLineType) {
    // Turns on generic orders so the generic tab lists undated orders.
    database->exec("update tavro_pcp.parametros set usa_ordem_producao_generica = 1");
    ordem(1, 2, "null");
    ordem(2, 2, "null", "situacao = 'C'");
    ordem(3, 2, "localtimestamp(0)");
    ordem(4, 1, "null");
    mae(1, 2, "localtimestamp(0)");
    mae(2, 1, "localtimestamp(0)");
    auto &w = abre();
    w.EscolheLinha(2);
    w.PageControl1->setCurrentWidget(w.TabGenerica);
    const struct {
        QRadioButton *radio;
        QStringList listed;
    } table[] = {{w.rbAtiva, {"1"}}, {w.rbConcluida, {"2"}}, {w.rbPausa, {}}};
    for (const auto &c : table) {
        c.radio->click();
        // Clicking a situation keeps the generic tab current.
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabGenerica);
        EXPECT_EQ(linhas(), c.listed) << c.radio->text().toStdString();
    }
    // a deboning line: its own undated order, never a mother order
    w.EscolheLinha(1);
    w.PageControl1->setCurrentWidget(w.TabGenerica);
    w.rbAtiva->click();
    EXPECT_EQ(linhas(), QStringList{"4"});
    w.rbPausa->click();
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ListaOrdens, PlannerPositionsCountTheOrdersOfTheDayByTime) {
    // three orders of a day at different hours, entered out of order, and a mother order of the day
    ordem(1, 1, "'2023-03-15 21:00'");
    ordem(2, 1, "'2023-03-15 05:00'");
    ordem(3, 1, "'2023-03-15 13:00'");
    ordem(4, 1, "'2023-03-16 05:00'");
    ordem(5, 3, "'2023-03-15 05:00'"); // another line
    mae(1, 1, "'2023-03-15 00:00'");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    QMap<QString, int> posicao;
    // Row r of the table matches entry r of linhas(), so each label is paired with its
    // CAMPO_RESOURCE.
    for (int r = 0; r < w.MainTable->recordCount(); ++r)
        posicao.insert(linhas().at(r), valor(r, "CAMPO_RESOURCE").toInt());
    const QMap<QString, int> esperado{{"M 1", 0}, {"2", 1}, {"3", 2}, {"1", 3}, {"4", 0}};
    EXPECT_EQ(posicao, esperado);

    // moving an order onto the day puts it after the day's rows
    database->exec("update tavro_pcp.tabela_pcp set data_programacao = '2023-03-16 05:00' "
                   "where id_tabela_pcp = 1");
    w.Localiza();
    w.LocalizaOrdem(4, 0);
    w.MainTable->edit();
    // The day now holds the mother (0), order 2 (1) and order 3 (2). Order 4 at 08:00 takes 3,
    // after the day's rows, although by its hour it would come between orders 2 and 3.
    w.MainTable->fieldByName(QStringLiteral("DATA_PROGRAMACAO"))
        .setValue(QDateTime(QDate(2023, 3, 15), QTime(8, 0)));
    w.MainTable->post();
    EXPECT_EQ(valor(linhaDe(4), "CAMPO_RESOURCE").toInt(), 3) << "the day has a mother and two orders";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ListaOrdens, ANewOrderTakesTheNextPositionOfItsDayOnItsLine) {
    for (const char *hora : {"05:00", "13:00", "21:00"})
        ordem(QString::fromLatin1(hora).left(2).toInt(), 1,
              QStringLiteral("current_date + time '%1'").arg(QString::fromLatin1(hora)));
    ordem(30, 3, "cast(current_date as timestamp)"); // another line's order of the day
    auto &w = abre();
    w.MainTable->append();
    EXPECT_EQ(w.MainTable->fieldByName(QStringLiteral("CAMPO_RESOURCE")).asInteger(), 3);
    EXPECT_EQ(w.MainTable->fieldByName(QStringLiteral("PRIORIDADE")).asInteger(), 22);
    // Cancel discards the appended row so nothing is saved.
    w.MainTable->cancel();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ListaOrdens, TheFilterNarrowsTheOrderList) {
    ordem(1, 1, "'2023-03-15 05:00'", "descricao = 'Desossa dianteiro'");
    ordem(2, 1, "'2023-03-15 13:00'", "descricao = 'Desossa traseiro', situacao = 'P'");
    ordem(3, 1, "'2023-03-16 05:00'", "descricao = 'Tendal'");
    mae(1, 1, "'2023-03-15 00:00'");
    // Installs the global filter dialog used by filtraPeloDialogo.
    TF_FiltroGlobal2::Instala();
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    ASSERT_EQ(linhas(), (QStringList{"M 1", "1", "2", "3"}));

    // Each row is a connector, a column, an operator and a value.
    auto filtra = [&](const QList<QStringList> &rows) { filtraPeloDialogo(w, rows); };
    // CONTENDO keeps both "Desossa" orders and drops the mother and order 3.
    filtra({{"E", "descricao", "CONTENDO", "Desossa"}});
    EXPECT_EQ(linhas(), (QStringList{"1", "2"}));
    // a derived column, and two criteria joined by OU
    filtra({{"E", "situacao_tabela_pcp", "IGUAL", "Pausa"}, {"OU", "id_tabela_pcp", "IGUAL", "3"}});
    EXPECT_EQ(linhas(), (QStringList{"2", "3"}));
    EXPECT_FALSE(textos().contains(QStringLiteral("Erro no Critério de Seleção!")))
        << textos().join(u'|').toStdString();
    // Resets the filter dialog runner set for this test.
    setFilterDialogRunner(nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
