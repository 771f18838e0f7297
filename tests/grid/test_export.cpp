/*
 * Tests the grid export to Excel in both the xlsx and legacy xls formats. The fixture loads the
 * sample orders, groups them by mother order, collapses the groups and replaces the file dialog
 * responder, so each export saves to the path in answer. A Python reader script at PCP_READ_SHEET
 * turns each written file back into JSON. That JSON holds rows of typed cells (n number, s string,
 * d date, f format, b bold), merged ranges and sheet names, or, in summary mode, counts, column
 * sums, sample texts and text lengths. Expected cells are built with the helpers n, s and d and
 * compared cell by cell.
 */
#include "tests/grid/GridFixture.h"

#include "framework/FileDialogs.h"
#include "framework/U_ExportaGrid.h"
#include "platform/grid/CompoundFile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The Debian interpreter carries the readers; a private one on PATH may not.
QString python() {
    // Uses the fixed system path when it exists, else whatever python3 the PATH finds.
    return QFile::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
}

// With summary set, the reader gives counts and sums instead of every cell; output that is not a
// JSON object yields an empty object.
QJsonObject readBack(const QString &file, bool summary = false) {
    QProcess p;
    QStringList args{QString::fromUtf8(PCP_READ_SHEET), file};
    if (summary)
        args << "summary";
    p.start(python(), args);
    // Up to five minutes, since the large file takes a while to read.
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A large model computed on the fly: numbers in every column but the last, which holds texts.
class BigModel : public QAbstractTableModel {
public:
    BigModel(int rows, int numberColumns) : m_rows(rows), m_cols(numberColumns) {}
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    // One extra column after the number columns holds texts.
    int columnCount(const QModelIndex & = {}) const override { return m_cols + 1; }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (i.column() < m_cols)
            return double(i.row() % 1000) + i.column() * 0.5;
        if (i.row() == 1)
            return QString(5000, QChar(0x00E7)); // one long text across record boundaries
        // Texts repeat every 3000 rows, so row 3002 gives "Ordem 2 ação".
        return QStringLiteral("Ordem %1 ação").arg(i.row() % 3000);
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("C%1").arg(s);
        return {};
    }

private:
    int m_rows, m_cols;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto rows = sampleOrders();
        // Row 2 is Bacon; a midnight time makes its cell export with a date-only format, as the
        // expected table shows.
        rows[2].programacao = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        fillOrders(model, rows);
        // Decimal columns arrive from the database as text.
        model.setData(model.index(4, int(kFields.indexOf("QUANTIDADE"))), QString("1000.125"));
        // Drops the post made just above, so the last check sees only writes made by the export.
        model.posts.clear();
        setUpOrderGrid(g);
        // A second column in the last band, so that its caption spans two cells.
        // It holds the moment as text, as the list brings it; shown as a date, it is exported as one.
        g.addColumn({"DATA_ENCERRAMENTO", "Data Encerramento", grid::ColumnKind::Text, true, true, 2, 110,
                     "dd/mm/yyyy hh:nn:ss"});
        g.setModel(&model);
        g.setFooterVisible(true);
        g.setGroupFields({"ID_TABELA_PCP_MAE"});
        g.collapseAll(); // the export expands every group whatever the view shows
        // Every dialog request is kept for later checks; the reply is whatever answer holds when
        // the dialog is asked.
        oldDialog = filedlg::setResponder([this](const filedlg::Request &r) {
            requests.push_back(r);
            return answer;
        });
    }
    void TearDown() override { filedlg::setResponder(oldDialog); }
    bool exportTo(const QString &name) {
        // An empty name gives an empty answer, which the export treats as a cancel.
        answer = name.isEmpty() ? QString() : dir.filePath(name);
        // False when the export threw; MessageLog's guard handler keeps the message.
        return guard::run([&] { ExportaGridExcel(&g); });
    }

    QTemporaryDir dir;
    MessageLog messages;
    PostingModel model;
    grid::Grid g;
    QString answer;
    std::vector<filedlg::Request> requests;
    filedlg::Responder oldDialog;
};

