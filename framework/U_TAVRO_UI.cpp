/*
 * Two window helpers: one walks a container's widget tree, making text editors read-only and other
 * input controls disabled; the other places a toolbar's buttons left to right in the order of
 * their Tag property.
 */
#include "framework/U_TAVRO_UI.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// Containers themselves are never disabled, only descended into, so a panel stays enabled while
// the controls inside it change.
void HabilitaControles(QWidget *container, bool habilita) {
    if (!container)
        return;
    const auto children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (!w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, habilita);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // A line edit inside a combo or spin box belongs to that control.
            if (!qobject_cast<QComboBox *>(w->parentWidget()) &&
                !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                e->setReadOnly(!habilita);
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            t->setReadOnly(!habilita);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
            p->setReadOnly(!habilita);
        } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                   qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                   w->property("radioGroup").toBool()) {
            w->setEnabled(habilita);
        }
    }
}

// Buttons tagged 0, 1, 2 and so on are placed from x = 0, each right after the previous visible
// one, with y unchanged. For example, tags 0, 1 and 2 with widths 80, 60 and 70 and tag 1 hidden
// put the visible buttons at x = 0 and x = 80.
void OrdenaBotoesToolbar(QWidget *toolbar) {
    if (!toolbar)
        return;
    QList<QWidget *> buttons;
    for (QWidget *w : toolbar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QAbstractButton *>(w))
            buttons << w;
    int left = 0;
    // Tags are only looked for from 0 up to the button count minus one: a button with a larger
    // tag, or one that is not a number, is never moved. When two buttons share a tag, only the
    // first in child order is placed.
    for (int tag = 0; tag < buttons.size(); ++tag) {
        for (QWidget *b : buttons) {
            bool ok = false;
            if (b->property("Tag").toInt(&ok) != tag || !ok)
                continue;
            if (!b->isHidden()) {
                b->move(left, b->y());
                left += b->width();
            }
            break;
        }
    }
}
