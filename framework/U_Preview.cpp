/*
 * Shows one attached report in a modal window with page navigation, zoom, printing and saving as
 * PDF. Anexa only stores the report; it is generated later, by a queued call from showEvent or
 * when the page field gains focus, and the Executed flag keeps that to once per showing. The
 * window filters the page field's events so that paging and scrolling keys act on the viewer
 * before the field sees them, and each page change of the viewer is written back into the field.
 * Printing goes through the replaceable EscolheImpressora, whose default runs the standard print
 * dialog.
 */
#include "framework/U_Preview.h"

#include "framework/FileDialogs.h"
#include "framework/NumEdit.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>

namespace {

// True only when the user accepts the dialog, which writes the chosen printer and range into
// printer.
bool dialogoImpressao(QPrinter &printer, QWidget *parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The page buttons never take focus, so clicking one leaves the keyboard in the page field, whose
// keys drive the viewer.
QToolButton *botaoPagina(QWidget *parent, const QString &name, const QString &text, const QString &hint) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

QString NomeSistemaRelatorio() {
    return QStringLiteral("TAVRO - Planejamento e Controle da Produção");
}

std::function<bool(QPrinter &, QWidget *)> TF_Preview::EscolheImpressora = dialogoImpressao;

TF_Preview::TF_Preview(QWidget *parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    B_Sair = AddToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"), 0);
    B_Imprime = AddToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), 1);
    B_SalvaPdf = AddToolButton(QStringLiteral("B_SalvaPdf"), QStringLiteral("P&DF"),
                               QStringLiteral("Salvar o relatório em PDF"), 2);
    OnClick(B_Sair, [this] { close(); });
    OnClick(B_Imprime, [this] { Imprime(); });
    OnClick(B_SalvaPdf, [this] { SalvaPdf(); });

    // The page and zoom groups sit in a strip under the buttons.
    auto *strip = new QHBoxLayout;
    auto *paginacao = new QGroupBox(QStringLiteral("Paginação"), ClientArea);
    paginacao->setObjectName(QStringLiteral("gbPaginacao"));
    auto *pl = new QHBoxLayout(paginacao);
    pl->setContentsMargins(4, 0, 4, 2);
    primeiraPagina = botaoPagina(paginacao, QStringLiteral("primeiraPagina"), QStringLiteral("|<"),
                                 QStringLiteral("Primeira página"));
    paginaAnterior = botaoPagina(paginacao, QStringLiteral("paginaAnterior"), QStringLiteral("<"),
                                 QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(paginacao);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // The page field's keys turn and scroll the pages before the field sees them.
    NumEdit1->installEventFilter(this);
    // Whole page numbers only, starting at 1 until the report is generated and the viewer reports
    // its page.
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    proximaPagina = botaoPagina(paginacao, QStringLiteral("proximaPagina"), QStringLiteral(">"),
                                QStringLiteral("Próxima página"));
    ultimaPagina = botaoPagina(paginacao, QStringLiteral("ultimaPagina"), QStringLiteral(">|"),
                               QStringLiteral("Última página"));
    for (QWidget *w : std::initializer_list<QWidget *>{primeiraPagina, paginaAnterior, NumEdit1,
                                                       proximaPagina, ultimaPagina})
        pl->addWidget(w);
    auto *zoom = new QGroupBox(QStringLiteral("Zoom"), ClientArea);
    zoom->setObjectName(QStringLiteral("gbZoom"));
    auto *zl = new QHBoxLayout(zoom);
    zl->setContentsMargins(4, 0, 4, 2);
    cbZoom = new QComboBox(zoom);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // The order of these items is relied on: ZoomEscolhido maps indices 0 to 2 to fixed modes and
    // reads the percentage from the text of every later item.
    cbZoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                      QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                      QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%")});
    zl->addWidget(cbZoom);
    strip->addWidget(paginacao);
    strip->addWidget(zoom);
    strip->addStretch();
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);
    ClientLayout->addLayout(strip);

