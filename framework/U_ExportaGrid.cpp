/*
 * Lets the user export a grid to an Excel file from the grid's context menu. The menu entry,
 * installed once for every grid, runs the export under the failure guard. The export asks for a
 * file name and confirms any replacement, picks the writer from the file's extension, writes the
 * grid and closes the file. Failures to open or write the file, and the XLS row limit, are passed
 * to RaiseError with a message naming the file or the counts.
 */
#include "framework/U_ExportaGrid.h"

#include "framework/FileDialogs.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridExport.h"

#include <QAction>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

QString EscolheArquivoExportacao(QWidget *parent) {
    filedlg::Request request;
    request.mode = filedlg::Mode::Save;
    request.title = QStringLiteral("Exportar dados do grid");
    request.filter = filedlg::qtFilter(QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"));
    request.defaultSuffix = QStringLiteral("Null");
    const QString name = filedlg::show(request, parent);
    if (name.isEmpty())
        return {};
    // Declining to replace gives back the same empty name as cancelling, so the caller simply
    // stops in both cases.
    if (QFileInfo::exists(name) && !msg::confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return name;
}

void ExportaGridExcel(grid::Grid *grid) {
    if (!grid)
        return;
    const QString name = EscolheArquivoExportacao(grid);
    if (name.isEmpty())
        return;
    // The suffix is upper-cased so "plan.xlsx" and "PLAN.XLSX" choose the same writer; any other
    // suffix leaves writer empty and reaches the unsupported-extension message.
    const QString ext = QFileInfo(name).suffix().toUpper();
    std::unique_ptr<grid::SheetWriter> writer;
    try {
        if (ext == QStringLiteral("XLS")) {
            writer = grid::openXls(name, QStringLiteral("Plan1"));
        } else if (ext == QStringLiteral("XLSX")) {
            writer = grid::openXlsx(name, QStringLiteral("Plan1"));
        }
    } catch (const std::runtime_error &e) {
        RaiseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                       .arg(name, QString::fromUtf8(e.what())));
    }
    if (!writer)
        RaiseError(QStringLiteral("Extensão de arquivo não suportada!"));
    try {
        // close() sits inside the same try, so a failure while finishing the file is reported like
        // a failure while writing rows.
        grid::exportGrid(*grid, *writer);
        writer->close();
    } catch (const grid::TooManyRows &e) {
        // The legacy format holds 65,536 rows: refuse rather than leave rows out.
        RaiseError(
            QStringLiteral("O grid tem %1 linhas e o formato XLS comporta no máximo %2. Exporte em XLSX.")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(e.rows),
                     QLocale(QLocale::Portuguese, QLocale::Brazil).toString(writer->maxRows())));
    } catch (const std::runtime_error &e) {
        RaiseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                       .arg(name, QString::fromUtf8(e.what())));
    }
    msg::information(QStringLiteral("Exportação do grid concluída."));
}

void InstalaExportacaoGrids() {
    grid::Grid::setContextMenuProvider([](grid::Grid *g, QMenu *menu) {
        QAction *a = menu->addAction(QStringLiteral("Exportar para Excel..."));
        a->setObjectName(QStringLiteral("ExportarParaExcel1"));
        // The context of the connection is the grid itself, so the connection goes away with it;
        // guard::run hands any exception from the export to the installed failure guard instead of
        // letting it leave the slot.
        QObject::connect(a, &QAction::triggered, g, [g] { guard::run([g] { ExportaGridExcel(g); }); });
    });
}
