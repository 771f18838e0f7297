/*
 * Drives the grid widget end to end over a model of sample orders, with simulated clicks, key
 * presses and direct changes to the source. Each fixture test fills the model, sets up the order
 * columns, attaches the model and waits until the window is on screen. Only then do cell and
 * header rectangles give real geometry. The helpers turn a source row and field name into either a
 * source model index or an on-screen point. Assertions therefore read raw values from the source,
 * while interactions go through the view's viewport. Two tests outside the fixture build their own
 * grid over a standard item model.
 */
#include "tests/grid/GridFixture.h"

#include "platform/grid/Localizer.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using grid::Grid;
using grid::RowRef;

namespace {

// Members are destroyed in reverse order of declaration, so the grid is destroyed before the model
// and message log it was given.
class GridTest : public ::testing::Test {
protected:
    // The order is needed: the model is filled and the columns are defined before setModel, and
    // the window must be exposed before any cellRect or click. The assertion is fatal, so a window
    // that never appears stops the test before any click is aimed at a meaningless rectangle.
    void SetUp() override {
        fillOrders(model, sampleOrders());
        setUpOrderGrid(g);
        g.setModel(&model);
        g.resize(1000, 400);
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    }
    // Finds the column by field name in kFields, so the column number is the source model's, not
    // the grid's. EditRole returns the stored value, such as 1 or 0 for a check box, rather than
    // formatted text. A field missing from kFields gives index -1, an invalid index and so an
    // invalid QVariant.
    QVariant value(int row, const char *field) {
        return model.index(row, int(kFields.indexOf(QString::fromLatin1(field)))).data(Qt::EditRole);
    }
    // Clicks the centre of the cell's rectangle in viewport coordinates. The validity check
    // catches a hidden column, or a record inside a collapsed group, before the click lands on
    // some other cell. In gtest a fatal assertion in a helper returns only from the helper, not
    // from the calling test.
    void click(int row, const char *field, Qt::KeyboardModifiers mods = {}) {
        const QRect r = g.cellRect(row, QString::fromLatin1(field));
        ASSERT_TRUE(r.isValid()) << field;
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, mods, r.center());
    }
    // Computes the middle of the section from sectionViewportPosition, so the point is right even
    // when sections are moved or scrolled. columnIndex is the grid's column number, which is not
    // the source model's.
    void clickHeader(const char *field) {
        QHeaderView *h = g.view()->header();
        const int c = g.columnIndex(QString::fromLatin1(field));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    }
    // Group rows are skipped, so ordering checks compare only the orders' ID_TABELA_PCP values in
    // display order, whatever group headers sit between them.
    std::vector<int> displayedOps() {
        std::vector<int> ops;
        for (const RowRef &r : g.displayedRows()) {
            if (!r.isGroup)
                ops.push_back(value(r.sourceRow, "ID_TABELA_PCP").toInt());
        }
        return ops;
    }

    MessageLog messages;
    PostingModel model;
    Grid g;
};

} // namespace

// Grouping by two fields puts every record two levels deep, which shows that clicks reach check
// boxes inside groups. The posts list records each write as "row:field=value".
TEST_F(GridTest, CheckBoxesStoreOneAndZeroAndHonourReadOnlyAndPerRowEditability) {
    g.setGroupFields({"ID_TABELA_PCP_MAE", "PROCESSO"});
    g.expandAll();
    click(1, "SELECIONADO");
    EXPECT_EQ(value(1, "SELECIONADO").toInt(), 1);
    click(1, "SELECIONADO");
    EXPECT_EQ(value(1, "SELECIONADO").toInt(), 0);
    EXPECT_EQ(model.posts, QStringList({"1:SELECIONADO=1", "1:SELECIONADO=0"}));

    // Row 3 is ended: its shift box is not editable; the "Encerrada" column never is.
    model.posts.clear();
    click(3, "TURNO1");
    click(0, "SITUACAO_ENCERRADO");
    EXPECT_EQ(value(3, "TURNO1").toInt(), 0);
    EXPECT_EQ(value(0, "SITUACAO_ENCERRADO").toInt(), 0);
    // Neither refused click reached the model, so nothing was posted.
    EXPECT_TRUE(model.posts.isEmpty());
    click(0, "TURNO1");
    EXPECT_EQ(value(0, "TURNO1").toInt(), 1);
    // The space bar toggles the focused check box too.
    g.setFocusedSourceRow(0, "TURNO1");
    QTest::keyClick(g.view(), Qt::Key_Space);
    EXPECT_EQ(value(0, "TURNO1").toInt(), 0);

    // A post refused by the checks shows its message, changes nothing and does not escape.
    model.refuse = true;
    click(4, "SELECIONADO");
    // Row 4 was never ticked, so 0 means the refused value was not left behind. Reaching the next
    // line at all shows the refusal was handled inside the click.
    EXPECT_EQ(value(4, "SELECIONADO").toInt(), 0);
    EXPECT_EQ(messages.texts, QStringList{"Recusado"});
}

