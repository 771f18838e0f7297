#pragma once

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace db {

// Connects views and bound edits to a dataset, and tells them when its state or record changes.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr) : QObject(parent) {}
    DataSource(DataSet *ds, QObject *parent) : QObject(parent) { setDataSet(ds); }

    DataSet *dataSet() const { return m_ds; }
    void setDataSet(DataSet *ds);
    DataSetState state() const { return m_ds ? m_ds->state() : DataSetState::Inactive; }

    // Run inside the dataset's own operation; failures go back to it.
    std::function<void(DataSource &)> OnStateChange;

Q_SIGNALS:
    void stateChanged();
    // The current record moved, was reloaded or edited.
    void recordChanged();
    void fieldChanged(int field);

private:
    QPointer<DataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
};

} // namespace db
