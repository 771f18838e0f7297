/*
 * Qt tests of the form framework's toolbar and error dialog, built on the shared FormFixture. Each
 * test builds and shows a window, finds buttons by object name, and checks one behaviour. The
 * behaviours are one action shared by button, popup entry and shortcut; a distinct icon per
 * toolbar button; disabled drawing, detected by counting dark blue pixels; button order when a
 * caption grows; a single key preview object for every window; and the error dialog's icon
 * placement and colours. Screenshots are saved only when PCP_SCREENSHOTS names a folder.
 */
#include "tests/framework/FormFixture.h"

#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_Form5.h"
#include "framework/U_Erro.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace {

using Toolbar = FormFixture;

QToolButton *button(QWidget *w, const char *name) {
    // Searches every descendant by object name and returns null when none matches.
    return w->findChild<QToolButton *>(name);
}

// Pixels of the navy caption colour in a picture.
int navyPixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Low red and green with blue above 90 counts as navy; the tests only ask for more
            // than 20 such pixels on an enabled button and none on a disabled one.
            if (c.red() < 40 && c.green() < 40 && c.blue() > 90)
                ++n;
        }
    return n;
}

void screenshot(QWidget *w, const QString &name) {
    // An unset or empty variable skips the save; otherwise the file goes straight into that folder
    // under the given name.
    if (const QByteArray dir = qgetenv("PCP_SCREENSHOTS"); !dir.isEmpty())
        w->grab().save(QString::fromUtf8(dir) + u'/' + name);
}

} // namespace

