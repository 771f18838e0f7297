/*
 * Keeps one process-wide table of translated texts, read from an INI-like file, and hands out the
 * translation for the chosen language or a built-in text. load parses the whole file into local
 * tables and puts them in place only once the file has opened, then goes back to the first
 * language. setLanguage, setActive and reset each emit changed so listeners can read their texts
 * again. text falls back to the built-in string when inactive, when no file is loaded, or when the
 * key is missing or empty.
 */
#include "platform/grid/Localizer.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

namespace grid {

// A function-local static, created on first use and shared by every caller.
Localizer &Localizer::instance() {
    static Localizer l;
    return l;
}

bool Localizer::load(const QString &fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray raw = f.readAll();
    // Translation files are often saved in a Windows code page rather than UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Tries UTF-8 first. Any invalid sequence makes the whole file be read again as Latin-1, so
    // each byte becomes one character instead of a replacement character.
    QString content = utf8.decode(raw);
    if (utf8.hasError())
        content = QString::fromLatin1(raw);
    QStringList languages;
    QHash<QString, QHash<QString, QString>> texts;
    QString section;
    for (QString line : content.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Each distinct section name becomes a language in file order, so the first section is
        // language 1. A repeated section adds its keys to the earlier one.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!languages.contains(section))
                languages << section;
            continue;
        }
        const int eq = int(line.indexOf(u'='));
        // eq <= 0 skips lines without '=' and lines with an empty key. Lines before the first
        // section are dropped.
        if (eq <= 0 || section.isEmpty())
            continue;
        texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    m_languages = languages;
    m_texts = texts;
    // A reload always starts at the first language, whichever one was chosen before.
    m_language = 1;
    Q_EMIT changed();
    return true;
}

void Localizer::setLanguage(int number) {
    // With three languages, 5 becomes 3 and 0 becomes 1. With none loaded it stays 1.
    m_language = m_languages.isEmpty() ? 1 : qBound(1, number, int(m_languages.size()));
    Q_EMIT changed();
}

void Localizer::setActive(bool active) {
    m_active = active;
    Q_EMIT changed();
}

void Localizer::reset() {
    m_languages.clear();
    m_texts.clear();
    m_language = 1;
    m_active = false;
    Q_EMIT changed();
}

QString Localizer::text(const QString &key, const QString &builtIn) const {
    if (!m_active || m_languages.isEmpty())
        return builtIn;
    // m_language counts from 1, hence the -1. A missing section gives an empty table.
    const auto &table = m_texts.value(m_languages.value(m_language - 1));
    const auto it = table.find(key);
    return it == table.end() || it->isEmpty() ? builtIn : *it;
}

QString Localizer::builtInText(const QString &key) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("scxGridNoDataInfoText"), QStringLiteral("<Sem dados para exibir>")},
        {QStringLiteral("scxGridGroupByBoxCaption"),
         QStringLiteral("Arraste o cabeçalho de uma coluna aqui para agrupar por essa coluna")},
        {QStringLiteral("scxSunday"), QStringLiteral("Domingo")},
        {QStringLiteral("scxMonday"), QStringLiteral("Segunda")},
        {QStringLiteral("scxTuesday"), QStringLiteral("Terça")},
        {QStringLiteral("scxWednesday"), QStringLiteral("Quarta")},
        {QStringLiteral("scxThursday"), QStringLiteral("Quinta")},
        {QStringLiteral("scxFriday"), QStringLiteral("Sexta")},
        {QStringLiteral("scxSaturday"), QStringLiteral("Sábado")},
    };
    // An unknown key returns itself, so text(key) shows the key when neither the file nor this
    // table has it.
    return texts.value(key, key);
}

} // namespace grid
