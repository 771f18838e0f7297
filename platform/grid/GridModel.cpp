/*
 * Presents a flat source model as a tree: records are ordered by the group fields and then the
 * sort field, and each run of equal group values becomes a group node. build fetches every source
 * row, turns key columns into dense ranks, and stable-sorts m_order. It then splits position
 * ranges into nodes level by level and fills m_posOf and m_leafOf to map source rows back to
 * positions and leaf nodes. Each index's internal id encodes its node and whether it is a group
 * row. Summaries are computed lazily after m_summariesDirty is set. Structural source signals
 * rebuild everything, while data changes regroup only when a group value changes.
 */
#include "platform/grid/GridModel.h"

#include "platform/core/ModelRoles.h"

#include <QHash>
#include <QMetaObject>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace grid {

namespace {

// A sort/group key read once per row, so that sorting compares plain values.
struct Key {
    // Kinds order as null before number or date before text, because compareKeys looks at kind
    // first.
    quint8 kind = 0; // 0 null, 1 number or date, 2 text
    double num = 0;
    QString str;
};

Key makeKey(const QVariant &v) {
    Key k;
    if (!v.isValid() || v.isNull())
        return k;
    if (isNumberType(v) || v.typeId() == QMetaType::Bool) {
        k.kind = 1;
        k.num = v.toDouble();
    } else if (isDateType(v)) {
        // Dates become milliseconds since the epoch, so they share kind 1 with numbers and order
        // with them.
        k.kind = 1;
        k.num = double(v.typeId() == QMetaType::QDate ? v.toDate().startOfDay().toMSecsSinceEpoch()
                                                      : v.toDateTime().toMSecsSinceEpoch());
    } else {
        k.str = v.toString();
        bool ok = false;
        // Decimal columns arrive as text: order them as numbers.
        const double d = k.str.toDouble(&ok);
        if (ok) {
            k.kind = 1;
            k.num = d;
        } else {
            k.kind = 2;
        }
    }
    return k;
}

int compareKeys(const Key &a, const Key &b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
    // Texts compare case-insensitively, and two nulls compare equal.
    if (a.kind == 2)
        return a.str.compare(b.str, Qt::CaseInsensitive);
    return 0;
}

QString headerName(const QAbstractItemModel *m, int section, int role) {
    return m->headerData(section, Qt::Horizontal, role).toString();
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractItemModel(parent) {
    // Node 0 is the root and always exists. Its range covers all records.
    m_nodes.resize(1);
}

void GridModel::setSourceModel(QAbstractItemModel *source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this, [this] { m_fieldCache.clear(); });
        auto again = [this] {
            // fetchMore inside build can insert rows, and m_building stops those signals from
            // starting a nested rebuild.
            if (!m_building)
                rebuildFromSource();
        };
        connect(source, &QAbstractItemModel::modelReset, this, again);
        connect(source, &QAbstractItemModel::layoutChanged, this, again);
        connect(source, &QAbstractItemModel::rowsInserted, this, again);
        connect(source, &QAbstractItemModel::rowsRemoved, this, again);
        connect(source, &QAbstractItemModel::columnsInserted, this, again);
        connect(source, &QAbstractItemModel::columnsRemoved, this, again);
        // A reset invalidates every mapping at once: drop them before a view asks for data.
        auto drop = [this] {
            beginResetModel();
            m_order.clear();
            m_posOf.clear();
            m_leafOf.clear();
            m_nodes.assign(1, Node{});
            m_summariesDirty = true;
            endResetModel();
        };
        // The model stays empty from the source's reset notice until the modelReset signal
        // rebuilds it.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, drop);
        connect(source, &QObject::destroyed, this, drop);
    }
    rebuild();
}

void GridModel::setColumns(const std::vector<Column> &columns) {
    beginResetModel();
    m_columns = columns;
    // m_formats is kept parallel to m_columns, one parsed format per column.
    m_formats.clear();
    for (const Column &c : m_columns)
        m_formats.push_back(ValueFormat::parse(c.displayFormat));
    resolveColumns();
    build();
    endResetModel();
}

