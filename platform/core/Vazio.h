#pragma once

#include <QVariant>

// Null, unset, or only blanks: how the screens and their rules read an empty value.
inline bool vazio(const QVariant &v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The number a value holds; 0 when it is empty.
inline double numeroOuZero(const QVariant &v) {
    return vazio(v) ? 0 : v.toString().trimmed().toDouble();
}
