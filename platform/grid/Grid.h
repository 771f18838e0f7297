#pragma once

#include "platform/grid/GridModel.h"
#include "platform/grid/GridTypes.h"

#include <QSet>
#include <QTreeView>
#include <QWidget>
#include <vector>

class QLabel;
class QMenu;

namespace grid {

class Grid;

// The grid's view: group rows are painted across the whole row.
class GridView : public QTreeView {
    Q_OBJECT
public:
    explicit GridView(Grid *grid);

protected:
    bool event(QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Grid *m_grid;
};

// A table or banded grid over any flat model: bands, grouping, check-box columns storing 1/0,
// read-only and per-row editable columns, colours from a callback, footers with sums and counts,
// sorting by a header click, selection kept in the order it was made.
// Its own texts come from the Localizer under the keys "scxGridGroupByBoxCaption" and
// "scxGridNoDataInfoText".
class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model->sourceModel(); }
    GridModel *gridModel() const { return m_model; }
    GridView *view() const { return m_view; }

    // Bands: shown as a caption row above the column headers once the grid is banded.
    int addBand(const QString &caption, bool visible = true);
    void setBandVisible(int band, bool visible);
    bool isBandVisible(int band) const;
    int bandCount() const { return int(m_bands.size()); }
    const Band &band(int index) const { return m_bands.at(index); }
    bool isBanded() const { return !m_bands.empty(); }

    int addColumn(const Column &column);
    // Display position of a field's column, -1 when the grid has none.
    int columnIndex(const QString &field) const;
    const Column &column(int displayIndex) const { return m_model->columns().at(displayIndex); }
    int columnCount() const { return int(m_model->columns().size()); }
    void setColumnVisible(const QString &field, bool visible);
    // Visible as the user sees it: the column and its band both shown.
    bool isColumnVisible(const QString &field) const;
    void setColumnReadOnly(const QString &field, bool readOnly);
    QStringList visibleFields() const;

    // A record's value of any field of the model (colour and editability callbacks read these).
    QVariant value(int sourceRow, const QString &field) const {
        return m_model->sourceValue(sourceRow, field);
    }

    void setGroupFields(const QStringList &fields);
    QStringList groupFields() const { return m_model->groupFields(); }
    void expandAll();
    void collapseAll();
    void setGroupByBoxVisible(bool visible);
    bool isGroupByBoxVisible() const;

    void setReadOnly(bool readOnly);
    void setEditableCallback(EditableCallback cb);
    void setCellStyleCallback(CellStyleCallback cb) { m_cellStyle = std::move(cb); }
    const CellStyleCallback &cellStyleCallback() const { return m_cellStyle; }
    void setSelectionColors(const QColor &text, const QColor &background);
    CellStyle selectionColors() const { return m_selectionColors; }

    // Group rows show the sums and counts of their records' columns unless turned off.
    void setGroupSummariesVisible(bool visible);
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    QVariant summary(const QString &field) const;
    QString footerText(const QString &field) const;

    // A header click alternates ascending and descending on the clicked column; with a handler the
    // handler sorts (the window re-queries), else the grid sorts its rows itself.
    void setHeaderClickHandler(HeaderClickHandler handler) { m_headerClick = std::move(handler); }
    void clickHeader(const QString &field);
    void sortBy(const QString &field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void setColumnsFillWidth(bool fill);
    bool columnsFillWidth() const { return m_fillWidth; }

    void setMultiSelect(bool multi);
    // Source rows of the selected records, in the order they were selected.
    QList<int> selectedSourceRows() const { return m_selectedOrder; }
    void clearSelection();

    int focusedSourceRow() const;
    bool focusedIsGroup() const;
    void setFocusedSourceRow(int sourceRow, const QString &field = {});

    // Displayed rows in order, honouring collapsed groups; a group row stands for its first record.
    std::vector<RowRef> displayedRows() const;
    // Walks the displayed rows with painting suspended; the body returns false to stop.
    void walkRows(const std::function<bool(const RowRef &)> &body);

    // While one of these lives the grid does not repaint; the last one resumes, on any exit path.
    class [[nodiscard]] PaintingSuspension {
    public:
        explicit PaintingSuspension(Grid *grid);
        ~PaintingSuspension();
        PaintingSuspension(const PaintingSuspension &) = delete;
        PaintingSuspension &operator=(const PaintingSuspension &) = delete;

    private:
        Grid *m_grid;
    };
    PaintingSuspension suspendPainting() { return PaintingSuspension(this); }
    bool isPaintingSuspended() const { return m_suspended > 0; }

    // Viewport rectangle of a record's cell (tests, tooltips).
    QRect cellRect(int sourceRow, const QString &field) const;
    QRect groupRowRect(int sourceRowOfFirstRecord, int level) const;
    QRect buttonRect(int sourceRow, const QString &field) const;
    // What an empty grid shows.
    QString noDataText() const;

    // Entries that a layer above puts in every grid's context menu (the spreadsheet export):
    // installed once for the whole module, called each time a menu opens.
    using ContextMenuProvider = std::function<void(Grid *grid, QMenu *menu)>;
    static void setContextMenuProvider(ContextMenuProvider provider);
    // The context menu with the provider's entries, as a right click opens it (empty without one).
    QMenu *contextMenu();

Q_SIGNALS:
    void focusedRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);
    // The lookup button of an editable cell, clicked or asked for with F3/F4.
    void buttonClicked(int sourceRow, const QString &field);
    void selectionChanged();
    // The rows were regrouped or re-read after a change of the source model.
    void regrouped();

private:
    friend class GridView;
    friend class GridDelegate;
    void rebuildColumns();
    void applyColumnLayout();
    void updateGroupByBox();
    void onSelectionChanged(const class QItemSelection &selected, const class QItemSelection &deselected);
    void refreshDecorations();
    void fitColumns();
    void resumePainting();
    void emitButton(const QModelIndex &index);
    void restoreFocus(bool keepScroll);

    GridModel *m_model;
    GridView *m_view;
    QWidget *m_bandHeader;
    QWidget *m_footer;
    QLabel *m_groupByBox;
    QMenu *m_contextMenu = nullptr;
    std::vector<Band> m_bands;
    std::vector<Column> m_columns; // as added
    CellStyleCallback m_cellStyle;
    CellStyle m_selectionColors;
    HeaderClickHandler m_headerClick;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_fillWidth = true; // columns share the width unless told otherwise
    bool m_allExpanded = false;
    int m_suspended = 0;
    QList<int> m_selectedOrder;
    QSet<int> m_selectedSet;
    QList<int> m_widths; // section widths before a reload
    bool m_columnsChanged = false;
    struct Kept {
        int row = -1, column = 0, rows = 0, scroll = 0;
    } m_keep;
};

} // namespace grid
