/*
 * Shared fixtures for grid tests: a model that records each post, an order table and its loader,
 * five sample orders, a banded order grid with summaries and an editability rule, and a message
 * log. Tests fill a model with fillOrders(sampleOrders()), run setUpOrderGrid and then attach the
 * model; the editability callback reads the grid's model, so it needs the model attached before it
 * is asked. MessageLog replaces the global message responder and guard handler for its whole
 * lifetime and puts the previous ones back when destroyed.
 */
#pragma once

#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/grid/Grid.h"

#include <QDateTime>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <memory>

// A list model whose setData stands for "write the field and post": it records each post and
// can refuse one with a message and a silent abort, as a window's checks do.
class PostingModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override {
        if (refuse) {
            msg::warning(QStringLiteral("Recusado"));
            Abort();
        }
        // The post is recorded as "row:HEADER=value", e.g. "4:QUANTIDADE=1000.125", before the
        // base setData runs, so it is logged even if the base rejects the index.
        posts << QStringLiteral("%1:%2=%3")
                     .arg(index.row())
                     .arg(headerData(index.column(), Qt::Horizontal).toString(), value.toString());
        return QStandardItemModel::setData(index, value, role);
    }
    QStringList posts;
    // Off by default; a test sets it to make every following post refuse.
    bool refuse = false;
};

struct OrderRow {
    int selecionado;
    int mae;
    int op;
    QDateTime programacao;
    QString descricao;
    QString processo;
    double quantidade;
    // A null variant marks an open order; fillOrders also derives SITUACAO_ENCERRADO from it.
    QVariant encerramento;
    int turno1;
};

// Ten field names, used both as header labels and as the fields grid columns name; their order
// must match the value list in fillOrders.
inline const QStringList kFields = {"SELECIONADO", "ID_TABELA_PCP_MAE", "ID_TABELA_PCP", "DATA_PROGRAMACAO",
                                    "DESCRICAO",   "PROCESSO",          "QUANTIDADE",    "DATA_ENCERRAMENTO",
                                    "TURNO1",      "SITUACAO_ENCERRADO"};

inline void fillOrders(QStandardItemModel &m, const std::vector<OrderRow> &rows) {
    // clear also drops the header labels, so the column count and labels are set again.
    m.clear();
    m.setColumnCount(int(kFields.size()));
    m.setHorizontalHeaderLabels(kFields);
    for (const OrderRow &r : rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v :
             {QVariant(r.selecionado), QVariant(r.mae), QVariant(r.op), QVariant(r.programacao),
              QVariant(r.descricao), QVariant(r.processo), QVariant(r.quantidade), r.encerramento,
              QVariant(r.turno1), QVariant(r.encerramento.isNull() ? 0 : 1)}) {
            auto *item = new QStandardItem;
            // Stored under EditRole; QStandardItem keeps edit and display data together, so the
            // value is also what the list shows.
            item->setData(v, Qt::EditRole);
            items << item;
        }
        m.appendRow(items);
    }
}

inline std::vector<OrderRow> sampleOrders() {
    // The base moment; the other rows lie one or two days after it.
    const QDateTime d(QDate(2026, 3, 10), QTime(8, 0));
    // Source rows deliberately out of group order.
    return {
        {0, 2, 105, d, QStringLiteral("Linguiça toscana"), QStringLiteral("2 - Embalagem"), 10.5, {}, 0},
        {0, 1, 101, d.addDays(1), QStringLiteral("Salsicha"), QStringLiteral("1 - Preparo"), 20, {}, 0},
        {0, 2, 104, d, QStringLiteral("Bacon"), QStringLiteral("1 - Preparo"), 7.25, {}, 1},
        {0, 1, 102, d.addDays(2), QStringLiteral("Presunto"), QStringLiteral("1 - Preparo"), 3,
         QStringLiteral("12/03/2026 10:00:00"), 0},
        {0, 1, 103, d, QStringLiteral("Mortadela"), QStringLiteral("2 - Embalagem"), 1000.125, {}, 0},
    };
}

// The banded grid of the industrialised orders, in small.
inline void setUpOrderGrid(grid::Grid &g) {
    using grid::Column;
    using grid::ColumnKind;
    // addBand returns the band's index; this first band has no caption.
    const int b1 = g.addBand({});
    const int turno = g.addBand(QStringLiteral("Turno"));
    const int controle = g.addBand(QStringLiteral("Controle Produção"));
    // Positional initialiser: field, caption, kind, two flags, band, width, format, then two
    // summaries; members left out take their defaults.
    g.addColumn({"SELECIONADO", {}, ColumnKind::CheckBox, true, false, b1, 30});
    g.addColumn({"ID_TABELA_PCP_MAE", "OP Mãe", ColumnKind::Text, false, true, b1});
    g.addColumn({"ID_TABELA_PCP",
                 "O. P.",
                 ColumnKind::Text,
                 true,
                 true,
                 b1,
                 60,
                 {},
                 grid::Summary::None,
                 grid::Summary::None});
    g.addColumn({"DATA_PROGRAMACAO", "Programação", ColumnKind::Text, true, true, b1, 120});
    // The export test expects this count only in the footer, while the quantity sum below appears
    // in both group and footer rows.
    g.addColumn({"DESCRICAO", "Descrição", ColumnKind::Text, true, true, b1, 150, {}, grid::Summary::Count});
    g.addColumn({"PROCESSO", "Processo", ColumnKind::Text, false, true, b1});
    g.addColumn({"QUANTIDADE", "Quantidade", ColumnKind::Text, true, true, b1, 90, ",0.000",
                 grid::Summary::Sum, grid::Summary::Sum});
    g.addColumn({"TURNO1", "1o.", ColumnKind::CheckBox, true, false, turno, 30});
    g.addColumn({"SITUACAO_ENCERRADO", "Encerrada", ColumnKind::CheckBox, true, true, controle, 60});
    // g is captured by reference, so the grid must outlive the callback; every field but TURNO1 is
    // always editable.
    g.setEditableCallback([&g](int row, const QString &field) {
        if (field.compare("TURNO1", Qt::CaseInsensitive) != 0)
            return true;
        const int c = g.gridModel()->sourceColumnOf("DATA_ENCERRAMENTO");
        // TURNO1 is editable only while the row's DATA_ENCERRAMENTO is null; the model holds that
        // field though no column shows it, so its source column is looked up by name.
        return g.model()->index(row, c).data(Qt::EditRole).isNull();
    });
}

// Answers every message with Yes/OK and keeps what it was asked.
struct MessageLog {
    MessageLog() {
        old = msg::setResponder([this](const msg::Request &r) {
            texts << r.text;
            requests.push_back(r);
            // Answers with the chosen button when the request offers it, else with the request's
            // first button.
            return r.buttons.contains(answer) ? answer : r.buttons.constFirst();
        });
        // Exceptions caught by guard add their message to the same list, so prompts and errors
        // appear in the order they happened.
        oldHandler = guard::setHandler([this](std::exception_ptr e) { texts << guard::messageOf(e); });
    }
    ~MessageLog() {
        msg::setResponder(old);
        guard::setHandler(oldHandler);
    }
    QStringList texts;
    std::vector<msg::Request> requests;
    // Yes by default; a test sets No to decline a question.
    msg::Button answer = msg::Button::Yes;
    msg::Responder old;
    guard::Handler oldHandler;
};
