#include "platform/report/Viewer.h"

#include "platform/report/Report.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace report {

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report *r) {
    m_report = r;
    m_page = 0;
    m_cachePage = -1;
    updateBars();
    setStatus();
    viewport()->update();
    if (m_report && !m_report->complete())
        QTimer::singleShot(0, this, [this] { layoutRest(); });
}

void Viewer::layoutRest() {
    if (!m_report || m_report->complete())
        return;
    // A few pages per turn of the event loop, so the window answers while the rest is laid out.
    m_report->layoutUpTo(m_report->pagesReady() + 4);
    setStatus();
    if (!m_report->complete())
        QTimer::singleShot(0, this, [this] { layoutRest(); });
}

int Viewer::pageCount() {
    if (!m_report)
        return 0;
    const int n = m_report->pageCount();
    setStatus();
    return n;
}

void Viewer::setPage(int page) {
    if (!m_report)
        return;
    if (page < 1)
        page = 1;
    m_report->layoutUpTo(page);
    page = std::min(page, std::max(1, m_report->pagesReady()));
    if (page - 1 == m_page)
        return;
    m_page = page - 1;
    viewport()->update();
    setStatus();
    Q_EMIT pageChanged(m_page + 1);
}

void Viewer::firstPage() {
    setPage(1);
}
void Viewer::priorPage() {
    setPage(page() - 1);
}
void Viewer::nextPage() {
    setPage(page() + 1);
}
void Viewer::lastPage() {
    setPage(pageCount());
}

QSizeF Viewer::paperPoints() const {
    if (!m_report)
        return {595, 842};
    return m_report->pageLayout().fullRect(QPageLayout::Point).size();
}

double Viewer::pixelsPerPoint() const {
    const QSizeF paper = paperPoints();
    const double screen = logicalDpiX() / 72.0;
    switch (m_mode) {
    case PageWidth:
        return std::max(0.05, (viewport()->width() - 2.0 * Margin) / paper.width());
    case WholePage:
        return std::max(0.05, std::min((viewport()->width() - 2.0 * Margin) / paper.width(),
                                       (viewport()->height() - 2.0 * Margin) / paper.height()));
    case Percent:
        break;
    }
    return screen * m_percent / 100.0;
}

int Viewer::zoomPercent() const {
    return int(std::lround(pixelsPerPoint() / (logicalDpiX() / 72.0) * 100));
}

void Viewer::setZoomMode(ZoomMode m) {
    m_mode = m;
    updateBars();
    viewport()->update();
}

void Viewer::setZoomPercent(int percent) {
    m_percent = std::clamp(percent, 5, 800);
    setZoomMode(Percent);
}

void Viewer::updateBars() {
    const QSizeF paper = paperPoints() * pixelsPerPoint();
    const int w = int(paper.width()) + 2 * Margin, h = int(paper.height()) + 2 * Margin;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void Viewer::scrollVertical(int steps) {
    QScrollBar *b = verticalScrollBar();
    b->setValue(b->value() + steps * b->singleStep());
}

void Viewer::scrollHorizontal(int steps) {
    QScrollBar *b = horizontalScrollBar();
    b->setValue(b->value() + steps * b->singleStep());
}

void Viewer::scrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void Viewer::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool Viewer::atTop() const {
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool Viewer::atBottom() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void Viewer::setStatus() {
    QString s;
    if (m_report) {
        s = m_report->complete()
                ? QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(m_report->pagesReady())
                : QStringLiteral("Página %1").arg(m_page + 1);
    }
    if (s == m_status)
        return;
    m_status = s;
    Q_EMIT statusChanged(s);
}

void Viewer::render() {
    const double scale = pixelsPerPoint();
    if (m_cachePage == m_page && qFuzzyCompare(m_cacheScale, scale))
        return;
    const QSizeF paper = paperPoints() * scale;
    m_cache = QImage(paper.toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_cache.fill(Qt::white);
    QPainter p(&m_cache);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = m_report->pageLayout().paintRect(QPageLayout::Point);
    p.translate(area.topLeft());
    m_report->paintPage(p, m_page);
    m_cachePage = m_page;
    m_cacheScale = scale;
}

void Viewer::paintEvent(QPaintEvent *) {
    if (!m_report)
        return;
    render();
    QPainter p(viewport());
    const int x0 = std::max(Margin, (viewport()->width() - m_cache.width()) / 2);
    const QPoint at(x0 - horizontalScrollBar()->value(), Margin - verticalScrollBar()->value());
    p.setPen(Qt::darkGray);
    p.drawRect(QRect(at, m_cache.size()).adjusted(-1, -1, 0, 0));
    p.drawImage(at, m_cache);
}

void Viewer::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateBars();
}

} // namespace report