QJsonValue n(double v, const char *fmt = nullptr) {
    QJsonObject o{{"n", v}};
    if (fmt)
        o["f"] = fmt;
    return o;
}
QJsonValue s(const QString &v, bool bold = false) {
    QJsonObject o{{"s", v}};
    if (bold)
        o["b"] = true;
    return o;
}
QJsonValue d(const char *iso, const char *fmt) {
    return QJsonObject{{"d", iso}, {"f", fmt}};
}

} // namespace

TEST_F(ExportTest, ExportedFilesReadBackCellByCellInBothFormats) {
    const char *dt = "dd/mm/yyyy hh:mm:ss";
    const char *qty = "#,##0.000";
    // A null JSON value stands for an empty cell.
    const QJsonValue _;
    // Band captions, column captions, then each group: a header carrying its sum, then its orders
    // in source order, e.g. 20 + 3 + 1000.125 = 1023.125 and 10.5 + 7.25 = 17.75. The footer holds
    // the count 5 and the total 1040.875; PROCESSO and the grouping field do not appear.
    const QJsonArray expected = {
        QJsonArray{_, _, _, _, _, s("Turno", true), s("Controle Produção", true), _},
        QJsonArray{_, s("O. P.", true), s("Programação", true), s("Descrição", true), s("Quantidade", true),
                   s("1o.", true), s("Encerrada", true), s("Data Encerramento", true)},
        QJsonArray{s("OP Mãe : 1", true), _, _, _, n(1023.125, qty), _, _, _},
        QJsonArray{n(0), n(101), d("2026-03-11T08:00:00", dt), s("Salsicha"), n(20, qty), n(0), n(0), _},
        QJsonArray{n(0), n(102), d("2026-03-12T08:00:00", dt), s("Presunto"), n(3, qty), n(0), n(1),
                   d("2026-03-12T10:00:00", dt)},
        QJsonArray{n(0), n(103), d("2026-03-10T08:00:00", dt), s("Mortadela"), n(1000.125, qty), n(0), n(0),
                   _},
        QJsonArray{s("OP Mãe : 2", true), _, _, _, n(17.75, qty), _, _, _},
        QJsonArray{n(0), n(105), d("2026-03-10T08:00:00", dt), s("Linguiça toscana"), n(10.5, qty), n(0),
                   n(0), _},
        QJsonArray{n(0), n(104), d("2026-03-10T00:00:00", "dd/mm/yyyy"), s("Bacon"), n(7.25, qty), n(1), n(0),
                   _},
        QJsonArray{_, _, _, n(5), n(1040.875, qty), _, _, _},
    };
    // The upper-case name checks that the extension is matched without regard to case.
    for (const QString name : {"grade.xlsx", "GRADE.XLS"}) {
        SCOPED_TRACE(name.toStdString());
        messages.texts.clear();
        ASSERT_TRUE(exportTo(name));
        EXPECT_EQ(messages.texts, QStringList{"Exportação do grid concluída."});
        const QJsonObject book = readBack(dir.filePath(name));
        const QJsonArray rows = book["rows"].toArray();
        ASSERT_EQ(rows.size(), expected.size()) << QJsonDocument(book).toJson().toStdString();
        for (int r = 0; r < rows.size(); ++r) {
            QJsonArray row = rows[r].toArray();
            // The reader may leave out trailing empty cells, so each row is padded to eight.
            while (row.size() < 8)
                row.append(QJsonValue());
            for (int c = 0; c < 8; ++c) {
                EXPECT_EQ(row[c], expected[r].toArray()[c])
                    << "row " << r << " col " << c << ": "
                    << QJsonDocument(QJsonArray{row[c]}).toJson().toStdString();
            }
        }
        // A single merged range: the band caption in row 0 across columns 6 and 7.
        EXPECT_EQ(book["merged"].toArray(), QJsonArray{QJsonArray({0, 6, 0, 7})});
        EXPECT_EQ(book["sheets"].toArray(), QJsonArray{"Plan1"});
    }
    // Written beside the target and renamed: nothing else is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              QStringList({"GRADE.XLS", "grade.xlsx"}));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].title, QString("Exportar dados do grid"));
    EXPECT_EQ(requests[0].filter, QString("Excel XLSX (*.xlsx *.XLSX);;Excel XLS (*.xls *.XLS)"));
    // The dialog's default suffix; the cancel test shows a name that takes it is refused.
    EXPECT_EQ(requests[0].defaultSuffix, QString("Null"));
    EXPECT_EQ(requests[0].mode, filedlg::Mode::Save);
    // The export only reads the model; no setData call reaches it.
    EXPECT_TRUE(model.posts.isEmpty()) << "exporting must not write to the data";
}

