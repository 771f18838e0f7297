/*
 * Tests the copy dialog for production orders against orders seeded in the fixture's database.
 * copia() opens the dialog from the scheduling window on a chosen order, runs the test's action in
 * it and then closes it. ok() presses OK in that action. Messages are recorded in `messages` and
 * answered in turn from `answers`, so each case sets its answers before pressing OK. Results are
 * read back as SQL aggregates, with ordens() giving the header count. The last tests call the
 * copia_ordem functions directly without widgets: the batch list, the copy with a progress
 * callback and the lookup statements.
 */
#include "SchedulingFixture.h"

#include "framework/NumEdit.h"
#include "scheduling/CopiaOrdem.h"
#include "scheduling/U_ProgramacaoOrdemProducaoCopiar.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

// Orders of the deboning line on 15/03/2023: 1 a clean order with raw material, 2 a product on
// two items, 3 only a product outside the yield rules, 4 one product in and one out, 5 no
// description. A hanging line (T) limits slaughter dates to two days back.
class Copia : public SchedulingFixture {
protected:
    void SetUp() override {
        SchedulingFixture::SetUp();
        database->exec(R"(
            insert into tavro_mat.unidade_medida values ('KG', 'Quilo'), ('CX', 'Caixa');
            insert into tavro_mat.material (codigo_material, nome, tipo_material) values
                (1021, 'Carne', 'P'), (1099, 'Tempero', 'I');
            insert into tavro_ven.linha (sequencial_linha, codigo_linha, descricao, origem) values (1, 'L1', 'Cortes', 'P');
            insert into tavro_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha)
                values (21, '40010', 'Alcatra', 1021, 1), (22, '40011', 'Picanha', 1021, 1),
                       (23, '40012', 'Tempero Pronto', 1099, 1);
            insert into tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
                dias_limite_data_abate) values (5, 1, 'E Tendal', 'T', 2);
            insert into tavro_pcp.usuario_linha_producao values (5, session_user);
            select setval('tavro_pcp.sq_item_tabela_pcp', 1000), setval('tavro_pcp.sq_ordem_producao', 1000);
        )");
        const QString dia = "'2023-03-15 00:00'";
        for (int id : {1, 2, 3, 4, 5})
            ordem(id, 1, dia, "quantidade = 130");
        // Only order 1 has ordem_producao rows (100 and 101), so it is the only source whose raw
        // material can be copied. Item 10 carries sif 77, a slaughter date and a trace code. Item
        // 11 has sif 77 but no trace code.
        database->exec(R"(
            update tavro_pcp.tabela_pcp set descricao = null where id_tabela_pcp = 5;
            insert into tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa,
                sequencial_produto, quantidade_produzir, tipo_unidade_medida, sif, data_abate, rastreabilidade) values
                (10, 1, 1, 21, 10, 'U', 77, '2023-03-14', 'R1'), (11, 1, 1, 22, 11, 'P', 77, null, null),
                (20, 2, 1, 22, 5, 'U', null, null, null), (21, 2, 1, 22, 6, 'U', null, null, null),
                (30, 3, 1, 23, 2, 'P', null, null, null),
                (40, 4, 1, 21, 3, 'U', null, null, null), (41, 4, 1, 23, 4, 'P', null, null, null),
                (50, 5, 1, 21, 9, 'U', null, null, null);
            insert into tavro_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa,
                sequencial_produto, quantidade, data_abate, sobra) values
                (100, 1, 1, 21, 40, '2023-03-14', 0), (101, 1, 1, 22, 12, '2023-03-14', 0);
        )");
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return a value. When some other
    // modal opened, it returns null and callers must check for that.
    TF_ProgramacaoOrdemProducaoCopiar *dialogo(QWidget *w) {
        auto *d = qobject_cast<TF_ProgramacaoOrdemProducaoCopiar *>(w);
        EXPECT_TRUE(d) << "the copy dialog did not open";
        return d;
    }
    // Opens the copy dialog from the window on order `id` and runs `action` in it.
    void copia(int id, std::function<void(TF_ProgramacaoOrdemProducaoCopiar &)> action) {
        // Selecting the source row first is required, since the window's copy button refuses
        // without a valid order.
        ASSERT_TRUE(escolheItem(id));
        bool aberto = false;
        // The handler is registered before the click that opens the modal dialog, so the action
        // runs while the dialog is shown.
        onNextModal([&](QWidget *w) {
            aberto = true;
            if (auto *d = dialogo(w))
                action(*d);
            // A refused OK leaves the dialog open, so it is rejected here to let the click return.
            if (w->isVisible())
                static_cast<QDialog *>(w)->reject();
        });
        window->b_copiar->click();
        // Fails the test if the dialog never opened, which would otherwise skip the action
        // silently.
        EXPECT_TRUE(aberto);
    }
    // Presses the dialog's OK button, found by its object name SpeedButton2.
    static void ok(TF_ProgramacaoOrdemProducaoCopiar &d) {
        d.findChild<QToolButton *>("SpeedButton2")->click();
    }
    // SetUp leaves five headers, so an unchanged count shows that nothing was copied.
    QString ordens() const { return sql("select count(*) from tavro_pcp.tabela_pcp"); }
};

