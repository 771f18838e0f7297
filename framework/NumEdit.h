#pragma once

#include <QLineEdit>

// A single-line field for a number not bound to a dataset: keeps the typed text while it has
// the focus, and shows the formatted number when it has not.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    long double Value() const;
    void setValue(long double v);
    int Decimals() const { return m_decimals; }
    void setDecimals(int d);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    // The text painted while the field has no focus.
    QString formattedText() const;
    QChar decimalSeparator() const;
    QChar groupSeparator() const;

Q_SIGNALS:
    // A typed key was refused (the field beeped).
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int m_decimals = 2;
    Qt::Alignment m_alignment = Qt::AlignRight;
    bool m_showSeparator = true;
    bool m_selectOnClick = false;
};