TEST_F(ExportTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    const QString file = dir.filePath("grade.xlsx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
    f.close();

    messages.answer = msg::Button::No;
    // Declining still counts as success, but the old bytes stay in the file.
    ASSERT_TRUE(exportTo("grade.xlsx"));
    EXPECT_EQ(messages.texts, QStringList{"Arquivo já existe. Deseja substituí-lo?"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    f.close();

    messages.texts.clear();
    messages.answer = msg::Button::Yes;
    ASSERT_TRUE(exportTo("grade.xlsx"));
    EXPECT_EQ(messages.texts,
              QStringList({"Arquivo já existe. Deseja substituí-lo?", "Exportação do grid concluída."}));
    // After agreeing, the file holds the full ten-row sheet.
    EXPECT_EQ(readBack(file)["rows"].toArray().size(), 10);
}

TEST_F(ExportTest, CancelEndsSilentlyAndOtherExtensionsAreRefused) {
    // Cancel returns true with no message at all.
    ASSERT_TRUE(exportTo({}));
    EXPECT_TRUE(messages.texts.isEmpty());

    // A name typed without extension gets the dialog's default one, which no format has.
    for (const QString name : {"grade.csv", "grade.Null"}) {
        messages.texts.clear();
        EXPECT_FALSE(exportTo(name));
        EXPECT_EQ(messages.texts, QStringList{"Extensão de arquivo não suportada!"});
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
    }
    // Neither refusal nor cancel leaves any file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ExportTest, LargeLegacyFilesKeepEveryRowAndRefuseWhatTheFormatCannotHold) {
    // About 9 MB: past what the compound file's header can index by itself, and many string records.
    BigModel big(65000, 8);
    grid::Grid wide;
    for (int c = 0; c <= 8; ++c)
        wide.addColumn({QStringLiteral("C%1").arg(c), QStringLiteral("C%1").arg(c)});
    wide.setModel(&big);
    answer = dir.filePath("grande.xls");
    ASSERT_TRUE(guard::run([&] { ExportaGridExcel(&wide); })) << messages.texts.join('\n').toStdString();
    const QJsonObject book = readBack(answer, true);
    // 65000 data rows plus the caption row, and nine columns.
    EXPECT_EQ(book["nrows"].toInt(), 65001);
    EXPECT_EQ(book["ncols"].toInt(), 9);
    const QJsonArray sums = book["sums"].toArray();
    for (int c = 0; c < 8; ++c) {
        double expected = 0;
        // Each column sums 65 cycles of 0..999, which is 32467500, plus c × 0.5 × 65000.
        for (int r = 0; r < 65000; ++r)
            expected += double(r % 1000) + c * 0.5;
        EXPECT_DOUBLE_EQ(sums[c].toDouble(), expected) << c;
    }
    // Keys are "row,col" in the sheet: row 0 is the caption, sheet row 3 is model row 2, and sheet
    // row 65000 is model row 64999, whose text number is 64999 mod 3000 = 1999.
    EXPECT_EQ(book["texts"].toObject()["0,8"].toString(), QString("C8"));
    EXPECT_EQ(book["texts"].toObject()["3,8"].toString(), QString("Ordem 2 ação"));
    EXPECT_EQ(book["texts"].toObject()["65000,8"].toString(), QString("Ordem 1999 ação"));
    // The long text of model row 1, which is sheet row 2, must keep all 5000 characters.
    EXPECT_EQ(book["lengths"].toArray()[2].toInt(), 5000);

    // 65536 data rows plus the caption row exceed the 65536 rows a legacy sheet holds, so the
    // export must fail with one message pointing to XLSX and must leave no file.
    BigModel tooBig(65536, 1);
    grid::Grid tall;
    tall.addColumn({"C0", "C0"});
    tall.setModel(&tooBig);
    answer = dir.filePath("demais.xls");
    messages.texts.clear();
    EXPECT_FALSE(guard::run([&] { ExportaGridExcel(&tall); }));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains("XLSX")) << messages.texts[0].toStdString();
    EXPECT_FALSE(QFile::exists(answer));
}

// Only the right-aligned CONSUMO_REAL becomes a number; codes with leading zeros and the unaligned
// "12" stay texts.
TEST_F(ExportTest, TextThatTheSourceAlignsAsANumberIsWrittenAsANumber) {
    // Decimal columns of the database arrive as text; the list aligns its number fields right.
    QStandardItemModel source;
    source.setHorizontalHeaderLabels({"CODIGO_PRODUTO", "CONSUMO_REAL", "OBS"});
    const QList<QStringList> rows = {{"00123", "1234.5", "12"}, {"0456", "-0.25", "x"}};
    for (const QStringList &r : rows) {
        QList<QStandardItem *> items;
        for (const QString &v : r)
            items << new QStandardItem(v);
        items[1]->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        source.appendRow(items);
    }
    grid::Grid small;
    small.addColumn({"CODIGO_PRODUTO", "Código"});
    small.addColumn({"CONSUMO_REAL", "Consumo Real"});
    small.addColumn({"OBS", "Obs"});
    small.setModel(&source);
    for (const QString name : {"num.xlsx", "num.xls"}) {
        SCOPED_TRACE(name.toStdString());
        answer = dir.filePath(name);
        ASSERT_TRUE(guard::run([&] { ExportaGridExcel(&small); }));
        const QJsonArray got = readBack(answer)["rows"].toArray();
        // The caption row plus two data rows.
        ASSERT_EQ(got.size(), 3);
        const QJsonArray expected = {QJsonArray{s("00123"), n(1234.5), s("12")},
                                     QJsonArray{s("0456"), n(-0.25), s("x")}};
        EXPECT_EQ(got[1].toArray(), expected[0].toArray());
        EXPECT_EQ(got[2].toArray(), expected[1].toArray());
    }
}

TEST_F(ExportTest, EveryGridsContextMenuExportsTheGrid) {
    grid::Grid bare; // no provider: the right click opens nothing
    // Cleared first so the bare grid is known to have no provider and an empty menu.
    grid::Grid::setContextMenuProvider(nullptr);
    EXPECT_TRUE(bare.contextMenu()->isEmpty());

    InstalaExportacaoGrids(); // as the module does when it loads
    g.resize(800, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    answer = dir.filePath("menu.xlsx");
    // A right click opens the grid's menu; the planner picks the export in it.
    QString chosen;
    // Queued before the event is sent, so it runs once events are processed while the menu is
    // open; it closes the menu and then triggers the export entry.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("Exportar para Excel...")) {
                chosen = a->text();
                menu->close();
                a->trigger();
            }
        }
    });
    // The middle of row 2's DESCRICAO cell, sent to the viewport in local and global coordinates.
    const QPoint at = g.cellRect(2, "DESCRICAO").center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, g.view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g.view()->viewport(), &event);
    // QTRY waits for the queued pick and for the export's closing message.
    QTRY_COMPARE(chosen, QStringLiteral("Exportar para Excel..."));
    QTRY_COMPARE(messages.texts, QStringList{"Exportação do grid concluída."});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QString("Exportar dados do grid"));
    const QJsonArray rows = readBack(answer)["rows"].toArray();
    ASSERT_EQ(rows.size(), 10) << "headers, groups, five orders and the footer";
    EXPECT_EQ(rows[3].toArray()[3], QJsonValue(QJsonObject{{"s", "Salsicha"}}));
    // Cleared again so later tests do not inherit the export menu.
    grid::Grid::setContextMenuProvider(nullptr);
}
