/*
 * Builds a legacy BIFF8 workbook with one worksheet in memory and writes it out on close. Cell
 * calls append records to a cell buffer and register styles, number formats and shared strings in
 * lookup tables. close then serialises the workbook globals (fonts, formats, XF records, the sheet
 * entry and the shared-string table) followed by the sheet stream. It patches the sheet's offset
 * into the globals and wraps both streams in a compound file named "Workbook". A style id not
 * returned by style falls back to the default cell XF.
 */
#include "platform/grid/CompoundFile.h"
#include "platform/grid/SheetWriter.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <stdexcept>
#include <vector>

namespace grid {

namespace {

// BIFF8 record types.
enum : quint16 {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOW1 = 0x003D,
    rFONT = 0x0031,
    rFORMAT = 0x041E,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085,
    rSST = 0x00FC,
    rCONTINUE = 0x003C,
    rEXTSST = 0x00FF,
    rDIMENSIONS = 0x0200,
    rWINDOW2 = 0x023E,
    rCOLINFO = 0x007D,
    rMERGEDCELLS = 0x00E5,
    rNUMBER = 0x0203,
    rLABELSST = 0x00FD,
};

constexpr int kMaxRecordData = 8224;
constexpr int kFirstCustomFormat = 164;
constexpr int kFirstCellXf = 16;
constexpr int kMaxCellText = 32767;

// Appends fixed-size values little-endian. utf16 writes bare 16-bit code units without a length,
// so callers write the length first.
class Bytes {
public:
    QByteArray data;
    Bytes &u8(quint8 v) {
        data.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v) {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
        return *this;
    }
    Bytes &utf16(const QString &s) {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
};

// The header holds the type and then the payload length, both 16-bit. Long payloads are kept
// within kMaxRecordData: shared strings are split into CONTINUE records and merges are batched.
void record(QByteArray &out, quint16 type, const QByteArray &payload) {
    char h[4];
    qToLittleEndian(type, h);
    qToLittleEndian(quint16(payload.size()), h + 2);
    out.append(h, 4);
    out.append(payload);
}

QByteArray bof(quint16 kind) {
    return Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06).data;
}

class XlsSheetWriter : public SheetWriter {
public:
    XlsSheetWriter(const QString &fileName, const QString &sheetName)
        : m_fileName(fileName), m_sheetName(sheetName.left(31)) {}

    int style(const QString &numberFormat, bool bold) override {
        // The key adds a marker when bold, so the bold and plain forms of one format get separate
        // ids.
        const QString key = numberFormat + (bold ? QStringLiteral("\x01b") : QString());
        const auto it = m_styleIds.constFind(key);
        if (it != m_styleIds.cend())
            return *it;
        int fmt = 0;
        if (!numberFormat.isEmpty()) {
            const int i = int(m_formats.indexOf(numberFormat));
            // The first new format gets 164 and the next new one 165. A repeated format reuses its
            // number, and an empty one uses 0, the general format.
            fmt = kFirstCustomFormat + (i >= 0 ? i : int(m_formats.size()));
            if (i < 0)
                m_formats << numberFormat;
        }
        m_styles.push_back({fmt, bold});
        // The id indexes m_styles; xf later adds kFirstCellXf to it.
        const int id = int(m_styles.size()) - 1;
        m_styleIds.insert(key, id);
        return id;
    }

    void text(int row, int col, const QString &value, int style) override {
        // Text is cut to kMaxCellText characters. Equal strings share one table entry, while
        // m_sstTotal counts every use, repeats included.
        const QString v = value.left(kMaxCellText);
        auto it = m_sstIndex.constFind(v);
        quint32 index;
        if (it == m_sstIndex.cend()) {
            index = quint32(m_sst.size());
            m_sst << v;
            m_sstIndex.insert(v, index);
        } else {
            index = *it;
        }
        ++m_sstTotal;
        cell(row, col);
        record(m_cells, rLABELSST,
               Bytes().u16(quint16(row)).u16(quint16(col)).u16(xf(style)).u32(index).data);
    }

    void number(int row, int col, double value, int style) override {
        cell(row, col);
        record(m_cells, rNUMBER, Bytes().u16(quint16(row)).u16(quint16(col)).u16(xf(style)).f64(value).data);
    }