TEST_F(Copia, OnTheWeekPlannerAnItemMustBeChosen) {
    auto &w = abre();
    baseDate(QDate(2023, 3, 15));
    bool aberto = false;
    onNextModal([&](QWidget *d) {
        aberto = true;
        static_cast<QDialog *>(d)->reject();
    });
    // Enabling the button directly makes the handler's own check, not the button state, refuse the
    // call.
    w.b_copiar->setEnabled(true); // as a planner could before choosing
    w.b_copiarClick();
    EXPECT_FALSE(aberto);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().text, QStringLiteral("Atenção! \r\rSelecione uma OP Válida..."));
    EXPECT_EQ(messages.back().icon, msg::Icon::Error);
}

// Each check of OK refuses with its text, writes nothing and leaves the dialog open.
TEST_F(Copia, EveryRefusalSaysItsTextAndCopiesNothing) {
    // Turns on online stock and a three-day retroactive production limit, which the
    // retroactive-production case needs.
    database->exec("update tavro.config_tavro set estoque_on_line = 1;"
                   "update tavro_pcp.parametros set dias_limite_prod_retroativa = 3");
    abre();
    baseDate(QDate(2023, 3, 15));
    const QString antes = ordens();
    // Both dates come from the database's current_date. hoje is the hanging line's two-day limit,
    // and tresAntes is one day older than that.
    const QString hoje = sql("select to_char(current_date - 2, 'DD/MM/YYYY')");
    const QString tresAntes = sql("select to_char(current_date - 3, 'DD/MM/YYYY')");
    struct Caso {
        const char *nome;
        int origem;
        QString producao, abate, programacao;
        int linha;
        std::vector<msg::Button> respostas;
        QString texto;
        msg::Icon icone;
    };
    const QString prod = QStringLiteral("\r\nDeseja Continuar ?");
    // Each case's answers feed the questions in order. For example, "repeated product declined"
    // answers Yes to the copy question and No to the repeated-product one. In "retroactive
    // production", the scheduled date 10/03/2023 minus 3 days gives 07/03/2023, so a production
    // date of 06/03/2023 is refused.
    const std::vector<Caso> casos = {
        {"no source",
         0,
         "",
         "",
         "15/03/2023",
         1,
         {},
         "Não foi selecionada nenhuma Ordem de Produção para ser copiada! Por favor, verifique!",
         msg::Icon::Warning},
        {"missing source", 999, "", "", "15/03/2023", 1, {}, "Ordem produção inválida !", msg::Icon::Error},
        {"question declined",
         1,
         "",
         "",
         "15/03/2023",
         1,
         {msg::Button::No},
         "Deseja copiar a(s) ordem(ns) de produção OP 1 ?",
         msg::Icon::Confirmation},
        {"slaughter after production",
         1,
         "10/03/2023",
         "11/03/2023",
         "10/03/2023",
         1,
         {msg::Button::Yes},
         "Atenção! Data de Produção inválida! A Data deve ser igual ou maior que a Data de Abate.",
         msg::Icon::Warning},
        {"retroactive production",
         1,
         "06/03/2023",
         "",
         "10/03/2023",
         1,
         {msg::Button::Yes},
         "Operação não permitida!\r\nInforme uma data de produção maior ou igual a 07/03/2023 (data de "
         "programação menos 3 dias)",
         msg::Icon::Warning},
        {"slaughter too old",
         1,
         "",
         tresAntes,
         "15/03/2023",
         5,
         {msg::Button::Yes},
         "OPERAÇÃO NÃO PERMITIDA! A Data do Abate tem que ser maior ou igual a " + hoje,
         msg::Icon::Error},
        {"no scheduled date",
         1,
         "",
         "",
         "",
         1,
         {msg::Button::Yes},
         "ATENÇÃO: É necessário informar a data de programação !",
         msg::Icon::Error},
        {"repeated product declined",
         2,
         "",
         "",
         "15/03/2023",
         1,
         {msg::Button::Yes, msg::Button::No},
         "ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não sera(ão) copiado(s) devido a "
         "existência de mais de um item do mesmo.\rAbaixo segue relação dos produtos: \r   40011 - "
         "Picanha\r\n\r"
         "Deseja Continuar ?",
         msg::Icon::Confirmation},
        {"no product can be copied",
         3,
         "",
         "",
         "15/03/2023",
         1,
         {msg::Button::Yes},
         "ATENÇÃO: Esta Ordem de Produção não pode ser copiada, problemas com o cadastro da familia de "
         "rendimento!\rAbaixo segue relação dos produtos: \r   40012 - Tempero Pronto\r\n\r",
         msg::Icon::Error},
        {"products left out declined",
         4,
         "",
         "",
         "15/03/2023",
         1,
         {msg::Button::Yes, msg::Button::No},
         "ATENÇÃO: Nesta ordem de produção, existe(m) produto(s) que não será(ão) copiado(s)! Produto(s) não "
         "cadastrado(s) para a familia de rendimento!\rAbaixo segue relação dos produtos: \r   40012 - "
         "Tempero Pronto\r\n\r"
         "Deseja Continuar ?",
         msg::Icon::Confirmation},
        {"line not the user's",
         1,
         "",
         "",
         "15/03/2023",
         4,
         {},
         "Linha de Produção não  existe  ou está  desativada",
         msg::Icon::None},
    };
    copia(1, [&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Copiar Ordem Produção..."));
        EXPECT_EQ(d.lbDescricaoOrdem->text(), QStringLiteral("OP 1"));
        EXPECT_EQ(d.EdOrdemOrigem->Value(), 1);
        EXPECT_EQ(d.EdLinhaProducao->Value(), 1);
        EXPECT_TRUE(d.cbxCopiarMateriaPrima->isChecked());
        EXPECT_FALSE(d.edtQuantidade->isVisible());
        // Every case reuses the same open dialog, so each field is set again rather than left from
        // the previous case.
        for (const Caso &c : casos) {
            d.EdOrdemOrigem->setValue(c.origem);
            d.AdrockDateTimeEdit1->setText(c.producao);
            d.AdrockDateTimeEdit2->setText(c.abate);
            d.AdrockDateTimeEdit3->setText(c.programacao);
            d.EdLinhaProducao->setValue(c.linha);
            // Clearing the messages makes back() this case's last message.
            messages.clear();
            answers = c.respostas;
            ok(d);
            ASSERT_FALSE(messages.empty()) << c.nome;
            EXPECT_EQ(messages.back().text, c.texto) << c.nome;
            EXPECT_EQ(messages.back().icon, c.icone) << c.nome;
            EXPECT_TRUE(d.isVisible()) << c.nome;
            EXPECT_EQ(ordens(), antes) << c.nome;
        }
        // Checked only on the last case's message; none of these messages has a title.
        EXPECT_EQ(messages.back().title, QString());
    });
    EXPECT_EQ(ordens(), antes);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// What passes: a production date on the limit, a slaughter date on the production date and on
// the hanging line's limit; each reaches the repeated-product question.
TEST_F(Copia, DatesOnTheirLimitsPass) {
    // The same limits as the refusal test, so the cases below sit exactly on the boundaries that
    // the refusals cross.
    database->exec("update tavro.config_tavro set estoque_on_line = 1;"
                   "update tavro_pcp.parametros set dias_limite_prod_retroativa = 3");
    abre();
    baseDate(QDate(2023, 3, 15));
    const QString limite = sql("select to_char(current_date - 2, 'DD/MM/YYYY')");
    copia(1, [&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        const struct {
            QString producao, abate;
            int linha;
        } casos[] = {{"07/03/2023", "07/03/2023", 1}, {"", limite, 5}};
        for (const auto &c : casos) {
            d.EdOrdemOrigem->setValue(2);
            d.EdLinhaProducao->setValue(c.linha);
            d.AdrockDateTimeEdit1->setText(c.producao);
            d.AdrockDateTimeEdit2->setText(c.abate);
            d.AdrockDateTimeEdit3->setText("10/03/2023");
            messages.clear();
            // Yes passes the copy question and No declines the repeated-product question. Each
            // case therefore shows exactly two messages and copies nothing.
            answers = {msg::Button::Yes, msg::Button::No};
            ok(d);
            ASSERT_EQ(messages.size(), 2u) << c.producao.toStdString();
            EXPECT_TRUE(messages.back().text.contains("40011 - Picanha"))
                << messages.back().text.toStdString();
        }
    });
    // Both passing cases stop at the declined question, so the count stays at the five seeded
    // headers.
    EXPECT_EQ(ordens(), "5");
}

// One order copied once with raw material: header, items and raw material as the source's.
TEST_F(Copia, OneOrderIsCopiedRowByRowWithItsRawMaterial) {
    abre();
    baseDate(QDate(2023, 3, 15));
    // One Yes answers the single copy question; order 1 has no repeated or excluded products to
    // ask about.
    answers = {msg::Button::Yes};
    copia(1, [&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        d.AdrockDateTimeEdit1->setText("16/03/2023");
        d.AdrockDateTimeEdit2->setText("15/03/2023");
        d.AdrockDateTimeEdit3->setText("16/03/2023");
        ok(d);
        EXPECT_FALSE(d.isVisible());
        // Copiadas counts the headers created by this OK.
        EXPECT_EQ(d.Copiadas, 1);
    });
    // The new header takes the highest id, and the sequence starts it above the seeded ones.
    const QString nova = sql("select max(id_tabela_pcp) from tavro_pcp.tabela_pcp");
    ASSERT_NE(nova, "5");
    // The copy keeps the source's description, quantity and line. It gets situation A, the new
    // scheduled date and family 1.
    EXPECT_EQ(
        sql("select descricao || '|' || quantidade || '|' || id_linha_producao || '|' || situacao || '|' || "
            "to_char(data_programacao, 'DD/MM/YYYY') || '|' || id_familia from tavro_pcp.tabela_pcp "
            "where id_tabela_pcp = " +
            nova),
        "OP 1|130|1|A|16/03/2023|1");
    // items: the source's products and quantities, the new dates, the code of the new slaughter date
    EXPECT_EQ(
        sql("select string_agg(i.sequencial_produto || ':' || i.quantidade_produzir || ':' || "
            "i.tipo_unidade_medida "
            "|| ':' || to_char(i.data_producao, 'DD/MM') || ':' || to_char(i.data_abate, 'DD/MM') || ':' || "
            "coalesce(i.rastreabilidade, '-'), ' ' order by i.id_item_tabela_pcp) from "
            "tavro_pcp.item_tabela_pcp i "
            "where i.id_tabela_pcp = " +
            nova),
        sql("select '21:10:U:16/03:15/03:' || pkg_parametros.formata_cod_rastreabilidade(1, 77, "
            "'2023-03-15', null) "
            "|| ' 22:11:P:16/03:15/03:' || pkg_parametros.formata_cod_rastreabilidade(1, 77, '2023-03-15', "
            "null)"));
    // Raw material keeps its products and quantities (40 and 12) but takes the new slaughter date,
    // 15/03.
    EXPECT_EQ(sql("select string_agg(sequencial_produto || ':' || quantidade || ':' || to_char(data_abate, "
                  "'DD/MM'), ' ' "
                  "order by id_ordem_producao) from tavro_pcp.ordem_producao where id_tabela_pcp = " +
                  nova),
              "21:40:15/03 22:12:15/03");
    // the list was reloaded and shows the copy
    EXPECT_TRUE(linhas().contains(nova));
    // The copy ran without any recorded error.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// One order three times without raw material; an order without description is copied too.
TEST_F(Copia, AnOrderCopiedThreeTimesWithoutRawMaterial) {
    // Order 1 is copied with two items, and order 5 with one item and no description. Each is
    // copied three times.
    abre();
    baseDate(QDate(2023, 3, 15));
    for (int origem : {1, 5}) {
        answers = {msg::Button::Yes};
        copia(origem, [&](TF_ProgramacaoOrdemProducaoCopiar &d) {
            // Checking the several-copies box reveals the quantity field; 3 requests three headers
            // from one OK.
            d.chkCopiarMaisDeUmaOP->setChecked(true);
            EXPECT_TRUE(d.edtQuantidade->isVisible());
            d.edtQuantidade->setValue(3);
            d.cbxCopiarMateriaPrima->setChecked(false);
            d.AdrockDateTimeEdit3->setText("17/03/2023");
            ok(d);
            EXPECT_EQ(d.Copiadas, 3);
        });
    }
    // All six copies keep quantity 130 and their source's item count. They have no raw-material
    // rows because the box was unchecked, even for order 1, which has them. Order 5's null
    // description shows as '-'.
    EXPECT_EQ(
        sql("select string_agg(coalesce(t.descricao, '-') || ':' || t.quantidade || ':' || "
            "(select count(*) from tavro_pcp.item_tabela_pcp i where i.id_tabela_pcp = t.id_tabela_pcp) || "
            "':' || "
            "(select count(*) from tavro_pcp.ordem_producao o where o.id_tabela_pcp = t.id_tabela_pcp), ' ' "
            "order by t.id_tabela_pcp) from tavro_pcp.tabela_pcp t where t.data_programacao = '2023-03-17'"),
        "OP 1:130:2:0 OP 1:130:2:0 OP 1:130:2:0 -:130:1:0 -:130:1:0 -:130:1:0");
    // the question names an order without description by its number
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const msg::Request &r) {
        return r.text == QStringLiteral("Deseja copiar a(s) ordem(ns) de produção 5 ?");
    }));
}