int GridModel::sourceColumnOf(const QString &field) const {
    if (!m_source || field.isEmpty())
        return -1;
    // Colour callbacks ask for fields on every painted cell: remember the answers.
    const QString key = field.toUpper();
    const auto known = m_fieldCache.constFind(key);
    if (known != m_fieldCache.cend())
        return *known;
    int found = -1;
    const int n = m_source->columnCount();
    // Header names are tried with UserRole, then DisplayRole, then EditRole. The first column that
    // matches in the earliest role wins, and later roles are skipped once one is found.
    for (int role : {int(Qt::UserRole), int(Qt::DisplayRole), int(Qt::EditRole)}) {
        for (int c = 0; c < n && found < 0; ++c) {
            if (headerName(m_source, c, role).compare(field, Qt::CaseInsensitive) == 0)
                found = c;
        }
    }
    m_fieldCache.insert(key, found);
    return found;
}

QVariant GridModel::sourceValue(int row, const QString &field) const {
    const int c = sourceColumnOf(field);
    if (c < 0 || row < 0)
        return {};
    return m_source->index(row, c).data(Qt::EditRole);
}

void GridModel::resolveColumns() {
    m_fieldCache.clear();
    m_sourceCols.clear();
    // m_sourceCols keeps one entry per grid column, with -1 where no source column matches.
    for (const Column &c : m_columns)
        m_sourceCols << sourceColumnOf(c.field);
    m_groupCols.clear();
    for (const QString &f : m_groupFields) {
        const int c = sourceColumnOf(f);
        // Group fields with no source column are left out of m_groupCols.
        if (c >= 0)
            m_groupCols.push_back(c);
    }
    m_sortCol = sourceColumnOf(m_sortField);
}

void GridModel::setGroupFields(const QStringList &fields) {
    m_groupFields = fields;
    rebuild();
}

void GridModel::setSort(const QString &field, Qt::SortOrder order) {
    m_sortField = field;
    m_sortOrder = order;
    rebuild();
}

void GridModel::rebuild() {
    m_rebuildPending = false;
    beginResetModel();
    resolveColumns();
    build();
    endResetModel();
}

void GridModel::rebuildFromSource() {
    rebuild();
    Q_EMIT rebuilt();
}

void GridModel::scheduleRebuild() {
    // Several changes within one event-loop pass lead to a single queued rebuild. Any rebuild
    // clears the flag first, so a queued call finds nothing left to do.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildPending)
                rebuildFromSource();
        },
        Qt::QueuedConnection);
}

void GridModel::build() {
    m_summariesDirty = true;
    m_nodes.assign(1, Node{});
    m_order.clear();
    m_posOf.clear();
    m_leafOf.clear();
    if (!m_source)
        return;
    m_building = true;
    // Every row is fetched before counting, with m_building set for the reason given in
    // setSourceModel.
    while (m_source->canFetchMore(QModelIndex()))
        m_source->fetchMore(QModelIndex());
    m_building = false;
    const int n = m_source->rowCount();
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0);

    const int levels = int(m_groupCols.size());
    // Each key column becomes dense ranks (distinct values sorted once), so that the row sort and
    // the group split compare integers.
    std::vector<std::vector<int>> ranks(levels + 1);
    // Group ranks and the value of each rank are kept so that sourceDataChanged can detect a
    // changed group value.
    m_groupRanks.assign(levels, {});
    m_groupValues.assign(levels, {});
    for (int l = 0; l < levels; ++l) {
        ranks[l] = rankColumn(m_groupCols[l], n, &m_groupValues[l]);
        m_groupRanks[l] = ranks[l];
    }
    const bool sorted = m_sortCol >= 0;
    if (sorted)
        ranks[levels] = rankColumn(m_sortCol, n);
    if (levels > 0 || sorted) {
        const bool desc = m_sortOrder == Qt::DescendingOrder;
        // Ties keep source order. Descending order applies only to the sort field, and groups
        // always run in ascending order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (int l = 0; l < levels; ++l) {
                if (ranks[l][a] != ranks[l][b])
                    return ranks[l][a] < ranks[l][b];
            }
            if (!sorted)
                return false;
            return desc ? ranks[levels][a] > ranks[levels][b] : ranks[levels][a] < ranks[levels][b];
        });
    }
    m_posOf.assign(n, 0);
    // m_posOf inverts m_order: source row to display position.
    for (int p = 0; p < n; ++p)
        m_posOf[m_order[p]] = p;
    m_leafOf.assign(n, 0);
    m_nodes[0].first = 0;
    m_nodes[0].last = n;

    // Split each node's range into runs of equal keys, level by level: one linear pass each.
    std::vector<int> current{0};
    for (int l = 0; l < levels; ++l) {
        std::vector<int> next;
        for (int parent : current) {
            const int first = m_nodes[parent].first, last = m_nodes[parent].last;
            int start = first;
            while (start < last) {
                int end = start + 1;
                const int k = ranks[l][m_order[start]];
                // For level ranks [0,0,1,1,1] in display order, this yields two children covering
                // positions [0,2) and [2,5).
                while (end < last && ranks[l][m_order[end]] == k)
                    ++end;
                Node node;
                node.parent = parent;
                node.level = l;
                node.first = start;
                node.last = end;
                node.rowInParent = int(m_nodes[parent].children.size());
                // Nodes are appended after their parent, so every child id is larger than its
                // parent's. computeSummaries relies on this order.
                m_nodes.push_back(node);
                const int id = int(m_nodes.size()) - 1;
                m_nodes[parent].children.push_back(id);
                next.push_back(id);
                start = end;
            }
        }
        current = std::move(next);
    }
    // current ends as the deepest nodes, or just the root when there are no groups, and every
    // position is mapped to its leaf.
    for (int node : current) {
        for (int p = m_nodes[node].first; p < m_nodes[node].last; ++p)
            m_leafOf[p] = node;
    }
}