TEST_F(GridTest, WalkFollowsDisplayedOrderWithGroupRowsStandingForTheirFirstRecord) {
    g.setGroupFields({"ID_TABELA_PCP_MAE", "PROCESSO"});
    g.expandAll();
    // Records source row, group flag and level for every visited row, and checks that painting
    // stays suspended for the whole walk. Returning true keeps the walk going.
    auto walk = [&] {
        std::vector<std::tuple<int, bool, int>> out;
        g.walkRows([&](const RowRef &r) {
            EXPECT_TRUE(g.isPaintingSuspended());
            EXPECT_FALSE(g.view()->updatesEnabled());
            out.emplace_back(r.sourceRow, r.isGroup, r.level);
            return true;
        });
        return out;
    };
    using T = std::tuple<int, bool, int>;
    // Levels 0 and 1 are the two grouping fields and level 2 holds the records. A group row
    // carries the source row of its first record. For example, {1, true, 0} opens the first
    // top-level group, whose first record is row 1. Row 0 only appears as the second level-1 group
    // under the top-level group led by row 2.
    const std::vector<T> expected = {{1, true, 0},  {1, true, 1},  {1, false, 2}, {3, false, 2},
                                     {4, true, 1},  {4, false, 2}, {2, true, 0},  {2, true, 1},
                                     {2, false, 2}, {0, true, 1},  {0, false, 2}};
    EXPECT_EQ(walk(), expected);
    // Once the walk returns, view updates are enabled again.
    EXPECT_TRUE(g.view()->updatesEnabled());

    // Marking every row once per order, as the selection walk does, skipping a group row's repeat.
    QList<int> marked;
    // A group row repeats the order of its first record, so consecutive equal values are dropped.
    // The visited rows 1,1,1,3,4,4,2,2,2,0,0 become the five orders 101 to 105, each once.
    int previous = -1;
    g.walkRows([&](const RowRef &r) {
        const int op = value(r.sourceRow, "ID_TABELA_PCP").toInt();
        if (op != previous)
            marked << op;
        previous = op;
        return true;
    });
    EXPECT_EQ(marked, QList<int>({101, 102, 103, 104, 105}));

    // A collapsed group hides its records from the walk.
    g.view()->collapse(g.gridModel()->indexOfSourceRow(2).parent().parent());
    const std::vector<T> collapsed = {{1, true, 0}, {1, true, 1},  {1, false, 2}, {3, false, 2},
                                      {4, true, 1}, {4, false, 2}, {2, true, 0}};
    EXPECT_EQ(walk(), collapsed);

    // A whole row announced after a post, with its group values unchanged, keeps the rows as they are.
    g.expandAll();
    g.setFocusedSourceRow(3, "DESCRICAO");
    QSignalSpy regrouped(&g, &Grid::regrouped);
    // SELECIONADO is not a grouping field, so even a whole-row dataChanged must not regroup. The
    // focused record and column must stay where they were.
    model.setData(model.index(3, int(kFields.indexOf("SELECIONADO"))), 1);
    Q_EMIT model.dataChanged(model.index(3, 0), model.index(3, model.columnCount() - 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(regrouped.size(), 0);
    EXPECT_EQ(g.focusedSourceRow(), 3);
    EXPECT_EQ(g.column(g.view()->currentIndex().column()).field, QString("DESCRICAO"));

    // Changing a grouping value regroups; the groups stay expanded around the same record.
    g.setFocusedSourceRow(4, "DESCRICAO");
    // Row 4's parent order becomes 2, so its record, 103, leaves the first group and moves last,
    // after 104 and 105. Focus follows the record and not a group row.
    model.setData(model.index(4, int(kFields.indexOf("ID_TABELA_PCP_MAE"))), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(regrouped.size(), 1);
    EXPECT_EQ(displayedOps(), std::vector<int>({101, 102, 104, 105, 103}));
    EXPECT_EQ(g.focusedSourceRow(), 4);
    EXPECT_FALSE(g.focusedIsGroup());
}

TEST_F(GridTest, PaintingResumesOnEveryExitPath) {
    // The callback throws on the first row. The suspension must still end while the exception
    // passes out of walkRows.
    EXPECT_THROW(g.walkRows([&](const RowRef &) -> bool { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_FALSE(g.isPaintingSuspended());
    EXPECT_TRUE(g.view()->updatesEnabled());
    {
        // suspendPainting returns a guard object. Guards nest, and only the destruction of the
        // outermost one resumes painting.
        auto outer = g.suspendPainting();
        { auto inner = g.suspendPainting(); }
        EXPECT_FALSE(g.view()->updatesEnabled()) << "the inner guard must not resume the outer suspension";
        int visited = 0;
        // Returning false stops the walk: the first call returns true (1 < 2), the second returns
        // false, so exactly two rows are visited. A walk inside an outer suspension leaves that
        // suspension in place.
        g.walkRows([&](const RowRef &) { return ++visited < 2; });
        EXPECT_EQ(visited, 2);
        EXPECT_TRUE(g.isPaintingSuspended());
    }
    // The outer guard has left scope, so updates are back on.
    EXPECT_TRUE(g.view()->updatesEnabled());
}

TEST_F(GridTest, HeaderClickSortsAscendingThenDescendingOrHandsTheClickToTheWindow) {
    // Focus is placed before sorting so the next assertion can show that the focus follows the
    // record through the reorder.
    g.setFocusedSourceRow(3, "QUANTIDADE");
    clickHeader("DESCRICAO");
    EXPECT_EQ(g.focusedSourceRow(), 3) << "sorting keeps the focused record";
    EXPECT_EQ(g.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(displayedOps(), std::vector<int>({104, 105, 103, 102, 101}));
    clickHeader("DESCRICAO");
    EXPECT_EQ(g.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(displayedOps(), std::vector<int>({101, 102, 103, 105, 104}));
    clickHeader("QUANTIDADE"); // another column starts ascending again
    EXPECT_EQ(displayedOps(), std::vector<int>({102, 104, 105, 101, 103}));

    // Sorted within groups: the groups keep their own order.
    g.setGroupFields({"ID_TABELA_PCP_MAE"});
    g.expandAll();
    EXPECT_EQ(displayedOps(), std::vector<int>({102, 101, 103, 104, 105}));

    // With a handler the window sorts its data; the grid only reports and shows the indicator.
    std::vector<std::pair<QString, Qt::SortOrder>> calls;
    // Clearing grouping and sorting (an empty field) returns the display to source order, rows 0
    // to 4, which are orders 105, 101, 104, 102, 103.
    g.setGroupFields({});
    g.sortBy({}, Qt::AscendingOrder);
    g.setHeaderClickHandler([&](const QString &field, Qt::SortOrder o) { calls.emplace_back(field, o); });
    clickHeader("ID_TABELA_PCP");
    clickHeader("ID_TABELA_PCP");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(QString("ID_TABELA_PCP"), Qt::AscendingOrder));
    EXPECT_EQ(calls[1], std::make_pair(QString("ID_TABELA_PCP"), Qt::DescendingOrder));
    // With the handler set, the two header clicks only report ascending and then descending. The
    // rows keep source order while the indicator shows the second click.
    EXPECT_EQ(displayedOps(), std::vector<int>({105, 101, 104, 102, 103}));
    EXPECT_EQ(g.view()->header()->sortIndicatorSection(), g.columnIndex("ID_TABELA_PCP"));
    EXPECT_EQ(g.view()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(GridTest, FootersAndGroupRowsCarrySumsAndCountsThatFollowEdits) {
    g.setFooterVisible(true);
    g.setGroupFields({"ID_TABELA_PCP_MAE"});
    g.expandAll();
    // The QUANTIDADE summary is a sum, and the footer shows it with a dot for thousands, a comma
    // for decimals and three decimals. The DESCRICAO summary is a count of the five records.
    EXPECT_DOUBLE_EQ(g.summary("QUANTIDADE").toDouble(), 1040.875);
    EXPECT_EQ(g.footerText("QUANTIDADE"), QString("1.040,875"));
    EXPECT_EQ(g.summary("DESCRICAO").toInt(), 5);
    // The parent of row 1's record is its ID_TABELA_PCP_MAE group. Its caption is the column
    // caption, " : ", then the value.
    const QModelIndex mae1 = g.gridModel()->indexOfSourceRow(1).parent();
    EXPECT_EQ(g.gridModel()->groupCaption(mae1), QString("OP Mãe : 1"));
    EXPECT_DOUBLE_EQ(g.gridModel()->groupSummary(mae1, g.columnIndex("QUANTIDADE")).toDouble(), 1023.125);
    // The group summary is shown in the group row's own cell, in the column's format. While group
    // summaries are hidden, that cell has no data.
    EXPECT_EQ(mae1.siblingAtColumn(g.columnIndex("QUANTIDADE")).data().toString(), QString("1.023,125"));
    g.setGroupSummariesVisible(false);
    EXPECT_FALSE(mae1.siblingAtColumn(g.columnIndex("QUANTIDADE")).data().isValid());
    g.setGroupSummariesVisible(true);

    // Setting row 3 to 4.0 raises both the total (1040.875 to 1041.875) and the first group's sum
    // (1023.125 to 1024.125) by 1. So row 3 held 3.0 before, it belongs to that group, and both
    // summaries are recomputed from the change.
    model.setData(model.index(3, int(kFields.indexOf("QUANTIDADE"))), 4.0);
    EXPECT_DOUBLE_EQ(g.summary("QUANTIDADE").toDouble(), 1041.875);
    EXPECT_DOUBLE_EQ(g.gridModel()->groupSummary(mae1, g.columnIndex("QUANTIDADE")).toDouble(), 1024.125);
    // Displayed values use the column's format; others their type's.
    EXPECT_EQ(g.gridModel()->indexOfSourceRow(0, g.columnIndex("QUANTIDADE")).data().toString(),
              QString("10,500"));
    // DATA_PROGRAMACAO has no column format here, so its date-time is shown as day/month/year and
    // time.
    EXPECT_EQ(g.gridModel()->indexOfSourceRow(0, g.columnIndex("DATA_PROGRAMACAO")).data().toString(),
              QString("10/03/2026 08:00:00"));
}

TEST_F(GridTest, BandsAndColumnsShowAndHide) {
    EXPECT_TRUE(g.isBanded());
    EXPECT_TRUE(g.findChild<QWidget *>("bandHeader")->isVisible());
    EXPECT_EQ(g.visibleFields(), QStringList({"SELECIONADO", "ID_TABELA_PCP", "DATA_PROGRAMACAO", "DESCRICAO",
                                              "QUANTIDADE", "TURNO1", "SITUACAO_ENCERRADO"}));
    // On screen, left to right in the order of the bands and of their columns.
    QStringList onScreen;
    // Walks visual positions and maps each to a logical index. Sections at or past columnCount are
    // not grid columns, and they and hidden columns are skipped.
    for (int v = 0; v < g.view()->header()->count(); ++v) {
        const int logical = g.view()->header()->logicalIndex(v);
        if (logical < g.columnCount() && !g.view()->isColumnHidden(logical))
            onScreen << g.column(logical).field;
    }
    EXPECT_EQ(onScreen, g.visibleFields());
    // Visual position 0 holds the group indentation, so the first grid column sits at 1.
    EXPECT_EQ(g.view()->header()->visualIndex(g.columnIndex("SELECIONADO")), 1)
        << "after the group indentation";
    // TURNO1 belongs to band 1, so hiding the band hides it.
    g.setBandVisible(1, false);
    EXPECT_FALSE(g.isColumnVisible("TURNO1"));
    g.setColumnVisible("DATA_PROGRAMACAO", false);
    // PROCESSO appears between DESCRICAO and QUANTIDADE, not at the end. Screen order follows the
    // column definitions, not the order in which columns were shown.
    g.setColumnVisible("PROCESSO", true);
    EXPECT_EQ(g.visibleFields(), QStringList({"SELECIONADO", "ID_TABELA_PCP", "DESCRICAO", "PROCESSO",
                                              "QUANTIDADE", "SITUACAO_ENCERRADO"}));
    g.setBandVisible(1, true);
    g.setGroupFields({"ID_TABELA_PCP_MAE"}); // regrouping keeps what is shown
    EXPECT_TRUE(g.isColumnVisible("TURNO1"));
    EXPECT_FALSE(g.isColumnVisible("DATA_PROGRAMACAO"));

    // Without filling, a width the user gave survives a reload of the list.
    g.setColumnsFillWidth(false);
    g.view()->header()->resizeSection(g.columnIndex("DESCRICAO"), 222);
    fillOrders(model, sampleOrders());
    EXPECT_EQ(g.view()->header()->sectionSize(g.columnIndex("DESCRICAO")), 222);
    EXPECT_FALSE(g.isColumnVisible("DATA_PROGRAMACAO"));
    g.view()->header()->resizeSection(g.columnIndex("DESCRICAO"), 180);
    // Hiding and showing another band must not reset DESCRICAO's manual width.
    g.setBandVisible(2, false);
    EXPECT_EQ(g.view()->header()->sectionSize(g.columnIndex("DESCRICAO")), 180);
    g.setBandVisible(2, true);

    g.setColumnsFillWidth(true);
    QCoreApplication::processEvents();
    // With filling on, the header length tracks the viewport width within 8 pixels, both now and
    // after the resize below.
    EXPECT_NEAR(g.view()->header()->length(), g.view()->viewport()->width(), 8);
    // In proportion to the widths given: "Descrição" (150) five times "1o." (30).
    const int narrow = g.view()->header()->sectionSize(g.columnIndex("TURNO1"));
    // The given widths are 150 and 30, a ratio of 5, so DESCRICAO should be about five TURNO1
    // widths, within 5 pixels.
    EXPECT_NEAR(g.view()->header()->sectionSize(g.columnIndex("DESCRICAO")), 5 * narrow, 5);
    g.resize(1400, 400);
    QCoreApplication::processEvents();
    EXPECT_NEAR(g.view()->header()->length(), g.view()->viewport()->width(), 8);
}

TEST_F(GridTest, CellColoursComeFromTheCallbackAndTheSelectionColours) {
    std::vector<grid::CellInfo> seen;
    g.setSelectionColors(Qt::white, QColor(0x0A, 0x24, 0x6A));
    // Records every CellInfo passed in. Row 4's DESCRICAO cell gets red, and row 2 gets light
    // yellow only while it is not selected, so the selection colours are not overridden there.
    g.setCellStyleCallback([&](const grid::CellInfo &info, grid::CellStyle &style) {
        seen.push_back(info);
        if (info.sourceRow == 4 && info.field == "DESCRICAO")
            style.background = QColor(255, 0, 0);
        if (info.sourceRow == 2 && !info.selected)
            style.background = QColor(0xFF, 0xFF, 0xBB);
    });
    g.setFocusedSourceRow(1);
    const QImage shot = g.view()->viewport()->grab().toImage();
    // A point of the cell clear of its text and of the focus frame.
    auto pixel = [&](int row, const char *field) {
        const QRect r = g.cellRect(row, QString::fromLatin1(field));
        const bool rightAligned = QString::fromLatin1(field) == "QUANTIDADE";
        return QColor(
            shot.pixel(QPoint(rightAligned ? r.left() + 5 : r.center().x() + r.width() / 4, r.center().y())));
    };
    EXPECT_EQ(pixel(4, "DESCRICAO"), QColor(255, 0, 0));
    EXPECT_EQ(pixel(2, "QUANTIDADE"), QColor(0xFF, 0xFF, 0xBB));
    // The style's focus frame tints the focused row slightly.
    const QColor focused = pixel(1, "DESCRICAO");
    // The tolerances allow for the focus frame's tint on top of the selection background.
    EXPECT_NEAR(focused.red(), 0x0A, 12);
    EXPECT_NEAR(focused.green(), 0x24, 16);
    EXPECT_NEAR(focused.blue(), 0x6A, 16);
    EXPECT_EQ(g.focusedSourceRow(), 1);
    // The callback must have seen the focused DESCRICAO cell with both its selected and focused
    // flags set.
    const bool focusedSeen = std::any_of(seen.begin(), seen.end(), [](const grid::CellInfo &i) {
        return i.sourceRow == 1 && i.selected && i.focused && i.field == "DESCRICAO";
    });
    EXPECT_TRUE(focusedSeen);
}

TEST_F(GridTest, MultiSelectionKeepsTheOrderOfSelecting) {
    g.setMultiSelect(true);
    click(3, "DESCRICAO", Qt::ControlModifier);
    click(1, "DESCRICAO", Qt::ControlModifier);
    click(4, "DESCRICAO", Qt::ControlModifier);
    // selectedSourceRows lists rows in the order they were ctrl-clicked (3, 1, 4), not in display
    // order.
    EXPECT_EQ(g.selectedSourceRows(), QList<int>({3, 1, 4}));
    click(1, "DESCRICAO", Qt::ControlModifier);
    // Ctrl-clicking a selected row removes it and keeps the order of the rest.
    EXPECT_EQ(g.selectedSourceRows(), QList<int>({3, 4}));
    click(0, "DESCRICAO");
    EXPECT_EQ(g.selectedSourceRows(), QList<int>({0}));
    g.view()->selectAll(); // the rest follow in display order
    // Row 0 stays first, and the rows added by selectAll follow in display order, which without
    // grouping is source order.
    EXPECT_EQ(g.selectedSourceRows(), QList<int>({0, 1, 2, 3, 4}));
    click(2, "DESCRICAO", Qt::ControlModifier);
    EXPECT_EQ(g.selectedSourceRows(), QList<int>({0, 1, 3, 4}));
    g.clearSelection();
    EXPECT_TRUE(g.selectedSourceRows().isEmpty());

    QSignalSpy doubleClicks(&g, &Grid::rowDoubleClicked);
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellRect(2, "DESCRICAO").center());
    // A single click and then a double click emit rowDoubleClicked once, carrying the source row.
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellRect(2, "DESCRICAO").center());
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks.at(0).at(0).toInt(), 2);
}

TEST_F(GridTest, BuiltInTextsAreTranslatedFromTheTranslationFile) {
    // The Localizer is a single instance shared by every test, so this test resets it before
    // returning.
    auto &loc = grid::Localizer::instance();
    QTemporaryDir dir;
    const QString ini = dir.filePath("traducaodevexpress.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has an English and a Portuguese section with the same key, and only the Portuguese
    // text is expected once the file is active.
    f.write("[English]\nscxGridGroupByBoxCaption=Drag here\n[Portugues]\n"
            "scxGridGroupByBoxCaption=Arraste o cabeçalho de uma coluna aqui para agrupar\n");
    f.close();
    g.setGroupByBoxVisible(true);
    auto *box = g.findChild<QLabel *>("groupByBox");
    ASSERT_TRUE(box);
    // Before the file is loaded, the box shows the built-in Portuguese text.
    EXPECT_EQ(box->text(), QString("Arraste o cabeçalho de uma coluna aqui para agrupar por essa coluna"));
    ASSERT_TRUE(loc.load(ini));
    loc.setLanguage(2);
    loc.setActive(true);
    EXPECT_EQ(box->text(), QString("Arraste o cabeçalho de uma coluna aqui para agrupar"));
    g.setGroupFields({"ID_TABELA_PCP_MAE", "PROCESSO"});
    // Once grouping is set, the box lists the group captions joined by "  >  " in place of the
    // prompt.
    EXPECT_EQ(box->text(), QString("OP Mãe  >  Processo"));
    // reset drops the loaded texts, so the built-in prompt returns when grouping is cleared.
    loc.reset();
    g.setGroupFields({});
    EXPECT_EQ(box->text(), QString("Arraste o cabeçalho de uma coluna aqui para agrupar por essa coluna"));
}

TEST_F(GridTest, BuiltInTextsArePortugueseWithoutATranslationFile) {
    // Reset first, so texts loaded by another test cannot hide built-in English leaking through.
    grid::Localizer::instance().reset();
    fillOrders(model, {});
    EXPECT_EQ(g.noDataText(), QString("<Sem dados para exibir>"));
    g.setGroupByBoxVisible(true);
    const QString box = g.findChild<QLabel *>("groupByBox")->text();
    for (const QLatin1String english :
         {QLatin1String("No data"), QLatin1String("Drag"), QLatin1String("group by")}) {
        EXPECT_FALSE(g.noDataText().contains(english, Qt::CaseInsensitive));
        EXPECT_FALSE(box.contains(english, Qt::CaseInsensitive)) << box.toStdString();
    }
}

TEST_F(GridTest, ModelKeepsItsContractWhileFilledSortedGroupedAndChanged) {
    // In Fatal mode the tester aborts on the first violation of the item-model rules. It checks
    // every signal the grid model sends through the sorting, regrouping and source changes below.
    QAbstractItemModelTester tester(g.gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.setGroupFields({"ID_TABELA_PCP_MAE"});
    g.expandAll();
    g.sortBy("DESCRICAO", Qt::DescendingOrder);
    g.setGroupFields({"ID_TABELA_PCP_MAE", "PROCESSO"});
    g.clickHeader("QUANTIDADE");
    // Changes of the source: a value, a group value, rows added and removed, a refill.
    const int desc = int(kFields.indexOf("DESCRICAO"));
    const int mae = int(kFields.indexOf("ID_TABELA_PCP_MAE"));
    model.setData(model.index(0, desc), QString("Linguiça calabresa"));
    model.setData(model.index(1, mae), 2);
    // Inserting at 2 shifts the later rows down, so removeRow(4) removes what was row 3.
    model.insertRow(2);
    model.setData(model.index(2, mae), 3);
    model.setData(model.index(2, int(kFields.indexOf("ID_TABELA_PCP"))), 106);
    model.removeRow(4);
    QCoreApplication::processEvents();
    g.collapseAll();
    g.setGroupFields({});
    g.sortBy("ID_TABELA_PCP", Qt::AscendingOrder);
    fillOrders(model, sampleOrders());
    QCoreApplication::processEvents();
    fillOrders(model, {});
    QCoreApplication::processEvents();
    // After refilling with no orders, no records and no group rows remain.
    EXPECT_EQ(g.gridModel()->rowCount(), 0);
}

TEST_F(GridTest, ColumnsFillTheWidthInProportionAndNeverCutTheirCaptions) {
    g.resize(1366, 400);
    QCoreApplication::processEvents();
    QHeaderView *h = g.view()->header();
    const int avail = g.view()->viewport()->width();
    int used = 0;
    for (int c = 0; c < g.columnCount(); ++c)
        if (!g.view()->isColumnHidden(c))
            used += h->sectionSize(c);
    // The visible sections together must fill the viewport within 2 pixels either way.
    EXPECT_GE(used, avail - 2) << "no empty space beside the columns";
    EXPECT_LE(used, avail + 2);
    // Proportions kept: "Descrição" (150) against "Programação" (120).
    const int d = h->sectionSize(g.columnIndex("DESCRICAO"));
    const int p = h->sectionSize(g.columnIndex("DATA_PROGRAMACAO"));
    // 150 to 120 is 1.25, kept within 0.05 after scaling.
    EXPECT_NEAR(double(d) / p, 150.0 / 120.0, 0.05);
    // Saves a picture only when PCP_SCREENSHOTS names a directory.
    if (const QByteArray shot = qgetenv("PCP_SCREENSHOTS"); !shot.isEmpty())
        g.grab().save(QString::fromUtf8(shot) + "/grid_1366.png");
    // Narrow: every caption still fits (the grid scrolls instead).
    g.resize(300, 400);
    QCoreApplication::processEvents();
    for (int c = 0; c < g.columnCount(); ++c) {
        if (g.view()->isColumnHidden(c) || g.column(c).caption.isEmpty())
            continue;
        const QString caption = g.column(c).caption;
        // Each visible captioned section must be at least as wide as its caption plus 8 pixels. At
        // width 300 this forces the columns wider than the viewport.
        EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(caption) + 8)
            << caption.toStdString();
    }
}

TEST_F(GridTest, GroupRowsToggleOnDoubleClickAndEnterMovesToTheNextColumn) {
    g.setGroupFields({"ID_TABELA_PCP_MAE"});
    g.expandAll();
    QSignalSpy doubleClicks(&g, &Grid::rowDoubleClicked);
    const QRect group = g.groupRowRect(2, 0); // "OP Mãe : 2", whose first record is row 0
    ASSERT_TRUE(group.isValid());
    // Takes x from a record cell's column and y from the group row, so the click lands on the
    // group row.
    const QPoint at(g.cellRect(2, "DESCRICAO").center().x(), group.center().y());
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, at);
    // The double click collapsed the second group, leaving only the first group's records: rows 1,
    // 3 and 4, which are orders 101, 102 and 103.
    EXPECT_EQ(displayedOps(), std::vector<int>({101, 102, 103}));
    EXPECT_EQ(doubleClicks.size(), 0) << "a group row opens no record";
    EXPECT_TRUE(g.focusedIsGroup());
    // Focus is on the group row, whose source row is its first record, row 0.
    EXPECT_EQ(g.focusedSourceRow(), 0);

    g.setFocusedSourceRow(1, "ID_TABELA_PCP");
    g.view()->setFocus();
    // Return moves the current cell to the next visible column in the same row instead of to
    // another row.
    QTest::keyClick(g.view(), Qt::Key_Return);
    EXPECT_EQ(g.column(g.view()->currentIndex().column()).field, QString("DATA_PROGRAMACAO"));
    QTest::keyClick(g.view(), Qt::Key_Return); // DESCRICAO
    QTest::keyClick(g.view(), Qt::Key_Return); // the hidden PROCESSO is skipped
    EXPECT_EQ(g.column(g.view()->currentIndex().column()).field, QString("QUANTIDADE"));
    EXPECT_EQ(g.focusedSourceRow(), 1);
    // Row 1 gives an empty QVariant for its end date. Row 3, the ended row, gives its end date as
    // formatted text.
    EXPECT_EQ(g.value(1, "data_encerramento"), QVariant());
    EXPECT_EQ(g.value(3, "DATA_ENCERRAMENTO").toString(), QString("12/03/2026 10:00:00"));
}

// A source with check columns of its own: flags say checkable, values are "S"/"N", and only the
// check-state role writes them (a dataset's table model works this way).
class CheckableSource : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // Only column 1 can be checked, and no column reports itself editable.
    Qt::ItemFlags flags(const QModelIndex &i) const override {
        const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return i.column() == 1 ? f | Qt::ItemIsUserCheckable : f;
    }
    // The check state is derived from the stored text: "S" is Checked, and anything else is
    // Unchecked.
    QVariant data(const QModelIndex &i, int role) const override {
        if (i.column() == 1 && role == Qt::CheckStateRole)
            return QStandardItemModel::data(i, Qt::EditRole).toString() == "S" ? Qt::Checked : Qt::Unchecked;
        return QStandardItemModel::data(i, role);
    }
    // Writes are refused except for the check-state role on column 1. Checked is stored as "S" and
    // any other state as "N".
    bool setData(const QModelIndex &i, const QVariant &v, int role) override {
        if (i.column() != 1 || role != Qt::CheckStateRole)
            return false;
        return QStandardItemModel::setData(i, v.toInt() == Qt::Checked ? "S" : "N", Qt::EditRole);
    }
};

TEST(GridSources, CheckColumnsOfACheckableSourceWriteThroughItsCheckState) {
    CheckableSource source;
    source.setHorizontalHeaderLabels({"ID_ITEM", "IMPRIME"});
    for (const char *v : {"S", "N"})
        source.appendRow({new QStandardItem("1"), new QStandardItem(QString::fromLatin1(v))});
    Grid g;
    g.addColumn({"ID_ITEM", "Item"});
    g.addColumn({"IMPRIME", "Imprime", grid::ColumnKind::CheckBox});
    g.setModel(&source);
    g.resize(400, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Row 0 holds "S", so the grid reports it as Checked through the source's check state.
    const QModelIndex first = g.gridModel()->indexOfSourceRow(0, 1);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The source does not flag the ID column editable, and the grid does not add the flag.
    EXPECT_FALSE(g.gridModel()->flags(g.gridModel()->indexOfSourceRow(0, 0)) & Qt::ItemIsEditable);
    // One click on each row flips it through setData with the check-state role: "S" becomes "N"
    // and "N" becomes "S".
    for (int row : {0, 1})
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellRect(row, "IMPRIME").center());
    EXPECT_EQ(source.item(0, 1)->text(), QString("N"));
    EXPECT_EQ(source.item(1, 1)->text(), QString("S"));
}

TEST_F(GridTest, LookupButtonsOfEditableCellsAnswerClicksAndF3) {
    grid::Column lookup{"DESCRICAO", "Descrição"};
    lookup.button = true;
    Grid lg;
    lg.addColumn({"ID_TABELA_PCP", "O. P.", grid::ColumnKind::Text, true, true});
    lg.addColumn(lookup);
    lg.addColumn({"DATA_ENCERRAMENTO", "Encerramento"});
    // Every row except 3 is editable, and only editable cells get a lookup button.
    lg.setEditableCallback([&](int row, const QString &) { return row != 3; });
    lg.setModel(&model);
    lg.resize(600, 300);
    lg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lg));
    std::vector<std::pair<int, QString>> clicks;
    QObject::connect(&lg, &Grid::buttonClicked,
                     [&](int row, const QString &field) { clicks.emplace_back(row, field); });
    // Row 1 emits a click. Row 3 has no button, so the click aimed at its rectangle emits nothing.
    QTest::mouseClick(lg.view()->viewport(), Qt::LeftButton, {}, lg.buttonRect(1, "DESCRICAO").center());
    QTest::mouseClick(lg.view()->viewport(), Qt::LeftButton, {}, lg.buttonRect(3, "DESCRICAO").center());
    lg.setFocusedSourceRow(4, "DESCRICAO");
    // F3 on a cell with a button emits the same signal as a click. On DATA_ENCERRAMENTO, which has
    // no button, it emits nothing.
    QTest::keyClick(lg.view(), Qt::Key_F3);
    lg.setFocusedSourceRow(4, "DATA_ENCERRAMENTO"); // no button there
    QTest::keyClick(lg.view(), Qt::Key_F3);
    const std::vector<std::pair<int, QString>> expected = {{1, "DESCRICAO"}, {4, "DESCRICAO"}};
    EXPECT_EQ(clicks, expected) << "row 3 is not editable: no button";
    // Button clicks only emit the signal and write nothing to the model.
    EXPECT_TRUE(model.posts.isEmpty());
}

TEST(GridSources, ASourceThatGoesAwayLeavesAnEmptyGrid) {
    auto *source = new QStandardItemModel;
    fillOrders(*source, sampleOrders());
    Grid g;
    setUpOrderGrid(g);
    g.setModel(source);
    g.setGroupFields({"ID_TABELA_PCP_MAE"});
    g.expandAll();
    g.resize(600, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Grouped by ID_TABELA_PCP_MAE, the five orders form two top-level group rows.
    ASSERT_EQ(g.gridModel()->rowCount(), 2);
    // Deleting the source while the grid shows it must empty the grid model. Painting and
    // summaries afterwards must work on nothing: the sum is 0.
    delete source;
    EXPECT_EQ(g.gridModel()->rowCount(), 0);
    EXPECT_TRUE(g.displayedRows().empty());
    g.repaint();
    EXPECT_EQ(g.summary("QUANTIDADE").toDouble(), 0.0);
}