// A line whose production date is the scheduled date: the field is locked and follows.
TEST_F(Copia, TheProductionDateFollowsTheScheduledDateWhereTheLineSaysSo) {
    database->exec(
        "update tavro_pcp.linha_producao set data_producao_igual_program = 1 where id_linha_producao = 1");
    abre();
    baseDate(QDate(2023, 3, 15));
    answers = {msg::Button::Yes};
    copia(1, [&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        EXPECT_FALSE(d.AdrockDateTimeEdit1->isEnabled());
        d.AdrockDateTimeEdit3->setText("18/03/2023");
        // Leaving the scheduled-date field copies it into the locked production field.
        d.AdrockDateTimeEdit3Exit();
        EXPECT_EQ(d.AdrockDateTimeEdit1->text(), QStringLiteral("18/03/2023"));
        // The scheduled date is changed again without the exit handler. The saved items still get
        // 19/03, so the copy takes the production date from the scheduled date itself.
        d.AdrockDateTimeEdit3->setText("19/03/2023");
        ok(d);
    });
    EXPECT_EQ(
        sql("select string_agg(distinct to_char(i.data_producao, 'DD/MM/YYYY'), ',') from "
            "tavro_pcp.item_tabela_pcp i "
            "join tavro_pcp.tabela_pcp t using (id_tabela_pcp) where t.data_programacao = '2023-03-19'"),
        "19/03/2023");
}

