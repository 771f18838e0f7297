/*
 * Tests the numeric edit widget under a Brazilian Portuguese locale, where comma is the decimal
 * separator and point groups thousands. The fixture puts the edit and a plain line edit in one
 * shown, active window, so focus can move away from the edit and back. A table of typing cases
 * drives key clicks and checks the resulting text and whether keyRefused fired. Other tests cover
 * reading values from loose text, plain text while focused against formatted text after leaving,
 * and round trips through the free functions in numedit.
 */
#include "framework/NumEdit.h"
#include "framework/NumEditRules.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the edit is built; every expected text below assumes comma decimals and point
        // grouping.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        edit = new TNumEdit(&window);
        // Only gives focus somewhere else to go, so tests can make the edit lose focus.
        other = new QLineEdit(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(edit);
        l->addWidget(other);
        window.show();
        // Key clicks and focus changes reach the widgets only in the active window.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QWidget window;
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

struct TypingCase {
    const char *name;
    int decimals;
    const char *text;
    int cursor; // -1: whole text selected
    const char *keys;
    const char *expected;
    // Whether keyRefused should fire at least once while the keys are typed.
    bool refused;
};

// Each case: the text in the field, where the caret stands, what is typed, what results.
const TypingCase typingCases[] = {
    {"separator refused without decimals", 0, "12", 2, ",", "12", true},
    {"letter refused", 2, "12", 2, "a", "12", true},
    {"point stands for the separator", 2, "12", 2, ".5", "12,5", false},
    {"minus makes positive negative", 2, "12", 2, "-", "-12", false},
    {"minus twice gives the value back", 2, "12", 2, "--", "12", false},
    {"minus leaves zero alone", 2, "0", 1, "-", "0", false},
    {"minus replaces a whole selection", 2, "12", -1, "-", "-", false},
    {"nothing in front of the minus sign", 2, "-12", 0, "5", "-12", true},
    {"full places at the end refuse a digit", 2, "1,23", 4, "4", "1,23", true},
    {"full places before the end drop the last", 2, "1,23", 2, "9", "1,92", false},
    {"second separator jumps after the first", 2, "1,23", 0, ",7", "1,72", false},
    {"separator keeps only the places allowed", 3, "12345", 1, ",", "1,234", false},
    {"typing over a selection", 2, "12,00", -1, "3,5", "3,5", false},
    {"digits before the separator are free", 2, "1,23", 0, "45", "451,23", false},
};

// One edit serves every case; each case sets decimals, text and caret again, so no case depends on
// the one before.
TEST_F(NumEditTest, TypingRules) {
    for (const TypingCase &c : typingCases) {
        SCOPED_TRACE(c.name);
        edit->setDecimals(c.decimals);
        edit->setFocus();
        edit->setText(QString::fromUtf8(c.text));
        if (c.cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.cursor);
        // Made after setText and the caret move, so only signals caused by the typed keys are
        // counted.
        QSignalSpy refused(edit, &TNumEdit::keyRefused);
        QTest::keyClicks(edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text().toStdString(), std::string(c.expected));
        // Only whether a refusal happened is compared, not how many keys were refused.
        EXPECT_EQ(refused.count() > 0, c.refused);
    }
}

TEST_F(NumEditTest, ReadingTheText) {
    const struct {
        const char *text;
        long double value;
    } cases[] = {
        {"", 0},    {"1.234,56", 1234.56L}, {"-12", -12}, {"12-3", 123}, {"R$ -5", 5},      {"-", 0},
        {"abc", 0}, {"1,2,3", 1.23L},       {",5", 0.5L}, {"--7", -7},   {"0001,50", 1.5L},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_NEAR(double(edit->Value()), double(c.value), 1e-12);
    }
}

TEST_F(NumEditTest, EnteringShowsPlainTextAndLeavingShowsTheFormattedNumber) {
    edit->setDecimals(3);
    edit->setValue(1234567.5L);
    // setValue writes the plain form with the set number of places; only formattedText adds
    // grouping points, and only while showSeparator is on.
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,500"));
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1.234.567,500"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("1234567,500"));
    edit->setShowSeparator(true);
    // Focus moves away first, so the click below counts as entering the edit.
    other->setFocus();
    // A pasted grouped text reads as a number; entering rewrites it plainly and selects it all.
    edit->setText(QStringLiteral("-1.234,5"));
    // A click near the left edge, at half height, lands inside the edit and gives it focus by
    // mouse.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    // On entering, the grouped text is read as a number and rewritten with the three places set
    // above.
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,500"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // A change of decimals while focused rewrites the text at once: -1234,500 becomes -1234,5.
    edit->setDecimals(1);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,5"));
    other->setFocus();
    EXPECT_EQ(edit->formattedText(), QStringLiteral("-1.234,5"));
    EXPECT_EQ(edit->Alignment(), Qt::AlignRight);
}

// Formatting and reading must agree: for each value and number of places, both the plain and the
// grouped text read back to the same plain text, e.g. -1234567.891 with 2 places gives -1234567,89
// from either form.
TEST(NumEditRules, WellFormedNumbersReadBack) {
    const long double values[] = {0, 1, -1, 0.5L, 999.999L, -1234567.891L, 1e15L, 123456789012.34L};
    for (long double v : values)
        for (int d : {0, 2, 3, 6}) {
            const QString plain = numedit::fixedText(v, d, u',');
            const QString grouped = numedit::groupedText(v, d, u',', u'.', true);
            EXPECT_EQ(numedit::fixedText(numedit::readValue(plain, u','), d, u','), plain)
                << plain.toStdString();
            EXPECT_EQ(numedit::fixedText(numedit::readValue(grouped, u','), d, u','), plain)
                << grouped.toStdString();
        }
}

} // namespace
