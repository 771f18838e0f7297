#pragma once

#include "editor/U_ProgramacaoOrdemProducaoDetalhe.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/core/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/planner/WeekPlanner.h"
#include "scheduling/U_ProgramacaoOrdemProducao.h"
#include "tests/framework/FormFixture.h"

#include <QDateEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

// One company with a deboning, an industrialised and an offal line, a family and three shifts;
// orders are added by each test. Failures that would open the error dialog are recorded.
class SchedulingFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        database->exec(R"(
            insert into tavro_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois');
            insert into tavro.usuario_empresa (codigo_empresa) values (1), (2);
            insert into tavro_pcp.parametros (codigo_empresa, usa_ordem_producao_generica, finaliza_ordem_automatico)
                values (1, 0, 1), (2, 0, 0);
            insert into tavro_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo,
                utiliza_turno_producao) values (1, 1, 'A Desossa', 'D', 0), (2, 1, 'B Industrializados', 'I', 1),
                (3, 1, 'C Miudos', 'M', 0), (4, 1, 'D Inativa', 'D', 0);
            update tavro_pcp.linha_producao set ativa = 0 where id_linha_producao = 4;
            insert into tavro_pcp.usuario_linha_producao select id_linha_producao, session_user
                from tavro_pcp.linha_producao;
            insert into tavro_pcp.familia (id_familia, codigo_familia, descricao, codigo_empresa, peso_medio,
                rendimento_total) values (1, 10, 'Familia Dez', 1, 2.5, 80);
            insert into tavro_pcp.turno_producao values (1, 'T1'), (2, 'T2'), (3, 'T3');
            select setval('tavro_pcp.sq_tabela_pcp', 1000);
            insert into tavro_pcp.processo values (1, 'Cozimento');
            insert into tavro_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao,
                id_processo, sequencia) values (1, 2, 1, 1);
        )");
        guard::setHandler([this](std::exception_ptr e) { errors << guard::messageOf(e); });
    }
    void TearDown() override {
        window.reset();
        FormFixture::TearDown();
    }

    // An order of a line programmed at a moment ("null" for none).
    void ordem(int id, int linha, const QString &programacao, const QString &extra = {}) {
        const QString origem = linha == 2 ? QStringLiteral("'I'") : QStringLiteral("'P'");
        database->exec(
            QStringLiteral("insert into tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, "
                           "id_linha_producao, descricao, origem, prioridade, data_programacao, id_familia) "
                           "values (%1, 1, %2, 'OP %1', %3, %1, %4, 1)")
                .arg(id)
                .arg(linha)
                .arg(origem, programacao));
        if (!extra.isEmpty())
            database->exec(QStringLiteral("update tavro_pcp.tabela_pcp set %1 where id_tabela_pcp = %2")
                               .arg(extra)
                               .arg(id));
    }
    void mae(int id, int linha, const QString &programacao) {
        database->exec(
            QStringLiteral("insert into tavro_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, "
                           "id_linha_producao, descricao, data_programacao) values (%1, 1, %2, 'MAE %1', %3)")
                .arg(id)
                .arg(linha)
                .arg(programacao));
    }

    TF_ProgramacaoOrdemProducao &abre(int linha = 1) {
        window = std::make_unique<TF_ProgramacaoOrdemProducao>();
        window->show();
        if (linha != 1)
            window->EscolheLinha(linha);
        return *window;
    }
    void baseDate(const QDate &d) {
        window->cxDatePeriodo->setDate(d);
        window->Localiza();
    }
    void periodo(const QDate &inicio, const QDate &fim) {
        window->edtDataInicio->setDate(inicio);
        window->edtDataFinal->setDate(fim);
        window->Localiza();
    }
    // The list as "id" (orders) and "M id" (mother orders), in its order.
    QStringList linhas() const {
        QStringList out;
        db::DataSet &t = *window->MainTable;
        const int id = t.fieldByName(QStringLiteral("ID_TABELA_PCP")).index();
        const int mae = t.fieldByName(QStringLiteral("TABELA_MAE")).index();
        for (int r = 0; r < t.recordCount(); ++r)
            out << (t.value(r, mae).toInt() ? QStringLiteral("M ") : QString()) + t.value(r, id).toString();
        return out;
    }
    int linhaDe(int id, int mae = 0) const {
        const QStringList l = linhas();
        return int(l.indexOf((mae ? QStringLiteral("M ") : QString()) + QString::number(id)));
    }
    QVariant valor(int row, const char *field) const {
        db::DataSet &t = *window->MainTable;
        return t.value(row, t.fieldByName(QString::fromLatin1(field)).index());
    }
    // A click on a check box of the industrialised grid.
    bool marca(int row, const QString &field, bool on) {
        grid::Grid *g = window->grdIndustrializados;
        const QModelIndex i = g->gridModel()->indexOfSourceRow(row, g->columnIndex(field));
        if (!(g->gridModel()->flags(i) & Qt::ItemIsUserCheckable) ||
            !(g->gridModel()->flags(i) & Qt::ItemIsEnabled))
            return false;
        return g->gridModel()->setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    bool editavel(int row, const QString &field) const {
        grid::Grid *g = window->grdIndustrializados;
        const QModelIndex i = g->gridModel()->indexOfSourceRow(row, g->columnIndex(field));
        return g->gridModel()->flags(i) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    }
    // A click on an order's planner item, as a planner chooses it.
    bool escolheItem(int id, int mae = 0) {
        planner::WeekPlanner *p = window->plnProgramadas;
        const QString key = QString::number(mae) + u'-' + QString::number(id);
        const QRect r = p->itemRect(key);
        if (!r.isValid())
            return false;
        QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, r.center());
        return p->selectedKey().toString() == key;
    }
    // Opens order `id` of line `linha` in the editor from the window (the planner item chosen first,
    // as a planner does; industrialised lines over `dia`'s month), runs `f` on the open editor, then
    // `antesDeSair`, and leaves it with "&Sair" (or closes it when a question kept it open). False when it
    // never opened.
    bool editaOrdem(int id, int linha, const QDate &dia,
                    const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe &)> &f,
                    const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe &)> &antesDeSair = {}) {
        auto &w = mesmaJanela && window ? (window->EscolheLinha(linha), *window) : abre(linha);
        if (linha == 2)
            periodo(QDate(dia.year(), dia.month(), 1), QDate(dia.year(), dia.month(), dia.daysInMonth()));
        else
            baseDate(dia);
        if (!w.LocalizaOrdem(id, 0))
            return false;
        if (w.PageControl1->currentWidget() == w.TabProgramada && !escolheItem(id))
            return false;
        bool aberto = false;
        onNextModal([&](QWidget *) {
            aberto = true;
            TF_ProgramacaoOrdemProducaoDetalhe &ed = *w.F_Detalhe;
            f(ed);
            if (antesDeSair)
                antesDeSair(ed);
            if (ed.isVisible())
                QTest::mouseClick(ed.B_Sair, Qt::LeftButton);
            if (ed.isVisible())
                ed.reject();
        });
        w.B_Altera->click();
        return aberto;
    }
    // Runs `abre`, which opens the single-choice lookup over `janela`, and takes its first row, as
    // a planner confirming the lookup; gives how many rows it offered (-1 when none opened).
    static int escolhePrimeira(QWidget *janela, const std::function<void()> &abre) {
        int oferecidas = -1;
        onNextModal(
            [&](QWidget *w) {
                auto *l = qobject_cast<TF_PesquisaGlobal5 *>(w);
                ASSERT_TRUE(l);
                oferecidas = l->Query->recordCount();
                l->b_ok->click();
            },
            janela);
        abre();
        QApplication::setActiveWindow(janela);
        return oferecidas;
    }
    QString sql(const QString &s) const { return database->scalar(s).toString(); }
    QStringList textos() const {
        QStringList t;
        for (const msg::Request &r : messages)
            t << r.text;
        return t;
    }

    std::unique_ptr<TF_ProgramacaoOrdemProducao> window;
    // editaOrdem keeps the open window (and its one editor) from one order to the next
    bool mesmaJanela = false;
    QStringList errors;
};
