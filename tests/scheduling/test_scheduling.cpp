#include "SchedulingFixture.h"

#include "dialogs/U_ProgramacaoOrdemProducaoDetalheMae.h"
#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/DataControls.h"
#include "platform/planner/WeekPlanner.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using Scheduling = SchedulingFixture;

namespace {
void digita(QLineEdit *e, const QString &text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

TEST_F(Scheduling, LinesOfTheUserAndAnEmptyChooserWithoutThem) {
    auto &w = abre();
    // active lines only, ordered by name; the first is chosen
    ASSERT_EQ(w.cbLinhaProducao->count(), 3);
    EXPECT_EQ(w.cbLinhaProducao->itemText(0), QStringLiteral("A Desossa"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabProgramada);
    EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabGenerica)));
    EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabIndustrializados)));

    ordem(1, 1, "localtimestamp(0)");
    database->exec("delete from tavro_pcp.usuario_linha_producao");
    auto &w2 = abre();
    EXPECT_EQ(w2.cbLinhaProducao->count(), 0);
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, BaseDateWindowIsOneMonthEitherSideInWholeDays) {
    struct Case {
        int id;
        const char *when;
    };
    const Case orders[] = {{1, "'2023-02-14 23:59'"}, {2, "'2023-02-15 00:00'"}, {3, "'2023-03-15 08:00'"},
                           {4, "'2023-04-15 10:00'"}, {5, "'2023-04-16 00:00'"}, {6, "null"},
                           {7, "'2023-02-28 06:00'"}, {8, "'2023-04-30 22:00'"}, {9, "'2023-05-01 00:00'"}};
    for (const Case &c : orders)
        ordem(c.id, 1, QString::fromLatin1(c.when));
    ordem(20, 3, "'2023-03-15 08:00'"); // another line
    abre();
    const struct {
        QDate base;
        QStringList listed;
    } table[] = {
        {QDate(2023, 3, 15), {"2", "7", "3", "4"}},
        // the last day of a month maps to the last day of the other month
        {QDate(2023, 3, 31), {"7", "3", "4", "5", "8"}},
    };
    for (const auto &t : table) {
        baseDate(t.base);
        EXPECT_EQ(linhas(), t.listed) << t.base.toString().toStdString();
    }
    // the planner starts with the month before the base date and shows one item per row
    EXPECT_EQ(window->plnProgramadas->month(), 2);
    EXPECT_EQ(window->plnProgramadas->items().size(), 5u);
}

TEST_F(Scheduling, IndustrialisedOrdersAreListedByDayOfThePeriod) {
    ordem(1, 2, "'2023-03-09 23:59'");
    ordem(2, 2, "'2023-03-10 00:00'");
    ordem(3, 2, "'2023-03-11 23:59'");
    ordem(4, 2, "'2023-03-12 00:00'");
    auto &w = abre(2);
    periodo(QDate(2023, 3, 10), QDate(2023, 3, 11));
    EXPECT_EQ(linhas(), (QStringList{"2", "3"}));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabIndustrializados);
    EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabProgramada)));
    EXPECT_TRUE(w.b_liberarOp->isVisible());
    EXPECT_TRUE(w.b_encerrar->isVisible());
    EXPECT_TRUE(w.grdIndustrializados->isBandVisible(w.BandaTurno));
    // shifts shown only for the shifts that exist
    EXPECT_TRUE(w.grdIndustrializados->isColumnVisible("TURNO3"));
    EXPECT_FALSE(w.grdIndustrializados->isColumnVisible("TURNO4"));
}

