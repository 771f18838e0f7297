#pragma once

#include <QAbstractScrollArea>
#include <QImage>

class QPagedPaintDevice;
class QPainter;

namespace report {

class Report;

// The screen viewer of a report: one page at a time on the window colour, with a margin around
// it, zoomed to the page width, the whole page or a percentage. Pages are laid out only as far
// as the viewer shows them; the rest is laid out while the event loop is idle.
class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { PageWidth, WholePage, Percent };

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    static constexpr int Margin = 30;

    void setReport(Report *r);
    Report *report() const { return m_report; }

    int page() const { return m_page + 1; } // 1-based
    int pageCount();                        // lays every page out
    // Goes to a page; numbers outside 1..pages are clamped.
    void setPage(int page);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    ZoomMode zoomMode() const { return m_mode; }
    int zoomPercent() const;
    void setZoomMode(ZoomMode m);
    void setZoomPercent(int percent);

    // Scrolling by steps of the scroll bars.
    void scrollVertical(int steps);
    void scrollHorizontal(int steps);
    void scrollToTop();
    void scrollToBottom();
    bool atTop() const;
    bool atBottom() const;

    QString statusText() const { return m_status; }

    // The current page drawn as the viewer draws it, for tests.
    QImage renderedPage();

Q_SIGNALS:
    void pageChanged(int page);
    void statusChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    double pixelsPerPoint() const;
    QSizeF paperPoints() const;
    void updateBars();
    // The paper's place on the viewport.
    QRect paperRect() const;
    void paintPaper(QPainter &p, const QRect &paper);
    void setStatus();
    void layoutRest();

    Report *m_report = nullptr;
    int m_page = 0;
    ZoomMode m_mode = PageWidth;
    int m_percent = 100;
    QString m_status;
    bool m_layingOut = false;
};

} // namespace report
