/*
 * A line edit for a bare number. Keystrokes go to numedit::typeChar, which accepts, refuses or
 * rewrites them, while the field has focus. Without focus, paintEvent draws the grouped, formatted
 * number in place of the text. The value is always read back from the text, so the text is the
 * only store of the number.
 */
#include "framework/NumEdit.h"

#include "framework/NumEditRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent) {
    // The vertical centring is always added; only the horizontal part is kept in m_alignment.
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    // With two decimals and a comma separator the field starts as "0,00".
    setText(numedit::fixedText(0, m_decimals, decimalSeparator()));
}

QChar TNumEdit::decimalSeparator() const {
    // The separator comes from the default locale; a comma is used if it is empty.
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar(u',') : s.at(0);
}

QChar TNumEdit::groupSeparator() const {
    const QString s = QLocale().groupSeparator();
    return s.isEmpty() ? QChar(u'.') : s.at(0);
}

long double TNumEdit::Value() const {
    return numedit::readValue(text(), decimalSeparator());
}

void TNumEdit::setValue(long double v) {
    setText(numedit::fixedText(v, m_decimals, decimalSeparator()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int d) {
    // The value is read before the precision changes, then written back at the new one. For
    // example, 3,14159 set to 2 decimals shows "3,14".
    const long double v = Value();
    // Precision is clamped to 0 through 255, matching fixedText.
    m_decimals = qBound(0, d, 255);
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment a) {
    m_alignment = a & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on) {
    m_showSeparator = on;
    update();
}

QString TNumEdit::formattedText() const {
    return numedit::groupedText(Value(), m_decimals, decimalSeparator(), groupSeparator(), m_showSeparator);
}

void TNumEdit::keyPressEvent(QKeyEvent *e) {
    QChar c;
    // Clipboard shortcuts and Backspace are turned into control codes, so typeChar can refuse them
    // in front of a minus sign and pass them through otherwise.
    if (e->matches(QKeySequence::Copy))
        c = QChar(numedit::CtrlC);
    else if (e->matches(QKeySequence::Paste))
        c = QChar(numedit::CtrlV);
    else if (e->matches(QKeySequence::Cut))
        c = QChar(numedit::CtrlX);
    else if (e->key() == Qt::Key_Backspace)
        c = QChar(numedit::Backspace);
    else if (!e->text().isEmpty() && e->text().at(0).isPrint() &&
             !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        c = e->text().at(0);
    else {
        QLineEdit::keyPressEvent(e); // navigation, Delete, Enter: the edit's own
        return;
    }
    numedit::EditState s;
    s.text = text();
    s.cursor = cursorPosition();
    // With no selection, the selection start is the cursor and its length is zero, which is the
    // shape typeChar expects.
    s.selStart = hasSelectedText() ? selectionStart() : s.cursor;
    s.selLength = hasSelectedText() ? int(selectedText().size()) : 0;
    const numedit::Outcome o = numedit::typeChar(s, c, m_decimals, decimalSeparator());
    switch (o.result) {
    case numedit::Result::PassThrough:
        QLineEdit::keyPressEvent(e);
        break;
    case numedit::Result::Refuse:
        e->accept();
        QApplication::beep();
        // The key is refused with a beep, and keyRefused is emitted for anyone listening.
        Q_EMIT keyRefused();
        break;
    case numedit::Result::Apply:
        e->accept();
        if (o.state.text != text()) {
            setText(o.state.text);
            // setText does not emit textEdited, so it is emitted by hand to report a change the
            // user typed.
            Q_EMIT textEdited(o.state.text);
        }
        setCursorPosition(o.state.cursor);
        break;
    }
}

void TNumEdit::focusInEvent(QFocusEvent *e) {
    // Focus rewrites the text into its plain fixed form with no group separators, ready for
    // typing.
    setText(numedit::fixedText(Value(), m_decimals, decimalSeparator()));
    QLineEdit::focusInEvent(e);
    selectAll();
    // Only focus gained by a mouse click arms the reselect in mousePressEvent.
    m_selectOnClick = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *e) {
    QLineEdit::mousePressEvent(e);
    // The click that gave the focus selects the whole text; later clicks behave as usual.
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *e) {
    m_selectOnClick = false;
    QLineEdit::focusOutEvent(e);
    update();
}

// While focused the edit paints itself. Otherwise this draws the frame and formattedText, so the
// shown and the typed text can differ.
void TNumEdit::paintEvent(QPaintEvent *e) {
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    if (m_alignment & Qt::AlignRight)
        r.adjust(0, 0, -1, 0); // one pixel inside the right margin
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    Qt::Alignment a = Qt::AlignVCenter;
    if (m_alignment & Qt::AlignRight)
        a |= Qt::AlignRight;
    else if (m_alignment & Qt::AlignHCenter)
        a |= Qt::AlignHCenter;
    else
        a |= Qt::AlignLeft;
    // Centred text uses the whole widget rect instead of the margin-trimmed contents rect.
    p.drawText(m_alignment & Qt::AlignHCenter ? rect() : r, int(a), formattedText());
}
