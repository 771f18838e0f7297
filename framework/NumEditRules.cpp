/*
 * Holds the widget-free rules of the number edit. readValue turns a text into a number, and
 * fixedText and groupedText turn a number back into text. typeChar decides what one key does to an
 * EditState holding text, cursor and selection. It returns Refuse, PassThrough or Apply, and on
 * Apply it gives the new state.
 */
#include "framework/NumEditRules.h"

#include <charconv>
#include <limits>
#include <string>

namespace numedit {

namespace {
bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Replaces the selected run, or inserts at the cursor, then leaves the cursor after the new
// character with nothing selected.
EditState replaceSelection(const EditState &s, QChar c) {
    EditState r = s;
    int at = s.cursor;
    if (s.selLength > 0) {
        r.text.remove(s.selStart, s.selLength);
        at = s.selStart;
    }
    r.text.insert(at, c);
    r.cursor = at + 1;
    r.selStart = r.cursor;
    r.selLength = 0;
    return r;
}

// The cursor is clamped to the text and the selection cleared before a state is returned.
Outcome apply(EditState s) {
    s.cursor = qBound(0, s.cursor, int(s.text.size()));
    s.selStart = s.cursor;
    s.selLength = 0;
    return {Result::Apply, s};
}
} // namespace

// Only ASCII digits and the first decimal separator count; group separators and later separators
// are skipped. With ',' as separator, "1.234,5" reads as 1234.5.
long double readValue(const QString &text, QChar decimalSep) {
    std::string kept;
    bool sep = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            kept += char(c.unicode());
        } else if (c == decimalSep && !sep) {
            kept += '.';
            sep = true;
        }
    }
    // A lone separator keeps no digit: it reads as nothing.
    if (kept.empty() || kept == ".")
        return 0;
    // A trailing separator is dropped and a leading one gets a zero, so "5," reads as 5 and ",5"
    // as 0.5.
    if (kept.back() == '.')
        kept.pop_back();
    if (kept.front() == '.')
        kept.insert(kept.begin(), '0');
    long double v = 0;
    const auto res = std::from_chars(kept.data(), kept.data() + kept.size(), v, std::chars_format::fixed);
    // A value too large for long double becomes its maximum instead of failing.
    if (res.ec == std::errc::result_out_of_range)
        v = std::numeric_limits<long double>::max();
    // Only a minus as the very first character makes the value negative.
    return text.startsWith(u'-') ? -v : v;
}

QString fixedText(long double value, int decimals, QChar decimalSep) {
    decimals = qBound(0, decimals, 255);
    // The buffer has room for the longest integer part of a long double, plus the sign, the point
    // and the decimals.
    std::string buf(size_t(std::numeric_limits<long double>::max_exponent10 + 8 + decimals), '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    QString s = QString::fromLatin1(buf.data(), int(res.ptr - buf.data()));
    s.replace(u'.', decimalSep);
    return s;
}

QString groupedText(long double value, int decimals, QChar decimalSep, QChar groupSep, bool group) {
    QString s = fixedText(value, decimals, decimalSep);
    if (!group)
        return s;
    const int start = s.startsWith(u'-') ? 1 : 0;
    int end = int(s.indexOf(decimalSep));
    if (end < 0)
        end = int(s.size());
    // Groups are inserted from right to left, so earlier positions stay valid. For example,
    // "-1234567,50" has its sign at 0 and separator at 8, so it gets marks at 5 and then 2:
    // "-1.234.567,50".
    for (int i = end - 3; i > start; i -= 3)
        s.insert(i, groupSep);
    return s;
}

Outcome typeChar(const EditState &s, QChar c, int decimals, QChar decimalSep) {
    // A comma and a point are both taken as the decimal separator, whichever the locale uses.
    if (c == u',' || c == u'.')
        c = decimalSep;
    const char16_t u = c.unicode();
    const bool control = u == Backspace || u == CtrlC || u == CtrlV || u == CtrlX;
    if (!(isAsciiDigit(c) || c == decimalSep || c == u'-' || control))
        return {Result::Refuse, s};
    const long double value = readValue(s.text, decimalSep);
    const bool selected = s.selLength > 0;
    const bool allSelected = selected && s.selLength >= s.text.size();
    const int caret = selected ? s.selStart : s.cursor;
    // Nothing goes in front of the minus sign.
    if (value < 0 && caret == 0 && !selected && c != u'-')
        return {Result::Refuse, s};
    if (c == decimalSep && decimals == 0)
        return {Result::Refuse, s};
    // Control codes reach this point only after the two refusals above, and then go to the edit's
    // own handling.
    if (control)
        return {Result::PassThrough, s};
    // A minus toggles the sign: it is added before a positive value and the leading character is
    // removed from a negative one. On zero it changes nothing, unless the whole text is selected.
    if (c == u'-') {
        if (allSelected)
            return apply(replaceSelection(s, c));
        EditState r = s;
        if (value > 0) {
            r.text.prepend(u'-');
            r.cursor = caret + 1;
        } else if (value < 0) {
            r.text.remove(0, 1);
            r.cursor = qMax(0, caret - 1);
        } else {
            r.cursor = caret;
        }
        return apply(r);
    }
    const int sepAt = int(s.text.indexOf(decimalSep));
    if (c == decimalSep) {
        // When a separator already exists, typing it only moves the cursor past it.
        if (sepAt >= 0 && !allSelected) {
            EditState r = s;
            r.cursor = sepAt + 1;
            return apply(r);
        }
        EditState r = s;
        // The text after the caret is cut to the allowed decimals. For example, "12345" with the
        // caret at 2 and two decimals becomes "1234" and then "12,34".
        if (sepAt < 0 && r.text.size() - caret > decimals) {
            r.text.truncate(caret + decimals);
            r.cursor = caret;
            r.selLength = 0;
        }
        return apply(replaceSelection(r, c));
    }
    // A digit.
    if (sepAt >= 0 && !selected && s.cursor > sepAt && s.text.size() - sepAt - 1 >= decimals) {
        if (s.cursor >= s.text.size())
            return {Result::Refuse, s};
        EditState r = s;
        r.text.chop(1);
        return apply(replaceSelection(r, c));
    }
    return apply(replaceSelection(s, c));
}

} // namespace numedit
