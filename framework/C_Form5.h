#pragma once

#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QStyle>
#include <functional>

class QAbstractButton;
class QAction;
class QFrame;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The glyph of a toolbar action: the icon theme's (the host's theme, else Breeze from our own
// search path), else the style's standard icon. Empty for a name it does not know.
QIcon GlifoBotao(const QString &buttonName);
// An icon of the theme by its standard name, with the style's icon as the last resort.
QIcon IconeTema(const QString &name, QStyle::StandardPixmap fallback);

// The template of every window: the white toolbar strip on top, the client area below, the
// Enter key moving to the next control, and a context menu whose entries are the toolbar
// buttons' own actions.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    // Toolbar buttons: the glyph above the caption.
    static constexpr int AlturaBotao = 44;

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr; // no layout: OrdenaBotoesToolbar places its buttons by their Tag
    QFrame *Bevel_Panel = nullptr;
    QWidget *ClientArea = nullptr;
    QVBoxLayout *ClientLayout = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // A flat toolbar button with the glyph above a bold navy caption; Tag gives its place. The
    // button shows one QAction (text, hint, glyph, shortcut, enabled state in one place); without
    // a glyph the button's name chooses one.
    QToolButton *AddToolButton(const QString &name, const QString &caption, const QString &hint, int tag,
                               const QIcon &glyph = {});
    // Puts `button`'s action in the context menu under `name`, with a shortcut: the entry and the
    // button are one action, so whatever a derived window does to one the other follows. A button
    // without an action gets an entry that clicks it.
    QAction *AddMenuEntry(const QString &name, const QString &caption, const QKeySequence &shortcut,
                          QAbstractButton *button);
    // Runs `handler` on each click of the button (its menu entry clicks it), inside the guard.
    void OnClick(QAbstractButton *button, std::function<void()> handler);
    // The action a toolbar button shows (null for other buttons).
    static QAction *ActionOf(QAbstractButton *button);
    // Lays the toolbar buttons out by their Tag.
    void OrdenaBotoes();

    // The name FormAtivo takes while this window is the one most recently shown.
    QString NomeJanela() const;

    // The window's show handler.
    std::function<void()> OnShow;

    // The keyboard preview: Enter pressed on `watched`, a control of this window.
    bool PreviewKey(QObject *watched, QKeyEvent *event);

protected:
    void showEvent(QShowEvent *e) override;
    // Enter was pressed on `focused`; true when the key is consumed.
    virtual bool EnterKey(QWidget *focused);
    // Moves the focus on; false when nothing had the focus.
    bool MoveToNextControl(QWidget *focused);
    // In a data grid Enter moves to the next column (wrapping) and the grid still gets the key.
    static bool GridEnter(QWidget *focused);
    static bool IsMemo(QWidget *focused);
    // Takes the focus off the current control, so that a bound edit writes its text.
    void TiraFoco();

private:
    QString m_nomeMostrado;
};

// The wait cursor while a statement runs, restored on every exit path.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A simple window with one "&Sair" button.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    QToolButton *B_Sair = nullptr;
    QAction *Sair1 = nullptr;

protected:
    bool EnterKey(QWidget *focused) override;
};
