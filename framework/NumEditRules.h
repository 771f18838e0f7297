#pragma once

#include <QChar>
#include <QString>

// The numeric edit's reading of text and its typing rules, free of any widget so that they can be
// tested and fuzzed alone.
namespace numedit {

// Keeps every digit and the first decimal separator; a leading "-" makes the value negative.
long double readValue(const QString &text, QChar decimalSep);
// Fixed notation with `decimals` places, no grouping.
QString fixedText(long double value, int decimals, QChar decimalSep);
// Fixed notation with thousands grouped by `groupSep` when `group` is set.
QString groupedText(long double value, int decimals, QChar decimalSep, QChar groupSep, bool group);

struct EditState {
    QString text;
    int cursor = 0;
    int selStart = 0;
    int selLength = 0;
};

enum class Result { PassThrough, Apply, Refuse };

struct Outcome {
    Result result = Result::PassThrough;
    EditState state; // with Apply: the new text and caret, nothing selected
};

// Characters for keys that are not text.
constexpr char16_t Backspace = 0x08, CtrlC = 0x03, CtrlV = 0x16, CtrlX = 0x18;

Outcome typeChar(const EditState &s, QChar c, int decimals, QChar decimalSep);

} // namespace numedit