    void merge(int row, int firstCol, int lastCol, const QString &value, int style) override {
        text(row, firstCol, value, style);
        // Only ranges wider than one column are recorded; a one-column merge is just a text cell.
        if (lastCol > firstCol)
            m_merges.push_back({row, firstCol, lastCol});
    }

    void columnWidth(int col, double characters) override {
        // Clamped to 1..255 first, then scaled by 256: 12.5 characters becomes 3200.
        m_widths.push_back({col, quint16(qBound(1.0, characters, 255.0) * 256)});
    }

    int maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }

    void close() override {
        // The globals are built first because their size is the offset of the sheet stream that
        // follows them in the same stream. That offset goes into the placeholder that
        // m_boundSheetAt points at.
        QByteArray globals = globalsStream();
        const quint32 sheetOffset = quint32(globals.size());
        qToLittleEndian(sheetOffset, globals.data() + m_boundSheetAt);
        // QSaveFile writes to a temporary file and replaces the target only at commit. Open or
        // commit failures are thrown with Qt's error text.
        QSaveFile file(m_fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        file.write(compoundFile(QStringLiteral("Workbook"), globals + sheetStream()));
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    }

private:
    struct Style {
        int format;
        bool bold;
    };
    struct Merge {
        int row, first, last;
    };
    struct Width {
        int col;
        quint16 width;
    };

    quint16 xf(int style) const {
        // globalsStream writes 15 style XFs (0-14), then the default cell XF (15), then one XF per
        // style from 16 on. That is why an unknown id maps to 15.
        return style >= 0 && style < int(m_styles.size()) ? quint16(kFirstCellXf + style) : quint16(15);
    }
    void cell(int row, int col) {
        // m_any tells an empty sheet apart from one whose only cell is at (0,0); both leave
        // m_lastRow and m_lastCol at 0.
        if (row < 0 || row >= maxRows() || col < 0 || col >= maxColumns())
            throw std::runtime_error("cell outside the sheet");
        m_lastRow = std::max(m_lastRow, row);
        m_lastCol = std::max(m_lastCol, col);
        m_any = true;
    }

    static QByteArray xfRecord(quint16 font, quint16 format, bool styleXf) {
        Bytes b;
        b.u16(font).u16(format).u16(styleXf ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0);
        b.u8(styleXf ? 0x00 : 0xFC); // a cell's own number format, font and the rest
        b.u32(0).u32(0).u16(0x20C0);
        return b.data;
    }

    QByteArray globalsStream() {
        QByteArray g;
        record(g, rBOF, bof(0x0005));
        record(g, rCODEPAGE, Bytes().u16(1200).data);
        record(g, rWINDOW1,
               Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x38).u16(0).u16(0).u16(1).u16(0x258).data);
        // Fonts 0-3 regular (index 4 does not exist in this format), then 5 bold.
        for (int i = 0; i < 5; ++i) {
            Bytes f;
            // Readers differ on where they look for bold: the weight, or the option's first bit.
            f.u16(200).u16(i == 4 ? 1 : 0).u16(0x7FFF).u16(i == 4 ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
            f.u8(5).u8(0);
            f.data.append("Arial");
            record(g, rFONT, f.data);
        }
        for (int i = 0; i < int(m_formats.size()); ++i) {
            Bytes f;
            f.u16(quint16(kFirstCustomFormat + i))
                .u16(quint16(m_formats[i].size()))
                .u8(1)
                .utf16(m_formats[i]);
            record(g, rFORMAT, f.data);
        }
        for (int i = 0; i < 15; ++i)
            record(g, rXF, xfRecord(0, 0, true));
        record(g, rXF, xfRecord(0, 0, false));
        for (const Style &s : m_styles)
            record(g, rXF, xfRecord(s.bold ? 5 : 0, quint16(s.format), false));
        record(g, rSTYLE, Bytes().u16(0x8000).u8(0).u8(0xFF).data);
        Bytes bs;
        bs.u32(0).u8(0).u8(0).u8(quint8(m_sheetName.size())).u8(1).utf16(m_sheetName);
        // The +4 skips the record header and points at the payload's first u32. It is written as 0
        // here and patched in close.
        m_boundSheetAt = int(g.size()) + 4;
        record(g, rBOUNDSHEET, bs.data);
        writeSst(g);
        record(g, rEOF, {});
        return g;
    }

    // The shared strings, split into CONTINUE records at the format's record size; a string cut in
    // two starts its continuation with its option byte again.
    void writeSst(QByteArray &g) {
        // With 1000 strings, (1000+127)/128 = 8, so every eighth string is indexed. With 2000
        // strings the interval is 16, and it is never below 8.
        const int bucket = std::max(8, int(m_sst.size() + 127) / 128);
        QByteArray ext = Bytes().u16(quint16(bucket)).data;
        Bytes cur;
        cur.u32(m_sstTotal).u32(quint32(m_sst.size()));
        quint16 type = rSST;
        auto flush = [&] {
            record(g, type, cur.data);
            cur.data.clear();
            type = rCONTINUE;
        };
        for (int i = 0; i < int(m_sst.size()); ++i) {
            const QString &s = m_sst[i];
            // A new record is started unless the length, the option byte and the first character
            // (2+1+2 bytes) still fit. An empty string needs only 3.
            if (cur.data.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData)
                flush();
            if (i % bucket == 0) {
                // The EXTSST entry gives the string's absolute offset in the globals, counting the
                // 4-byte header of the record still to be appended at g.size(). It also gives the
                // string's offset inside that record.
                ext.append(Bytes()
                               .u32(quint32(g.size() + 4 + cur.data.size()))
                               .u16(quint16(4 + cur.data.size()))
                               .u16(0)
                               .data);
            }
            cur.u16(quint16(s.size())).u8(1);
            int done = 0;
            while (done < s.size()) {
                // Free space in whole characters, two bytes each.
                const int room = int(kMaxRecordData - cur.data.size()) / 2;
                const int n = std::min(room, int(s.size()) - done);
                cur.utf16(s.mid(done, n));
                done += n;
                if (done < s.size()) {
                    flush();
                    cur.u8(1);
                }
            }
        }
        // Writes the last, partly filled record. With no strings at all this is the SST holding
        // just its two counts.
        flush();
        record(g, rEXTSST, ext);
    }

    QByteArray sheetStream() {
        QByteArray s;
        record(s, rBOF, bof(0x0010));
        for (const Width &w : m_widths)
            record(s, rCOLINFO,
                   Bytes().u16(quint16(w.col)).u16(quint16(w.col)).u16(w.width).u16(15).u16(0).u16(0).data);
        // The DIMENSIONS ends are one past the last used row and column, and both are 0 for an
        // empty sheet.
        record(s, rDIMENSIONS,
               Bytes()
                   .u32(0)
                   .u32(m_any ? quint32(m_lastRow + 1) : 0)
                   .u16(0)
                   .u16(m_any ? quint16(m_lastCol + 1) : 0)
                   .u16(0)
                   .data);
        // Cell records keep the order of the calls, so callers must write rows in increasing
        // order.
        s += m_cells;
        record(s, rWINDOW2, Bytes().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).data);
        // 1000 ranges take 2 + 1000 × 8 = 8002 bytes, which stays within kMaxRecordData.
        for (int i = 0; i < int(m_merges.size()); i += 1000) {
            const int n = std::min(1000, int(m_merges.size()) - i);
            Bytes m;
            m.u16(quint16(n));
            for (int j = i; j < i + n; ++j)
                m.u16(quint16(m_merges[j].row))
                    .u16(quint16(m_merges[j].row))
                    .u16(quint16(m_merges[j].first))
                    .u16(quint16(m_merges[j].last));
            record(s, rMERGEDCELLS, m.data);
        }
        record(s, rEOF, {});
        return s;
    }

    QString m_fileName;
    QString m_sheetName;
    QStringList m_formats;
    std::vector<Style> m_styles;
    QHash<QString, int> m_styleIds;
    QStringList m_sst;
    QHash<QString, quint32> m_sstIndex;
    quint32 m_sstTotal = 0;
    QByteArray m_cells;
    std::vector<Merge> m_merges;
    std::vector<Width> m_widths;
    int m_lastRow = 0, m_lastCol = 0;
    bool m_any = false;
    int m_boundSheetAt = 0;
};

} // namespace

std::unique_ptr<SheetWriter> openXls(const QString &fileName, const QString &sheetName) {
    return std::make_unique<XlsSheetWriter>(fileName, sheetName);
}

} // namespace grid
