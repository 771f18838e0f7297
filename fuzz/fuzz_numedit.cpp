// The numeric edit must never crash on any text, read every well-formed number exactly as it was
// written, and keep its typed text to one separator and at most Decimals places.
#include "framework/NumEditRules.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The text is printed between brackets before abort, so the fuzzer records the crash together with
// the offending text.
[[noreturn]] void fail(const char *what, const QString &text) {
    fprintf(stderr, "%s: [%s]\n", what, text.toUtf8().constData());
    abort();
}

// Bytes 0 to 7 give the digits, byte 8 gives 0 to 6 places, and byte 9 gives the sign. For
// example, raw 123456 with 2 places gives 1234,56, grouped as "1.234,56"; both texts must read
// back to "1234,56".
void checkWellFormed(const uint8_t *data, size_t size) {
    if (size < 10)
        return;
    int64_t raw;
    memcpy(&raw, data, sizeof raw);
    const int decimals = data[8] % 7;
    const bool negative = data[9] & 1;
    // A whole number of units of the last place, so that the text is exact.
    long double v = (long double)(raw % 1000000000000000LL);
    for (int i = 0; i < decimals; ++i)
        v /= 10;
    if (negative)
        v = -v;
    const QString plain = numedit::fixedText(v, decimals, u',');
    const QString grouped = numedit::groupedText(v, decimals, u',', u'.', true);
    if (numedit::fixedText(numedit::readValue(plain, u','), decimals, u',') != plain)
        fail("plain number misread", plain);
    if (numedit::fixedText(numedit::readValue(grouped, u','), decimals, u',') != plain)
        fail("grouped number misread", grouped);
}

void checkTyping(const uint8_t *data, size_t size) {
    if (size < 1)
        return;
    // Byte 0 sets 0 to 4 places. Each later byte either moves the caret (0xF0 and up), selects
    // everything (0xE0 to 0xEF), selects a range (0xD0 to 0xDF, on non-empty text), or types
    // keys[b % 10]; for example, 0x25 is 37, which types 'a'.
    const int decimals = data[0] % 5;
    numedit::EditState s;
    static const char16_t keys[] = {u'0', u'1', u'5', u'9', u',', u'.', u'-', u'a', u' ', numedit::Backspace};
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = data[i];
        const int len = int(s.text.size());
        if (b >= 0xF0) { // move the caret
            s.cursor = s.selStart = (b & 0x0F) % (len + 1);
            s.selLength = 0;
            continue;
        }
        if (b >= 0xE0) { // select everything
            s.selStart = 0;
            s.selLength = len;
            s.cursor = len;
            continue;
        }
        // On empty text these bytes fall through and type a key instead.
        if (b >= 0xD0 && len > 0) { // select a range
            s.selStart = (b & 0x0F) % len;
            // The range is at least one character long and never runs past the end of the text.
            s.selLength = 1 + (b >> 2) % (len - s.selStart);
            s.cursor = s.selStart + s.selLength;
            continue;
        }
        const numedit::Outcome o = numedit::typeChar(s, QChar(keys[b % 10]), decimals, u',');
        // Refused and pass-through keys leave the state as it was; only applied edits are checked.
        if (o.result != numedit::Result::Apply)
            continue;
        s = o.state;
        if (s.cursor < 0 || s.cursor > s.text.size())
            fail("caret outside the text", s.text);
        const int sep = int(s.text.indexOf(u','));
        if (sep >= 0 && s.text.indexOf(u',', sep + 1) >= 0)
            fail("two separators", s.text);
        if (sep >= 0 && s.text.size() - sep - 1 > decimals)
            fail("more places than allowed", s.text);
        if (decimals == 0 && sep >= 0)
            fail("separator without decimals", s.text);
        (void)numedit::readValue(s.text, u',');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Arbitrary bytes are read as UTF-8 and parsed with both separators; the only requirement here
    // is that reading them does not crash.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)numedit::readValue(text, u',');
    (void)numedit::readValue(text, u'.');
    checkWellFormed(data, size);
    checkTyping(data, size);
    return 0;
}
