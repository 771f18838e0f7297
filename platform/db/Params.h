#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace db {

enum class ParamType { Unknown, Float, Integer, Date, Text, Blob };

// The parameter type a column of this metatype is read and bound as.
ParamType paramTypeOf(QMetaType type);
// A date typed "dd/mm/yyyy", with or without " hh:mm:ss"; invalid when it is neither.
QDateTime parseDateText(const QString &text);

struct Param {
    QString name;
    ParamType type = ParamType::Unknown;
    QVariant value; // null QVariant is SQL NULL
};

// Named, typed parameters looked up without regard to case; order of first use is kept.
class Params {
public:
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    Param &add(const QString &name, ParamType type = ParamType::Unknown);
    Param &operator[](const QString &name) { return add(name); }

    void setFloat(const QString &name, const QVariant &v);
    void setInteger(const QString &name, const QVariant &v);
    void setDate(const QString &name, const QVariant &v);
    // Empty text is bound as NULL: the system stores "nothing" as NULL.
    void setText(const QString &name, const QString &v);
    void setNull(const QString &name, ParamType type);

    QVariant value(const QString &name) const;
    int count() const { return int(m_items.size()); }
    const Param &at(int i) const { return m_items.at(i); }
    Param &at(int i) { return m_items[i]; }
    void clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // The value as it must reach the driver for its declared type.
    static QVariant bindValue(const Param &p);

private:
    QList<Param> m_items;
};

} // namespace db