TEST_F(Scheduling, MotherOrdersComeFirstAndDisableTheOrderActions) {
    const QString dia = "'2023-03-15 00:00'";
    ordem(1, 1, dia);
    ordem(2, 1, dia, "liberado = 1");
    mae(1, 1, dia); // the same number as an order
    database->exec("update tavro_pcp.tabela_pcp set id_tabela_pcp_mae = 1 where id_tabela_pcp = 2");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    EXPECT_EQ(linhas(), (QStringList{"M 1", "1", "2"}));
    // planner positions within the day
    EXPECT_EQ(valor(0, "CAMPO_RESOURCE").toInt(), 0);
    EXPECT_EQ(valor(2, "CAMPO_RESOURCE").toInt(), 2);
    EXPECT_EQ(valor(0, "NUMERO_DESCRICAO_OP").toString(),
              QStringLiteral("OP Mãe: 1\nProcesso: Desossa\n\nMAE 1"));
    // planner colours: mother orange, unreleased grey, released and not processed light yellow in blue
    const planner::Item *m = w.plnProgramadas->item("1-1");
    const planner::Item *o1 = w.plnProgramadas->item("0-1");
    const planner::Item *o2 = w.plnProgramadas->item("0-2");
    ASSERT_TRUE(m && o1 && o2);
    EXPECT_EQ(m->textColor, QColor(0xFF, 0x8F, 0x20));
    EXPECT_EQ(o1->textColor, QColor(Qt::gray));
    EXPECT_EQ(o2->color, QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(o2->textColor, QColor(Qt::blue));

    const QList<QToolButton *> acoes{w.b_copiar,   w.B_Print,  w.b_insumos,
                                     w.b_encerrar, w.b_fechar, w.b_liberarOp};
    w.MainTable->setRecNo(0);
    for (QToolButton *b : acoes)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w.MainTable->setRecNo(2);
    for (QToolButton *b : acoes)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w.b_liberarOp->text(), QStringLiteral("&Desfazer Liberação"));
}

