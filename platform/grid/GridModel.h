#pragma once

#include "platform/grid/GridTypes.h"
#include "platform/grid/ValueFormat.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <vector>

namespace grid {

// The rows of a flat source model as the grid shows them: sorted, grouped by one or more
// columns (group rows are parents of their records) and reduced to the grid's columns. Built in
// one pass after one sort, so that 50,000 rows regroup in well under a second.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int GroupRole = Qt::UserRole + 700; // true on group rows
    static constexpr int SourceRowRole = Qt::UserRole + 701;
    static constexpr int RawValueRole = Qt::UserRole + 702; // the source's value, unformatted

    explicit GridModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Grid columns in display order, each with its source column (-1 when the field is unknown).
    void setColumns(const std::vector<Column> &columns);
    const std::vector<Column> &columns() const { return m_columns; }
    // Visibility and read-only flags change in place; the columns stay.
    Column &columnRef(int column) { return m_columns.at(column); }
    // The model column holding the group indentation (after the grid's columns).
    int indentColumn() const { return int(m_columns.size()); }
    int sourceColumn(int column) const { return m_sourceCols.value(column, -1); }
    int sourceColumnOf(const QString &field) const;
    // A record's value of any field of the source, shown in the grid or not.
    QVariant sourceValue(int sourceRow, const QString &field) const;

    void setGroupFields(const QStringList &fields);
    QStringList groupFields() const { return m_groupFields; }
    void setSort(const QString &field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // While deferred, changes of the source are gathered and announced once when it ends.
    void setDeferred(bool deferred);
    void setEditableCallback(EditableCallback cb) { m_editable = std::move(cb); }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Rebuilds order and groups from the source (fetching every row first).
    void rebuild();

    bool isGroup(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const; // a group row gives its first record
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    int groupLevelCount() const { return int(m_groupCols.size()); }
    int rowCountTotal() const { return int(m_order.size()); }

    // Displayed order with every group expanded; `expanded` decides whether a group's rows follow.
    std::vector<RowRef> walk(const std::function<bool(const QModelIndex &)> &expanded) const;
    // Group caption ("OP Mãe : 12") of a group row.
    QString groupCaption(const QModelIndex &index) const;

    // Summaries over all records, or over one group's records.
    QVariant summary(int column) const;
    QVariant groupSummary(const QModelIndex &groupIndex, int column) const;
    void setGroupSummariesVisible(bool visible) { m_groupSummaries = visible; }
    bool groupSummariesVisible() const { return m_groupSummaries; }
    QString formatted(int column, const QVariant &value) const;
    QVariant rawValue(int sourceRow, int column) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Hands the source its pending row edit back (Esc in the grid).
    void revert() override;

Q_SIGNALS:
    // After a rebuild caused by the source (reset, rows inserted or removed, a group value changed).
    void rebuilt();

private:
    struct Node {
        int parent = -1;
        int rowInParent = 0;
        int level = -1;
        int first = 0, last = 0; // range of m_order
        std::vector<int> children;
    };
    void resolveColumns();
    // Dense ranks of a column's values in sort order; equal values share a rank.
    // valueOfRank receives one source value per rank.
    std::vector<int> rankColumn(int column, int rows, std::vector<QVariant> *valueOfRank = nullptr) const;
    void build();
    void sourceDataChanged(const QModelIndex &tl, const QModelIndex &br);
    void scheduleRebuild();
    void rebuildFromSource();
    int nodeOf(const QModelIndex &index) const;
    QModelIndex groupIndex(int node) const;
    void computeSummaries() const;
    void walkNode(int node, std::vector<RowRef> &out,
                  const std::function<bool(const QModelIndex &)> &expanded) const;

    QPointer<QAbstractItemModel> m_source;
    std::vector<Column> m_columns;
    std::vector<ValueFormat> m_formats;
    QList<int> m_sourceCols;
    mutable QHash<QString, int> m_fieldCache;
    QStringList m_groupFields;
    std::vector<int> m_groupCols;
    QString m_sortField;
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    EditableCallback m_editable;
    bool m_readOnly = false;
    bool m_rebuildPending = false;
    bool m_building = false;
    bool m_deferred = false;
    bool m_groupSummaries = true;
    bool m_changedWhileDeferred = false;

    std::vector<int> m_order;  // source rows in display order
    std::vector<int> m_posOf;  // source row -> position in m_order
    std::vector<int> m_leafOf; // position -> node holding the record
    std::vector<Node> m_nodes; // 0 is the root
    // Per group level: each source row's rank and the value of each rank, to tell a real change.
    std::vector<std::vector<int>> m_groupRanks;
    std::vector<std::vector<QVariant>> m_groupValues;

    mutable bool m_summariesDirty = true;
    mutable std::vector<QVariant> m_totals;                   // per column
    mutable std::vector<std::vector<QVariant>> m_groupTotals; // per node, per column
};

} // namespace grid
