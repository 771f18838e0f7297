#pragma once

#include "platform/db/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class QButtonGroup;

namespace db {

// What every data-bound edit shares: its field, the writing of its content to that field, and
// an exit handler that a window can detach while it forces the content out.
class DataControl {
public:
    virtual ~DataControl() = default;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &field);
    QString dataField() const { return m_field; }
    Field *field() const;

    // Runs when the control loses the focus, after its content reached the field.
    std::function<void(QWidget *sender)> OnExit;

    // Writes the content to the field (putting the dataset into edit state when it must).
    virtual void updateRecord() = 0;
    // Shows the field's value.
    virtual void refresh() = 0;
    virtual QWidget *widget() = 0;

protected:
    // Puts the dataset into edit state so the user's change can be written; false when there is no field.
    bool beginEdit();
    // The control lost the focus: its content goes to the field and, unless the whole window
    // lost it, the exit handler runs.
    void leave(QFocusEvent *e);
    bool m_updating = false;

private:
    QPointer<DataSource> m_source;
    QString m_field;
    QMetaObject::Connection m_c1, m_c2, m_c3;
};

class DBEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    bool upperCase = false;
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;
    // What a typed text writes to the field, and the text a field shows.
    virtual void writeField(Field &f);
    virtual QString shownText(const Field *f) const;

private:
    bool m_dirty = false;
};

class DBMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_dirty = false;
};

// Stores ValueChecked / ValueUnchecked ("1" / "0") and writes at once when clicked.
class DBCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    QVariant ValueChecked = 1;
    QVariant ValueUnchecked = 0;
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;
};

// A fixed list: item captions with the values stored (the caption itself when no values are given).
class DBComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void setItems(const QStringList &captions, const QVariantList &values = {});
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;
};

// A list from another dataset: shows ListField, stores KeyField into the bound field.
class DBLookupComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void setListSource(DataSet *list, const QString &keyField, const QString &listField);
    // Rebuilds the items from the list dataset.
    void reloadList();
    QVariant keyValue() const { return currentData(); }
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    QPointer<DataSet> m_list;
    QString m_key, m_display;
};

// A date typed as dd/MM/yyyy; an empty text is a null date.
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

protected:
    void writeField(Field &f) override;
    QString shownText(const Field *f) const override;
};

// Radio buttons, one per item, storing the item's value; a click writes at once.
class DBRadioGroup : public QGroupBox, public DataControl {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &captions, const QVariantList &values);
    void clearItems() { setItems({}, {}); }
    int itemIndex() const;
    void setItemIndex(int i);
    int columns = 1;
    void updateRecord() override;
    void refresh() override;
    QWidget *widget() override { return this; }

protected:
    void focusOutEvent(QFocusEvent *e) override;
    // The focus sits on the buttons: leaving the last of them is leaving the group.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *m_group;
    QVariantList m_values;
};

// The bound control that is `w` or holds it (the line edit of a combo box), or null.
DataControl *dataControlOf(QWidget *w);

} // namespace db