    ppViewer1 = new report::Viewer(ClientArea);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // With no focus on the viewer, keys stay in the page field and pass through eventFilter.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ClientLayout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(ClientArea);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    ClientLayout->addWidget(L_Status);

    connect(primeiraPagina, &QToolButton::clicked, this, [this] { ppViewer1->firstPage(); });
    connect(paginaAnterior, &QToolButton::clicked, this, [this] { ppViewer1->priorPage(); });
    connect(proximaPagina, &QToolButton::clicked, this, [this] { ppViewer1->nextPage(); });
    // Only the last-page button runs under guard::run, so a failure while reaching the last page
    // is reported by the guard instead of escaping the slot.
    connect(ultimaPagina, &QToolButton::clicked, this,
            [this] { guard::run([this] { ppViewer1->lastPage(); }); });
    // Keeps the field in step with the viewer whatever moved the page: buttons, keys or a typed
    // number.
    connect(ppViewer1, &report::Viewer::pageChanged, this, [this](int page) { NumEdit1->setValue(page); });
    connect(ppViewer1, &report::Viewer::statusChanged, L_Status, &QLabel::setText);
    // activated fires only on the user's choice, so the setCurrentIndex(0) in showEvent does not
    // by itself change the zoom.
    connect(cbZoom, &QComboBox::activated, this, [this](int i) { ZoomEscolhido(i); });
    // Return never reaches the field (the filter consumes it and calls VaiParaPagina), so this
    // fires mainly when the field loses focus.
    connect(NumEdit1, &QLineEdit::editingFinished, this, [this] { guard::run([this] { VaiParaPagina(); }); });

