#pragma once

#include <QString>

class QWidget;
namespace grid {
class Grid;
}

// The save dialog of the grid export; an empty name when cancelled or when the user declines
// to replace an existing file.
QString EscolheArquivoExportacao(QWidget *parent = nullptr);

// Exports every row of the grid (groups expanded, visible columns) to the .xlsx or .xls file the
// user chooses.
void ExportaGridExcel(grid::Grid *grid);

// Puts "Exportar para Excel..." in the context menu of every grid of the module (once, at load).
void InstalaExportacaoGrids();