// The marked orders of "Industrializados", mother rows never among them; none marked copies nothing.
TEST_F(Copia, BatchCopiesTheMarkedOrders) {
    for (int id : {11, 12, 13, 14})
        ordem(id, 2, "localtimestamp(0)", "quantidade = " + QString::number(id));
    mae(11, 2, "localtimestamp(0)");
    auto &w = abre(2);
    bool aberto = false;
    auto abreECopia = [&](std::function<void(TF_ProgramacaoOrdemProducaoCopiar &)> action) {
        aberto = false;
        onNextModal([&](QWidget *dlg) {
            aberto = true;
            if (auto *d = dialogo(dlg)) {
                // In batch mode the single-source field and its lookup button are hidden.
                EXPECT_FALSE(d->EdOrdemOrigem->isVisible());
                EXPECT_FALSE(d->b_ordem->isVisible());
                action(*d);
            }
            if (dlg->isVisible())
                static_cast<QDialog *>(dlg)->reject();
        });
        // the button acts on an order row, never on the mother's
        w.MainTable->setRecNo(linhaDe(13));
        w.b_copiar->click();
        EXPECT_TRUE(aberto);
    };
    // With no row marked, OK warns and copies nothing.
    abreECopia([&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        ok(d);
        EXPECT_EQ(
            messages.back().text,
            QStringLiteral(
                "Não foi selecionada nenhuma Ordem de Produção para ser copiada! Por favor, verifique!"));
    });
    // The count is unchanged after the refused batch.
    EXPECT_EQ(ordens(), "9");

    // Order 13 is the current row but stays unmarked; the batch copies only marked rows.
    for (int id : {11, 12, 14})
        ASSERT_TRUE(marca(linhaDe(id), "SELECIONADO", true));
    EXPECT_FALSE(marca(linhaDe(11, 1), "SELECIONADO", true)); // the mother row cannot be marked
    messages.clear();
    answers = {msg::Button::Yes};
    abreECopia([&](TF_ProgramacaoOrdemProducaoCopiar &d) {
        // Today's date is used because the orders are dated now.
        d.AdrockDateTimeEdit3->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        ok(d);
        // The label lists the marked order numbers joined by commas.
        EXPECT_EQ(d.lbDescricaoOrdem->text(), QStringLiteral("11,12,14"));
        EXPECT_EQ(d.Copiadas, 3);
    });
    // The first message is the copy question naming the three marked orders.
    EXPECT_EQ(messages.front().text, QStringLiteral("Deseja copiar a(s) ordem(ns) de produção 11,12,14 ?"));
    // Copies get ids above 1000 from the sequence. Their quantities match the marked orders, not
    // order 13.
    EXPECT_EQ(sql("select string_agg(quantidade::text, ',' order by quantidade) from tavro_pcp.tabela_pcp "
                  "where id_tabela_pcp > 1000"),
              "11,12,14");
    EXPECT_EQ(linhas().size(), 8); // reloaded: the mother, the four orders and the three copies
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The copy without widgets: a stopped batch leaves no copy, a completed one tells its progress.
TEST_F(Copia, ABatchIsWholeOrNothing) {
    // PreencheLista stores the batch, and NumerosLista gives it back comma-joined in the same
    // order.
    copia_ordem::PreencheLista({1, 4, 5});
    EXPECT_EQ(copia_ordem::NumerosLista(), QStringLiteral("1,4,5"));
    copia_ordem::Pedido p;
    p.lote = true;
    p.linha = 1;
    p.programacao = QDate(2023, 3, 20);
    p.quantidade = 2;
    QList<int> visto;
    // The callback gets (done, total), recorded as done*10 + total; for example 1 of 3 becomes 13.
    // Returning false after the second order raises EAbort.
    EXPECT_THROW(copia_ordem::Copia(p,
                                    [&](int feitas, int total) {
                                        visto << feitas * 10 + total;
                                        return feitas < 2;
                                    }),
                 EAbort);
    EXPECT_EQ(visto, (QList<int>{13, 23}));
    // The stopped batch leaves only the five seeded headers: none of the copies made before the
    // stop remains.
    EXPECT_EQ(ordens(), "5");
    visto.clear();
    // The completed batch returns 6 headers, 3 sources times 2. The callback runs once per source
    // order, not once per copy.
    EXPECT_EQ(copia_ordem::Copia(p,
                                 [&](int feitas, int total) {
                                     visto << feitas * 10 + total;
                                     return true;
                                 }),
              6);
    EXPECT_EQ(visto, (QList<int>{13, 23, 33}));
    // products outside the yield rules stay in the source only
    EXPECT_EQ(
        sql("select string_agg(distinct i.sequencial_produto::text, ',') from tavro_pcp.item_tabela_pcp i "
            "join tavro_pcp.tabela_pcp t using (id_tabela_pcp) where t.data_programacao = '2023-03-20'"),
        "21,22");
}

// The lookups offer the orders and lines of the user's companies and lines only; the line lookup
// keeps to the chosen line's company unless planning is centralised.
TEST_F(Copia, TheLookupsOfferOnlyTheUsersCompaniesAndLines) {
    database->exec(R"(
        insert into tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
            values (6, 2, 'F Outra Empresa', 'D'), (7, 1, 'G Sem Acesso', 'D');
        insert into tavro_pcp.usuario_linha_producao values (6, session_user);
    )");
    ordem(6, 7, "'2023-03-15 00:00'");
    // Wraps a lookup statement and aggregates its "Código" column in order.
    auto ids = [this](const QString &sql) {
        return this->sql("select string_agg(\"Código\"::text, ',' order by \"Código\") from (" + sql + ") x");
    };
    // Order 6 is left out because its line is not the user's.
    EXPECT_EQ(ids(copia_ordem::SqlPesquisaOrdem()), "1,2,3,4,5");
    EXPECT_EQ(ids(copia_ordem::SqlPesquisaLinha(1, false)), "1,2,3,5");
    EXPECT_EQ(ids(copia_ordem::SqlPesquisaLinha(1, true)), "1,2,3,5,6");
    // LinhaPermitida reports the line as not existing when the user lacks access to it, and gives
    // the description when the user has it.
    const copia_ordem::Linha semAcesso = copia_ordem::LinhaPermitida(7);
    EXPECT_FALSE(semAcesso.existe);
    EXPECT_EQ(copia_ordem::LinhaPermitida(5).descricao, QStringLiteral("E Tendal"));
}