    Imprime1 = AddMenuEntry(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                            QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);
    IrParaPagina1 = new QAction(QStringLiteral("Ir para página ..."), this);
    IrParaPagina1->setObjectName(QStringLiteral("IrParaPagina1"));
    IrParaPagina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = new QAction(QStringLiteral("Zoom"), this);
    Zoom1->setObjectName(QStringLiteral("Zoom1"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Window-wide shortcuts work from any child of the window, and the same actions also appear in
    // the popup menu.
    for (QAction *a : {IrParaPagina1, Zoom1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        PopupMenu1->addAction(a);
    }
    connect(IrParaPagina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(); });
    connect(Zoom1, &QAction::triggered, this, [this] { cbZoom->setFocus(); });
    Sair1 =
        AddMenuEntry(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), B_Sair);

    setWindowState(Qt::WindowMaximized);
    resize(1000, 700);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report *report) {
    Anexa(report);
    exec();
}

// Spontaneous show events (from the window system, such as restoring a minimized window) are
// ignored; only a programmatic show resets the flag and the zoom and schedules a new generation.
void TF_Preview::showEvent(QShowEvent *e) {
    TF_Global_Form5::showEvent(e);
    if (e->spontaneous())
        return;
    Executed = false;
    cbZoom->setCurrentIndex(0);
    NumEdit1->setFocus();
    // Without a focus (an offscreen session), the report is generated all the same.
    QTimer::singleShot(0, this, [this] { guard::run([this] { Gera(); }); });
}

// Without a report nothing happens and Executed stays false, so a report attached later can still
// be generated by the next focus or showing.
void TF_Preview::Gera() {
    if (Executed || !m_report)
        return;
    Executed = true;
    ppViewer1->setReport(m_report);
    NumEdit1->setValue(ppViewer1->page());
}

void TF_Preview::VaiParaPagina() {
    // Typed numbers outside the report are taken to its first or last page.
    const long double typed = NumEdit1->Value();
    const int page = typed < 1 ? 1 : typed > 1e6 ? 1000000 : int(typed);
    ppViewer1->setPage(page);
    NumEdit1->setValue(ppViewer1->page());
}

void TF_Preview::ZoomEscolhido(int index) {
    switch (index) {
    case 0:
        ppViewer1->setZoomMode(report::Viewer::PageWidth);
        break;
    case 1:
        ppViewer1->setZoomMode(report::Viewer::WholePage);
        break;
    case 2:
        ppViewer1->setZoomPercent(100);
        break;
    default:
        // For an item such as "75%", removing the sign leaves "75", which becomes a zoom of 75.
        ppViewer1->setZoomPercent(cbZoom->itemText(index).remove(u'%').toInt());
        break;
    }
    // Focus goes back to the page field so the paging keys keep working after a zoom choice.
    NumEdit1->setFocus();
}

bool TF_Preview::ImprimeRelatorio(report::Report &report, QWidget *parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    // The page range is preset from 1 to the report's page count before the chooser sees the
    // printer.
    printer.setFromTo(1, report.pageCount());
    // False when no chooser is installed or the user cancels, with no message; an error is shown
    // only when the print itself fails.
    if (!EscolheImpressora || !EscolheImpressora(printer, parent))
        return false;
    if (!report.print(&printer)) {
        msg::error(QStringLiteral("Não foi possível imprimir o relatório."));
        return false;
    }
    return true;
}

void TF_Preview::Imprime() {
    if (m_report)
        ImprimeRelatorio(*m_report, this);
}

void TF_Preview::SalvaPdf() {
    if (!m_report)
        return;
    filedlg::Request r;
    r.mode = filedlg::Mode::Save;
    r.title = QStringLiteral("Salvar o relatório em PDF");
    r.filter = QStringLiteral("PDF (*.pdf)");
    r.defaultSuffix = QStringLiteral("pdf");
    const QString path = filedlg::show(r, this);
    if (path.isEmpty())
        return;
    if (!m_report->writePdf(path, windowTitle()))
        msg::error(QStringLiteral("Não foi possível gravar o arquivo ") + path);
}

// True means the key was consumed and the page field never sees it; keys not listed here (digits,
// say) return false and reach the field.
bool TF_Preview::TeclaPagina(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
        // Inside a page, PageUp scrolls; at its top it moves to the previous page and shows that
        // page's bottom, so paging reads continuously across pages. At the top of page 1 the key
        // is still consumed, with no effect.
        if (!ppViewer1->atTop()) {
            ppViewer1->scrollVertical(-10);
        } else if (ppViewer1->page() > 1) {
            ppViewer1->priorPage();
            ppViewer1->scrollToBottom();
        }
        return true;
    case Qt::Key_PageDown:
        // At a page's bottom PageDown asks for the next page and shows its top; the viewer's
        // handling past the last page is not checked here.
        if (!ppViewer1->atBottom()) {
            ppViewer1->scrollVertical(10);
        } else {
            ppViewer1->nextPage();
            ppViewer1->scrollToTop();
        }
        return true;
    case Qt::Key_End:
        // Ctrl+End and Ctrl+Home change page; without Ctrl they scroll within the current page.
        if (ctrl)
            ppViewer1->lastPage();
        else
            ppViewer1->scrollToBottom();
        return true;
    case Qt::Key_Home:
        if (ctrl)
            ppViewer1->firstPage();
        else
            ppViewer1->scrollToTop();
        return true;
    case Qt::Key_Left:
        ppViewer1->scrollHorizontal(-1);
        return true;
    case Qt::Key_Right:
        ppViewer1->scrollHorizontal(1);
        return true;
    case Qt::Key_Up:
        ppViewer1->scrollVertical(-1);
        return true;
    case Qt::Key_Down:
        ppViewer1->scrollVertical(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        VaiParaPagina();
        return true;
    default:
        return false;
    }
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event) {
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn && !Executed)
            guard::run([this] { Gera(); });
        // TeclaPagina runs under guard::run; if it throws, handled stays false and the key goes on
        // to the field.
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            bool handled = false;
            guard::run([&] { handled = TeclaPagina(k->key(), k->modifiers()); });
            if (handled)
                return true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}