TEST_F(Scheduling, MarkingKeepsTheSelectionListsInStepAndWritesNothing) {
    ordem(1, 2, "localtimestamp(0)", "liberado = 1");
    ordem(2, 2, "localtimestamp(0)");
    ordem(3, 2, "localtimestamp(0)");
    mae(5, 2, "localtimestamp(0)");
    auto &w = abre(2);
    const qint64 antes = w.UPD_MainTable.statementsRun;
    EXPECT_FALSE(marca(linhaDe(5, 1), "SELECIONADO", true)); // a mother row cannot be marked
    for (int id : {1, 2, 3})
        ASSERT_TRUE(marca(linhaDe(id), "SELECIONADO", true));
    ASSERT_TRUE(marca(linhaDe(2), "SELECIONADO", false));
    EXPECT_EQ(OPsSelecionadas, (QList<int>{1, 3}));
    EXPECT_EQ(LegendasLiberacao, (QStringList{"&Desfazer Liberação", "&Liberar OP"}));
    EXPECT_EQ(w.b_liberarOp->text(), QStringLiteral("&Desfazer Liberação"));
    EXPECT_EQ(w.UPD_MainTable.statementsRun, antes);
    // any reload empties both lists
    w.AtualizaGrid();
    EXPECT_TRUE(OPsSelecionadas.isEmpty());
    EXPECT_TRUE(LegendasLiberacao.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, SelectAllInAGroupedGridAddsEachOrderOnce) {
    mae(7, 2, "localtimestamp(0)");
    ordem(1, 2, "localtimestamp(0)", "id_tabela_pcp_mae = 7");
    ordem(2, 2, "localtimestamp(0)", "id_tabela_pcp_mae = 7");
    ordem(3, 2, "localtimestamp(0)");
    auto &w = abre(2);
    w.b_selecionarTodos->click();
    QList<int> ids = OPsSelecionadas;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_EQ(LegendasLiberacao.size(), 3);
    EXPECT_EQ(valor(linhaDe(7, 1), "SELECIONADO").toInt(), 0);
    for (int id : {1, 2, 3})
        EXPECT_EQ(valor(linhaDe(id), "SELECIONADO").toInt(), 1);
    w.InverterSelecaoOP();
    for (int id : {1, 2, 3})
        EXPECT_EQ(valor(linhaDe(id), "SELECIONADO").toInt(), 0);
    EXPECT_EQ(OPsSelecionadas.size(), 3); // inverting leaves the lists alone
    w.b_desmarcarTodos->click();
    EXPECT_TRUE(OPsSelecionadas.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, AShiftClickAppliesToEveryMarkedOpenOrder) {
    ordem(1, 2, "localtimestamp(0)");
    ordem(2, 2, "localtimestamp(0)", "data_encerramento = localtimestamp(0)");
    ordem(3, 2, "localtimestamp(0)");
    ordem(4, 2, "localtimestamp(0)");
    database->exec(
        "insert into tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) values (10, 1), (30, 3)");
    abre(2);
    // an ended order keeps its activation and shifts
    EXPECT_FALSE(editavel(linhaDe(2), "TURNO2"));
    EXPECT_FALSE(editavel(linhaDe(2), "ATIVA_ENTRADA"));
    EXPECT_TRUE(editavel(linhaDe(1), "TURNO2"));
    database->exec("update tavro_pcp.tabela_pcp set data_encerramento = null where id_tabela_pcp = 2");
    window->AtualizaGrid();
    for (int id : {1, 2})
        ASSERT_TRUE(marca(linhaDe(id), "SELECIONADO", true));
    database->exec(
        "update tavro_pcp.tabela_pcp set data_encerramento = localtimestamp(0) where id_tabela_pcp = 2");
    window->MainTable->setRecNo(linhaDe(2));
    window->MainTable->edit();
    window->MainTable->fieldByName("DATA_ENCERRAMENTO").setValue("01/01/2023 00:00:00");
    window->MainTable->post();

    ASSERT_TRUE(marca(linhaDe(3), "TURNO2", true)); // an unmarked row
    EXPECT_EQ(sql("select string_agg(id_tabela_pcp || ':' || turno2, ' ' order by id_tabela_pcp) "
                  "from tavro_pcp.tabela_pcp"),
              QStringLiteral("1:1 2:0 3:0 4:0"));
    EXPECT_EQ(sql("select string_agg(id_ordem_producao || ':' || turno2, ' ' order by id_ordem_producao) "
                  "from tavro_pcp.ordem_producao"),
              QStringLiteral("10:1 30:0"));
    EXPECT_EQ(valor(linhaDe(3), "TURNO2").toInt(), 0);
    EXPECT_EQ(valor(linhaDe(1), "TURNO2").toInt(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, ANewOrderTakesTheNextPositionAndPriority) {
    for (int id : {1, 2, 3})
        ordem(id, 1, "cast(current_date as timestamp)");
    auto &w = abre();
    bool semFamilia = true;
    onNextModal([&](QWidget *dlg) {
        auto *ed = w.F_Detalhe;
        EXPECT_EQ(dlg, ed);
        EXPECT_TRUE(ed->rgOperacao->isEnabled());
        // no family: refused, nothing written
        QTest::mouseClick(ed->findChild<QToolButton *>("B_Grava"), Qt::LeftButton);
        semFamilia = textos().contains(QStringLiteral("ATENÇÃO: É necessário informar a família !"));
        digita(ed->edtFamilia, "10");
        digita(ed->edtDescricao, "nova");
        QTest::mouseClick(ed->findChild<QToolButton *>("B_Grava"), Qt::LeftButton);
        if (ed->isVisible()) {
            ADD_FAILURE() << textos().join(u'|').toStdString() << errors.join(u'|').toStdString();
            ed->reject();
        }
    });
    w.B_Novo->click();
    EXPECT_TRUE(semFamilia);
    EXPECT_EQ(sql("select count(*) from tavro_pcp.tabela_pcp"), "4");
    EXPECT_EQ(
        sql("select prioridade || ' ' || origem || ' ' || situacao || ' ' || operacao || ' ' || id_familia "
            "|| ' ' "
            "|| finaliza_ordem_automatico || ' ' || descricao || ' ' || (data_programacao = current_date) "
            "from tavro_pcp.tabela_pcp where id_tabela_pcp not in (1, 2, 3)"),
        QStringLiteral("4 P A P 1 1 NOVA true"));
    const int nova = linhas().size() - 1;
    EXPECT_EQ(valor(nova, "CAMPO_RESOURCE").toInt(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, EverySaveRunsTheChecksInOrder) {
    ordem(1, 1, "'2023-03-15 00:00'", "lote_abate_etiqueta = 1");
    ordem(2, 1, "'2023-03-15 00:00'", "lote_abate_etiqueta = 1");
    database->exec(R"(
        insert into tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) values (10, 1);
        insert into tavro_pcp.ordem_producao_lote (id_ordem_producao) values (10);
        insert into tavro_ven.entidade (id_entidade, codigo_entidade, nome) values (50, 500, 'Terceiro');
        insert into tavro_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, certificado_sanitario)
            values (70, 1, 50, 'CERT'), (71, 2, 50, 'OUTRA');
    )");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    const struct {
        int id;
        const char *field;
        QVariant value;
        const char *message; // empty: accepted
        const char *stored;  // read back after the save
    } table[] = {
        {1, "LOTE_ABATE_ETIQUETA", 0,
         "Não é permitido alterar o parâmetro \"Obrigatório Lote Abate nas Etiquetas produzidas\", existem "
         "Lotes de "
         "Abate informados na aba \"Pesagem Matéria-Prima\"",
         "lote_abate_etiqueta"},
        {2, "LOTE_ABATE_ETIQUETA", 0, "", "lote_abate_etiqueta"},
        {2, "DATA_PROGRAMACAO", QVariant(), "ATENÇÃO: É necessário informar a data de programação !",
         "to_char(data_programacao, 'DD/MM')"},
        {2, "ID_RECEPCAO_PRODUTO", 71,
         "Recepção não cadastrada ou não pertence a Empresa da Ordem de Produção!",
         "coalesce(id_recepcao_produto, 0)"},
        {2, "ID_RECEPCAO_PRODUTO", 70, "", "id_recepcao_produto"},
        {2, "CODIGO_ENTIDADE_TERC", 999, "Entidade não cadastrada como Fornecedor ou Cliente!",
         "coalesce(id_entidade_terceira, 0)"},
        {2, "CODIGO_ENTIDADE_TERC", 500, "", "id_entidade_terceira"},
        {2, "ID_LINHA_PRODUCAO", 4, "ATENÇÃO: A linha de produção informada está desativada !",
         "id_linha_producao"},
        {2, "ID_LINHA_PRODUCAO", 3, "", "id_linha_producao || origem"},
    };
    const char *expected[] = {"1", "0", "15/03", "0", "70", "0", "50", "1", "3M"};
    std::vector<msg::Request> first;
    int i = 0;
    for (const auto &t : table) {
        messages.clear();
        guard::run([&] {
            w.LocalizaOrdem(t.id, 0);
            w.MainTable->edit();
            w.MainTable->fieldByName(QString::fromLatin1(t.field)).setValue(t.value);
            w.MainTable->post();
        });
        const bool refused = w.MainTable->editing();
        if (refused)
            w.MainTable->cancel();
        EXPECT_EQ(refused, *t.message != 0) << i;
        EXPECT_EQ(textos(), *t.message ? QStringList{QString::fromUtf8(t.message)} : QStringList{}) << i;
        first.push_back(messages.empty() ? msg::Request{} : messages.front());
        EXPECT_EQ(sql(QStringLiteral("select %1 from tavro_pcp.tabela_pcp where id_tabela_pcp = %2")
                          .arg(QString::fromLatin1(t.stored))
                          .arg(t.id)),
                  QString::fromLatin1(expected[i]))
            << i;
        ++i;
    }
    EXPECT_EQ(first[0].icon, msg::Icon::Warning);
    EXPECT_EQ(first[2].icon, msg::Icon::Error);
    EXPECT_EQ(first[3].title, QStringLiteral("Atenção"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, MovingAPlannerItemSavesThroughTheChecks) {
    ordem(1, 1, "'2023-03-15 00:00'");
    ordem(2, 1, "'2023-03-16 00:00'");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    database->exec("update tavro_pcp.linha_producao set ativa = 0 where id_linha_producao = 1");
    EXPECT_FALSE(w.MoveItem(linhaDe(1), QDateTime(QDate(2023, 3, 20), QTime(0, 0))));
    EXPECT_EQ(textos(), QStringList{"ATENÇÃO: A linha de produção informada está desativada !"});
    database->exec("update tavro_pcp.linha_producao set ativa = 1 where id_linha_producao = 1");
    EXPECT_TRUE(w.MoveItem(linhaDe(1), QDateTime(QDate(2023, 3, 16), QTime(0, 0))));
    EXPECT_EQ(sql("select to_char(data_programacao, 'DD/MM HH24:MI') from tavro_pcp.tabela_pcp where "
                  "id_tabela_pcp = 1"),
              QStringLiteral("16/03 00:00"));
    EXPECT_EQ(valor(linhaDe(1), "CAMPO_RESOURCE").toInt(), 1); // after the order already there
}

TEST_F(Scheduling, MotherOrdersAreCreatedAndDeletedDetachingTheirOrders) {
    ordem(1, 1, "'2023-03-15 00:00'");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    onNextModal([&](QWidget *dlg) {
        EXPECT_EQ(dlg, w.F_DetalheMae);
        digita(w.F_DetalheMae->edtDescricao, "grupo");
        digita(w.F_DetalheMae->edtProgramacao, "15/03/2023");
        QTest::mouseClick(w.F_DetalheMae->findChild<QToolButton *>("B_Grava"), Qt::LeftButton);
    });
    w.b_novaOpMae->click();
    ASSERT_EQ(sql("select count(*) from tavro_pcp.tabela_pcp_mae"), "1");
    const QString mae = sql("select id_tabela_pcp_mae from tavro_pcp.tabela_pcp_mae");
    EXPECT_EQ(sql("select descricao || ' ' || id_linha_producao || ' ' || codigo_empresa from "
                  "tavro_pcp.tabela_pcp_mae"),
              QStringLiteral("GRUPO 1 1"));
    database->exec("update tavro_pcp.tabela_pcp set id_tabela_pcp_mae = " + mae);
    w.AtualizaGrid();
    ASSERT_EQ(linhas(), (QStringList{"M " + mae, "1"}));

    w.MainTable->setRecNo(0);
    answers = {msg::Button::Yes};
    w.B_Exclui->click();
    EXPECT_EQ(messages.back().text, "Deseja excluir a OP Mãe " + mae + "?");
    EXPECT_EQ(sql("select count(*) from tavro_pcp.tabela_pcp_mae"), "0");
    EXPECT_EQ(sql("select coalesce(id_tabela_pcp_mae, 0) from tavro_pcp.tabela_pcp"), "0");
    EXPECT_EQ(linhas(), QStringList{"1"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, DeletingAnOrderAsksAndAnOrderWithDependantsStays) {
    ordem(1, 1, "'2023-03-15 00:00'");
    ordem(2, 1, "'2023-03-15 00:00'");
    database->exec("insert into tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) values (10, 2)");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    answers = {msg::Button::Yes, msg::Button::Yes};
    w.LocalizaOrdem(1, 0);
    w.B_Exclui->click();
    w.LocalizaOrdem(2, 0);
    w.B_Exclui->click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(sql("select string_agg(id_tabela_pcp::text, ' ') from tavro_pcp.tabela_pcp"), "2");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(linhas(), QStringList{"2"});
}

TEST_F(Scheduling, GenericOrdersAreListedBySituationAndFindStaysOnTheirTab) {
    database->exec("update tavro_pcp.parametros set usa_ordem_producao_generica = 1");
    ordem(1, 1, "null");
    ordem(2, 1, "null", "situacao = 'P'");
    ordem(3, 1, "localtimestamp(0)");
    ordem(4, 3, "null"); // another line
    auto &w = abre();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabGenerica);
    EXPECT_EQ(linhas(), QStringList{"1"});
    w.rbPausa->click();
    EXPECT_EQ(linhas(), QStringList{"2"});
    w.B_Localiza->click();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabGenerica);
    EXPECT_TRUE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabProgramada)));
    // generic rows: red for a paused order
    grid::CellStyle style;
    w.grdGenericas->cellStyleCallback()({0, QStringLiteral("DESCRICAO")}, style);
    EXPECT_EQ(style.text, QColor(Qt::red));
    // the dated tab lists the dated orders
    w.PageControl1->setCurrentWidget(w.TabProgramada);
    EXPECT_EQ(linhas(), QStringList{"3"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Scheduling, TheEditorWritesOnlyWhatChangedKeepingAnotherPlannersChange) {
    ordem(1, 1, "'2023-03-15 00:00'");
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    // another planner changes the quantity after the list was read
    database->exec("update tavro_pcp.tabela_pcp set quantidade = 77 where id_tabela_pcp = 1");
    w.LocalizaOrdem(1, 0);
    onNextModal([&](QWidget *) {
        auto *ed = w.F_Detalhe;
        EXPECT_EQ(ed->edtOrdemDeProducao->text(), QStringLiteral("1"));
        digita(ed->edtDescricao, "trocada");
        QTest::mouseClick(ed->findChild<QToolButton *>("B_Grava"), Qt::LeftButton);
        if (ed->isVisible())
            ed->reject();
    });
    w.B_Altera->click();
    EXPECT_EQ(sql("select descricao || ' ' || quantidade from tavro_pcp.tabela_pcp"),
              QStringLiteral("TROCADA 77"));
    EXPECT_EQ(linhas(), QStringList{"1"}); // reloaded on the same order
    EXPECT_EQ(valor(0, "QUANTIDADE").toInt(), 77);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