void GridModel::setDeferred(bool deferred) {
    m_deferred = deferred;
    // While deferred, changes that do not regroup only set m_changedWhileDeferred. Leaving that
    // state sends one dataChanged over the root's rows and all columns.
    if (deferred || !m_changedWhileDeferred)
        return;
    m_changedWhileDeferred = false;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<int> GridModel::rankColumn(int col, int n, std::vector<QVariant> *valueOfRank) const {
    std::vector<int> id(n);
    std::vector<Key> distinct;
    std::vector<QVariant> values;
    QHash<QString, int> texts;
    std::unordered_map<double, int> numbers;
    int nullId = -1;
    // Equal keys share one id: one id for all nulls, one per double value, and one per exact text.
    for (int r = 0; r < n; ++r) {
        const QVariant raw = m_source->index(r, col).data(Qt::EditRole);
        Key k = makeKey(raw);
        int *slot = nullptr;
        int fresh = int(distinct.size());
        if (k.kind == 0) {
            slot = &nullId;
            if (nullId < 0)
                nullId = fresh;
        } else if (k.kind == 1) {
            // try_emplace leaves an existing entry alone, so *slot equals fresh only for a value
            // not seen before.
            slot = &numbers.try_emplace(k.num, fresh).first->second;
        } else {
            auto it = texts.find(k.str);
            if (it == texts.end())
                it = texts.insert(k.str, fresh);
            slot = &it.value();
        }
        if (*slot == fresh) {
            distinct.push_back(std::move(k));
            if (valueOfRank)
                values.push_back(raw);
        }
        id[r] = *slot;
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    // Ids are then replaced by their sorted position. For "b", "A", "b", null the ids 0,1,0,2
    // become ranks 2,1,2,0.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compareKeys(distinct[a], distinct[b]) < 0; });
    std::vector<int> rankOf(distinct.size());
    for (int i = 0; i < int(order.size()); ++i)
        rankOf[order[i]] = i;
    for (int &v : id)
        v = rankOf[v];
    if (valueOfRank) {
        // valueOfRank receives, in rank order, the raw value of the first row that had each
        // distinct key.
        valueOfRank->assign(values.size(), QVariant());
        for (int i = 0; i < int(order.size()); ++i)
            (*valueOfRank)[i] = values[order[i]];
    }
    return id;
}

void GridModel::sourceDataChanged(const QModelIndex &tl, const QModelIndex &br) {
    // A pending rebuild will refresh everything anyway, so there is nothing to forward.
    if (m_rebuildPending || !tl.isValid())
        return;
    m_summariesDirty = true;
    // Whole rows are announced after every post: regroup only when a group value really changed.
    for (int l = 0; l < int(m_groupCols.size()); ++l) {
        const int c = m_groupCols[l];
        if (c < tl.column() || c > br.column() || l >= int(m_groupRanks.size()))
            continue;
        for (int r = tl.row(); r <= br.row() && r < int(m_groupRanks[l].size()); ++r) {
            const Key now = makeKey(m_source->index(r, c).data(Qt::EditRole));
            const Key was = makeKey(m_groupValues[l][m_groupRanks[l][r]]);
            // The text check also catches changes that compare equal, such as a change of case or
            // "1" becoming "1.0", because either can change a group caption.
            if (compareKeys(now, was) != 0 || now.str != was.str) {
                scheduleRebuild();
                return;
            }
        }
    }
    if (m_deferred) {
        m_changedWhileDeferred = true;
        return;
    }
    const int last = std::min(br.row(), int(m_posOf.size()) - 1);
    // A range of more than 257 rows is announced as a layout change instead of row by row.
    if (br.row() - tl.row() > 256) {
        // A bulk change: repaint everything rather than mapping each row.
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
        return;
    }
    for (int r = tl.row(); r <= last; ++r) {
        const QModelIndex first = indexOfSourceRow(r, 0);
        if (first.isValid())
            Q_EMIT dataChanged(first, first.siblingAtColumn(columnCount() - 1));
        // Group rows show their first record's values and their group's summaries.
        for (int node = m_leafOf[m_posOf[r]]; node > 0; node = m_nodes[node].parent) {
            const QModelIndex g = groupIndex(node);
            Q_EMIT dataChanged(g, g.siblingAtColumn(columnCount() - 1));
        }
    }
}

int GridModel::nodeOf(const QModelIndex &index) const {
    // internalId: node * 2 + 1 for a group row, parent node * 2 for a record.
    return int(index.internalId() >> 1);
}

bool GridModel::isGroup(const QModelIndex &index) const {
    return index.isValid() && (index.internalId() & 1);
}

QModelIndex GridModel::groupIndex(int node) const {
    // The root and out-of-range ids have no group row.
    if (node <= 0 || node >= int(m_nodes.size()))
        return {};
    return createIndex(m_nodes[node].rowInParent, 0, quintptr(node) * 2 + 1);
}

int GridModel::sourceRow(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    const int node = nodeOf(index);
    if (node >= int(m_nodes.size()))
        return -1;
    // A group row stands for the first record in its range.
    const int pos = isGroup(index) ? m_nodes[node].first : m_nodes[node].first + index.row();
    return pos < int(m_order.size()) ? m_order[pos] : -1;
}

QModelIndex GridModel::indexOfSourceRow(int row, int column) const {
    if (row < 0 || row >= int(m_posOf.size()))
        return {};
    const int pos = m_posOf[row];
    const int node = m_leafOf[pos];
    // The row is the record's offset within its leaf node's range.
    return createIndex(pos - m_nodes[node].first, column, quintptr(node) * 2);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    int node = 0;
    if (parent.isValid()) {
        // Only column 0 of a group row has children.
        if (!isGroup(parent) || parent.column() != 0)
            return {};
        node = nodeOf(parent);
    }
    const Node &n = m_nodes[node];
    // A node with children lists its groups, and a leaf node lists its records.
    if (!n.children.empty())
        return row < int(n.children.size()) ? createIndex(row, column, quintptr(n.children[row]) * 2 + 1)
                                            : QModelIndex();
    return row < n.last - n.first ? createIndex(row, column, quintptr(node) * 2) : QModelIndex();
}

QModelIndex GridModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    const int node = nodeOf(child);
    // A record's parent is the node whose id it carries, while a group's parent is its parent
    // node. Anything under the root gets an invalid parent.
    const int parentNode = isGroup(child) ? m_nodes[node].parent : node;
    return parentNode > 0 ? groupIndex(parentNode) : QModelIndex();
}

int GridModel::rowCount(const QModelIndex &parent) const {
    int node = 0;
    if (parent.isValid()) {
        if (!isGroup(parent) || parent.column() != 0)
            return 0;
        node = nodeOf(parent);
    }
    const Node &n = m_nodes[node];
    return n.children.empty() ? n.last - n.first : int(n.children.size());
}

// One more column than the grid's: it holds the group indentation, shown first and left empty.
int GridModel::columnCount(const QModelIndex &) const {
    // data and flags give the extra column, at index m_columns.size(), no value and no edit flags.
    return int(m_columns.size()) + 1;
}

QVariant GridModel::rawValue(int row, int column) const {
    const int sc = sourceColumn(column);
    if (!m_source || sc < 0 || row < 0)
        return {};
    return m_source->index(row, sc).data(Qt::EditRole);
}

QString GridModel::formatted(int column, const QVariant &value) const {
    if (column < 0 || column >= int(m_formats.size()))
        return value.toString();
    return m_formats[column].format(value);
}

QString GridModel::groupCaption(const QModelIndex &index) const {
    if (!isGroup(index))
        return {};
    const Node &n = m_nodes[nodeOf(index)];
    const int col = m_groupCols[n.level];
    const QString field = m_groupFields.value(n.level);
    QString caption;
    int gridCol = -1;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        // If several grid columns use the field, the last one supplies the caption and format.
        // Without one, the field name is the caption.
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0) {
            caption = m_columns[c].caption;
            gridCol = c;
        }
    }
    if (caption.isEmpty())
        caption = field;
    // The value comes from the group's first record. All records in the range share the same group
    // rank.
    const QVariant v = m_source->index(m_order[n.first], col).data(Qt::EditRole);
    return caption + QStringLiteral(" : ") + (gridCol >= 0 ? formatted(gridCol, v) : v.toString());
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !m_source)
        return {};
    const int row = sourceRow(index);
    if (row < 0)
        return {};
    const int col = index.column();
    // GroupRole, SourceRowRole and RowEditing are answered for any column, including the extra
    // one.
    if (role == GroupRole)
        return isGroup(index);
    if (role == SourceRowRole)
        return row;
    if (role == roles::RowEditing)
        return isGroup(index) ? QVariant(false) : m_source->index(row, 0).data(roles::RowEditing);
    if (col >= int(m_columns.size()))
        return {};
    const Column &column = m_columns[col];
    if (isGroup(index)) {
        // Column 0 of a group row shows its caption, and other columns show the formatted group
        // summary.
        if (role == Qt::DisplayRole) {
            if (col == 0)
                return groupCaption(index);
            const QVariant s = groupSummary(index, col);
            return s.isValid() ? formatted(col, s) : QVariant();
        }
        return {};
    }
    const QVariant value = rawValue(row, col);
    switch (role) {
    case RawValueRole:
    case Qt::EditRole:
        return value;
    case Qt::DisplayRole:
        // Checkbox cells show no text, only their check state.
        return column.kind == ColumnKind::CheckBox ? QVariant() : QVariant(formatted(col, value));
    case Qt::CheckStateRole: {
        if (column.kind != ColumnKind::CheckBox)
            return {};
        // A source that knows its own checked value says so; otherwise 1/0.
        const QVariant state = m_source->index(row, sourceColumn(col)).data(Qt::CheckStateRole);
        if (state.isValid())
            return state;
        return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (column.kind == ColumnKind::CheckBox)
            return int(Qt::AlignCenter);
        // Text in a column with a Number format also aligns right.
        if (isNumberType(value) || m_formats[col].kind == ValueFormat::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

void GridModel::revert() {
    if (m_source)
        m_source->revert();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Going through flags first means a read-only model, column or row is refused before the
    // source is touched.
    if (!index.isValid() || isGroup(index) || index.column() >= int(m_columns.size()) ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int sc = sourceColumn(index.column());
    const int row = sourceRow(index);
    if (sc < 0 || row < 0)
        return false;
    const QModelIndex target = m_source->index(row, sc);
    if (m_columns[index.column()].kind == ColumnKind::CheckBox) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // CheckStateRole turns on only with Qt::Checked, while EditRole turns on with any nonzero
        // value.
        const bool on = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toInt() != 0;
        // A checkable source stores its own checked value; any other gets 1/0.
        if (m_source->flags(target) & Qt::ItemIsUserCheckable)
            return m_source->setData(target, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        return m_source->setData(target, on ? 1 : 0, Qt::EditRole);
    }
    if (role != Qt::EditRole)
        return false;
    return m_source->setData(target, value, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid() || !m_source)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isGroup(index) || index.column() >= int(m_columns.size()))
        return f;
    const Column &c = m_columns[index.column()];
    // Editing needs all of these: the model and column writable, a mapped source column, and a
    // source cell that is editable or checkable. When the m_editable callback is set, it has the
    // last word.
    bool editable = !m_readOnly && !c.readOnly && sourceColumn(index.column()) >= 0 &&
                    (m_source->flags(m_source->index(sourceRow(index), sourceColumn(index.column()))) &
                     (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    if (editable && m_editable)
        editable = m_editable(sourceRow(index), c.field);
    if (editable)
        f |= c.kind == ColumnKind::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    // Group rows and the extra column return earlier without ItemNeverHasChildren.
    return f | Qt::ItemNeverHasChildren;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    // UserRole returns the field name, which sourceColumnOf also tries first on a source header.
    if (role == Qt::UserRole)
        return m_columns[section].field;
    return {};
}

void GridModel::computeSummaries() const {
    // A const method that refills the mutable caches only after build or a data change has marked
    // them dirty.
    if (!m_summariesDirty)
        return;
    m_summariesDirty = false;
    const int cols = int(m_columns.size());
    m_totals.assign(cols, QVariant());
    m_groupTotals.assign(m_nodes.size(), std::vector<QVariant>());
    for (int c = 0; c < cols; ++c) {
        const Column &col = m_columns[c];
        if (col.footer == Summary::None && col.groupSummary == Summary::None)
            continue;
        const int sc = sourceColumn(c);
        if (sc < 0)
            continue;
        const bool count = col.footer == Summary::Count || col.groupSummary == Summary::Count;
        // One pass in display order: each record adds to its leaf group and to the total.
        std::vector<double> sums(m_nodes.size(), 0.0);
        std::vector<int> counts(m_nodes.size(), 0);
        for (int p = 0; p < int(m_order.size()); ++p) {
            const QVariant v = m_source->index(m_order[p], sc).data(Qt::EditRole);
            // Null values count for neither sums nor counts.
            if (v.isNull())
                continue;
            const int leaf = m_leafOf[p];
            sums[leaf] += count ? 0.0 : v.toDouble();
            counts[leaf] += 1;
        }
        // Children come after their parents in m_nodes: add them up from the end.
        for (int n = int(m_nodes.size()) - 1; n > 0; --n) {
            sums[m_nodes[n].parent] += sums[n];
            counts[m_nodes[n].parent] += counts[n];
        }
        auto value = [&](Summary s, int n) -> QVariant {
            if (s == Summary::Sum)
                return sums[n];
            if (s == Summary::Count)
                return counts[n];
            return {};
        };
        m_totals[c] = value(col.footer, 0);
        for (int n = 1; n < int(m_nodes.size()); ++n) {
            // A group's row of totals is sized only when some column has a summary. Otherwise it
            // stays empty and groupSummary's size check returns an invalid value.
            if (m_groupTotals[n].empty())
                m_groupTotals[n].resize(cols);
            m_groupTotals[n][c] = value(col.groupSummary, n);
        }
    }
}

QVariant GridModel::summary(int column) const {
    computeSummaries();
    return column >= 0 && column < int(m_totals.size()) ? m_totals[column] : QVariant();
}

QVariant GridModel::groupSummary(const QModelIndex &groupIndex, int column) const {
    // Group summaries are returned only while m_groupSummaries is set.
    if (!m_groupSummaries || !isGroup(groupIndex))
        return {};
    computeSummaries();
    const auto &t = m_groupTotals[nodeOf(groupIndex)];
    return column >= 0 && column < int(t.size()) ? t[column] : QVariant();
}

std::vector<RowRef> GridModel::walk(const std::function<bool(const QModelIndex &)> &expanded) const {
    std::vector<RowRef> out;
    // Room for every record and every group node.
    out.reserve(m_order.size() + m_nodes.size());
    walkNode(0, out, expanded);
    return out;
}

void GridModel::walkNode(int node, std::vector<RowRef> &out,
                         const std::function<bool(const QModelIndex &)> &expanded) const {
    const Node &n = m_nodes[node];
    if (node > 0) {
        // A group row carries its first record's source row and its own level.
        out.push_back({m_order[n.first], true, n.level});
        // A collapsed group emits its own row but none of its contents. A null callback expands
        // every group.
        if (expanded && !expanded(groupIndex(node)))
            return;
    }
    if (!n.children.empty()) {
        for (int child : n.children)
            walkNode(child, out, expanded);
        return;
    }
    for (int p = n.first; p < n.last; ++p)
        out.push_back({m_order[p], false, int(m_groupCols.size())});
}

} // namespace grid