TEST_F(Toolbar, ButtonAndMenuEntryAreOneActionAndWindowsMayStillSetTheButton) {
    TF_EntryGrid5 w;
    // A query that returns rows, so the Altera button starts enabled and can be clicked.
    w.MainTable->setSql("select id, nome from public.corte");
    w.show();
    QApplication::setActiveWindow(&w);
    QToolButton *altera = button(&w, "B_Altera");
    QAction *entry = w.findChild<QAction *>("Altera1");
    ASSERT_TRUE(entry);
    // ActionOf gives the button's QAction, which must be the very object used as the menu entry
    // Altera1.
    EXPECT_EQ(TF_Global_Form5::ActionOf(altera), entry);
    EXPECT_TRUE(w.PopupMenu1->actions().contains(entry));

    int runs = 0;
    // The handler is registered once, on the button; a count of three after the three paths shows
    // each path reaches it exactly once.
    w.OnClick(altera, [&] { ++runs; });
    altera->click();
    entry->trigger();
    // Alt+Return is the shortcut, sent to the window rather than to the button.
    QTest::keySequence(&w, QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(runs, 3) << "button, menu entry and shortcut each run the handler once";

    // The window still sets the button: the entry follows, both ways.
    altera->setEnabled(false);
    EXPECT_FALSE(entry->isEnabled());
    // The disabled entry ignores trigger, so the count stays at three.
    entry->trigger();
    EXPECT_EQ(runs, 3);
    entry->setEnabled(true);
    EXPECT_TRUE(altera->isEnabled());
    // A caption the window gives the button stays when the action's state changes.
    altera->setText(QStringLiteral("&Altera OP 12"));
    entry->setEnabled(false);
    entry->setEnabled(true);
    EXPECT_EQ(altera->text(), QStringLiteral("&Altera OP 12"));
    // A new text on the action still replaces the caption the window set.
    entry->setText(QStringLiteral("&Modifica"));
    EXPECT_EQ(altera->text(), QStringLiteral("&Modifica"));
}

TEST_F(Toolbar, EveryBaseButtonShowsItsOwnGlyphAboveTheCaption) {
    TF_EntryGrid5 entry;
    TF_DetailGrid5 detail;
    QSet<size_t> glyphs;
    int buttons = 0;
    // Only buttons whose parent is ToolBar1 are checked; the detail grid is checked for style and
    // icon, but only the entry grid's buttons are counted and hashed.
    for (QWidget *w : {static_cast<QWidget *>(&entry), static_cast<QWidget *>(&detail)}) {
        for (QToolButton *b : w->findChildren<QToolButton *>()) {
            if (b->parentWidget()->objectName() != QStringLiteral("ToolBar1"))
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            // Converted to one fixed format, so equal pictures give equal bytes and equal hashes.
            const QImage glyph = b->icon().pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(glyph.isNull());
            if (w == &entry) {
                ++buttons;
                glyphs.insert(qHashBits(glyph.constBits(), size_t(glyph.sizeInBytes())));
            }
        }
    }
    EXPECT_EQ(buttons, 8);
    // Eight buttons and eight distinct hashes mean no two actions share a picture.
    EXPECT_EQ(glyphs.size(), 8) << "one glyph per action";
    entry.resize(800, 300);
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
    screenshot(&entry, "entry_toolbar.png");
}

TEST_F(Toolbar, ADisabledButtonIsDrawnDisabled) {
    TF_EntryGrid5 w;
    // The filter matches no row, so the list is empty and Altera is disabled while Novo stays
    // enabled.
    w.MainTable->setSql("select id, nome from public.corte where id < 0");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QToolButton *novo = button(&w, "B_Novo");
    QToolButton *altera = button(&w, "B_Altera");
    ASSERT_TRUE(novo->isEnabled());
    ASSERT_FALSE(altera->isEnabled()); // an empty list
    EXPECT_GT(navyPixels(novo->grab().toImage()), 20);
    EXPECT_EQ(navyPixels(altera->grab().toImage()), 0) << "no navy caption on a disabled button";
    screenshot(w.Panel_ToolBar, "toolbar_disabled.png");
}

TEST_F(Toolbar, CaptionsAreNeverCutAndSairKeepsItsPlaceAfterTheOthers) {
    TF_EntryGrid5 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QToolButton *filtro = button(&w, "B_Filtro");
    QToolButton *sair = button(&w, "B_Sair");
    // Kept to check that Sair returns to this spot once the caption is short again.
    const int sairX = sair->x();
    filtro->setText(QStringLiteral("&Filtro por situação e linha"));
    // Lets the toolbar lay itself out again for the longer caption.
    QCoreApplication::processEvents();
    EXPECT_GE(filtro->width(), filtro->sizeHint().width()) << "the caption is not cut";
    // Still in order and clear of each other.
    QList<QToolButton *> shown;
    // Only direct, visible buttons are compared, sorted by x, so each must start at or after the
    // right edge of the one before.
    for (QToolButton *b : w.ToolBar1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (!b->isHidden())
            shown << b;
    std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i]->x(), shown[i - 1]->x() + shown[i - 1]->width())
            << shown[i]->objectName().toStdString() << " overlaps "
            << shown[i - 1]->objectName().toStdString();
    EXPECT_EQ(shown.last(), sair);
    // Sair follows Filtro and Print with no gap: its x is Filtro's right edge plus Print's width.
    EXPECT_EQ(sair->x(), filtro->x() + filtro->width() + button(&w, "B_Print")->width());
    filtro->setText(QStringLiteral("&Filtro"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sair->x(), sairX) << "back where it was";
    screenshot(w.Panel_ToolBar, "toolbar_grown.png");
}

TEST_F(Toolbar, OneKeyboardPreviewServesEveryWindow) {
    const auto previews = [] {
        return qApp
            ->findChildren<QObject *>(QStringLiteral("TF_Global_Form5_KeyPreview"),
                                      Qt::FindDirectChildrenOnly)
            .size();
    };
    // Zero or one, since windows made earlier may have created the shared object already.
    const int before = previews(); // the module's own windows may hold it already
    EXPECT_LE(before, 1);
    {
        // Three windows still give one preview object, a direct child of the application.
        TF_Single_Form5 a, b, c;
        EXPECT_EQ(previews(), 1);
        // Enter still moves on in each window.
        for (TF_Single_Form5 *w : {&a, &c}) {
            // Only a and c get line edits; b is created between them and never shown.
            auto *first = new QLineEdit(w->ClientArea);
            auto *second = new QLineEdit(w->ClientArea);
            w->ClientLayout->addWidget(first);
            w->ClientLayout->addWidget(second);
            w->show();
            QApplication::setActiveWindow(w);
            first->setFocus();
            // Return in the first edit must move focus to the second in each window.
            QTest::keyClick(first, Qt::Key_Return);
            EXPECT_EQ(w->focusWidget(), second);
        }
    }
    // After the three windows are destroyed, the count returns to its earlier value.
    EXPECT_EQ(previews(), before);
}

TEST_F(Toolbar, ErrorDialogShowsTheErrorGlyphNearTheTopOverItsBackground) {
    TF_Erro dialog;
    ASSERT_TRUE(dialog.imgIcone);
    ASSERT_FALSE(dialog.imgIcone->pixmap().isNull());
    dialog.Memo1->setPlainText(QStringLiteral("Registro já cadastrado."));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The icon's top edge must lie within the dialog's first 40 pixels.
    EXPECT_LT(dialog.imgIcone->geometry().top(), 40);
    const QImage shot = dialog.grab().toImage();
    // The top reads as an error (a red wash), the bottom stays white behind the button.
    const QColor top = shot.pixelColor(shot.width() - 5, 3);
    EXPECT_GT(top.red(), top.blue() + 20);
    // The bottom corner must be exactly white.
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 3), QColor(Qt::white));
    screenshot(&dialog, "erro.png");
}
