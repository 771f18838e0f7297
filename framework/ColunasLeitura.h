#pragma once

#include "platform/grid/Grid.h"

#include <QString>
#include <initializer_list>
#include <utility>

// One read-only column per (field, caption), in order: the shape of every list a window only shows.
inline void AdicionaColunasLeitura(grid::Grid &grade,
                                   std::initializer_list<std::pair<const char *, const char *>> colunas) {
    for (const auto &[campo, legenda] : colunas) {
        grid::Column c;
        c.field = QString::fromLatin1(campo);
        c.caption = QString::fromUtf8(legenda);
        c.readOnly = true;
        grade.addColumn(c);
    }
}
