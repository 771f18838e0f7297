#pragma once

#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"

#include <QApplication>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

// Presses "&Filtro" of a list window and, in the dialog, replaces the criteria rows (connector,
// field, operator, values), then OK or cancel. Each new row's defaults are appended to `defaults`
// as "connector/field/operator" when given.
inline void filtraPeloDialogo(TF_EntryGrid5 &window, const QList<QStringList> &rows, bool ok = true,
                              QStringList *defaults = nullptr) {
    auto *timer = new QTimer(&window);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, rows, ok, defaults] {
        auto *d = qobject_cast<TF_FiltroGlobal2 *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        while (!d->Q_Criterio.isEmpty())
            d->b_excluir->click();
        for (const QStringList &row : rows) {
            d->b_inserir->click();
            if (defaults)
                *defaults << d->Q_Criterio.field(0).asString() + u'/' + d->Q_Criterio.field(1).asString() +
                                 u'/' + d->Q_Criterio.field(2).asString();
            auto *model = d->grdCriterio->model();
            for (int c = 0; c < row.size(); ++c)
                model->setData(model->index(d->Q_Criterio.recNo(), c), row[c]);
        }
        (ok ? d->B_OK : d->B_Cancela)->click();
    });
    timer->start();
    window.B_Filtro->click();
}
