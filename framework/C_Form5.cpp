#include "framework/C_Form5.h"

#include "framework/U_TAVRO_UI.h"
#include "platform/core/Guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(37);
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto *strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1);
    strip->addWidget(Bevel_Panel);
    outer->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientLayout = new QVBoxLayout(ClientArea);
    outer->addWidget(ClientArea, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!PopupMenu1->actions().isEmpty())
            PopupMenu1->popup(mapToGlobal(p));
    });

    // The keyboard is previewed: Enter is seen before the focused control gets it.
    qApp->installEventFilter(this);
}

TF_Global_Form5::~TF_Global_Form5() {
    // Another window shown since keeps its name.
    if (!m_nomeMostrado.isEmpty() && FormAtivo == m_nomeMostrado)
        FormAtivo.clear();
    qApp->removeEventFilter(this);
}

QToolButton *TF_Global_Form5::AddToolButton(const QString &name, const QString &caption, const QString &hint,
                                            int tag, const QIcon &glyph) {
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setProperty("Tag", tag);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    if (!glyph.isNull())
        b->setIcon(glyph);
    b->setFixedSize(70, 26);
    b->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    b->move(tag * 70, 2);
    return b;
}

QAction *TF_Global_Form5::AddMenuEntry(const QString &name, const QString &caption,
                                       const QKeySequence &shortcut, QAbstractButton *button) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(a);
    addAction(a); // the shortcut works without opening the menu
    // A derived window that changes the button's handler changes the shortcut's too.
    connect(a, &QAction::triggered, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    return a;
}

void TF_Global_Form5::OnClick(QAbstractButton *button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [h = std::move(handler)] { guard::run(h); });
}

void TF_Global_Form5::OrdenaBotoes() {
    OrdenaBotoesToolbar(ToolBar1);
}

QString TF_Global_Form5::NomeJanela() const {
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

void TF_Global_Form5::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    m_nomeMostrado = NomeJanela();
    FormAtivo = m_nomeMostrado;
    if (!e->spontaneous() && OnShow) {
        const auto handler = OnShow;
        guard::run(handler);
    }
}

void TF_Global_Form5::TiraFoco() {
    QWidget *f = focusWidget();
    if (f && f->hasFocus())
        f->clearFocus();
}

bool TF_Global_Form5::IsMemo(QWidget *focused) {
    for (QWidget *w = focused; w; w = w->parentWidget())
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return true;
    return false;
}

bool TF_Global_Form5::GridEnter(QWidget *focused) {
    QAbstractItemView *view = nullptr;
    for (QWidget *w = focused; w && !view; w = w->parentWidget())
        view = qobject_cast<QAbstractItemView *>(w);
    if (!view || !view->model())
        return false;
    const QModelIndex cur = view->currentIndex();
    const int columns = view->model()->columnCount(cur.parent());
    if (!cur.isValid() || columns == 0)
        return true;
    int col = cur.column();
    for (int i = 0; i < columns; ++i) {
        col = (col + 1) % columns;
        bool hidden = false;
        if (auto *t = qobject_cast<QTableView *>(view))
            hidden = t->isColumnHidden(col);
        else if (auto *tree = qobject_cast<QTreeView *>(view))
            hidden = tree->isColumnHidden(col);
        if (!hidden)
            break;
    }
    view->setCurrentIndex(view->model()->index(cur.row(), col, cur.parent()));
    return true;
}

bool TF_Global_Form5::MoveToNextControl(QWidget *focused) {
    if (!focused)
        return false;
    focusNextPrevChild(true);
    return true;
}

bool TF_Global_Form5::EnterKey(QWidget *focused) {
    if (GridEnter(focused))
        return false; // the grid still gets the key
    MoveToNextControl(focused);
    return true;
}

bool TF_Global_Form5::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) ||
        (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return false;
    // Only the first delivery, to this window's focused control (also while another window is active).
    QWidget *focused = focusWidget();
    if (focused && w != focused)
        return false;
    bool consumed = false;
    guard::run([&] { consumed = EnterKey(focused); });
    return consumed;
}

// ---------------------------------------------------------------------------------------------

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent) {
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    B_Sair =
        AddToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), 0);
    Sair1 =
        AddMenuEntry(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), B_Sair);
    OnClick(B_Sair, [this] { close(); });
}

bool TF_Single_Form5::EnterKey(QWidget *focused) {
    if (GridEnter(focused))
        return false;
    if (IsMemo(focused))
        return false; // Enter breaks the line
    MoveToNextControl(focused);
    return true;
}
