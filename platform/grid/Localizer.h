#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace grid {

// Translates the grid and planner components' own texts from an INI file: one section per
// language, "key=text" lines. Inactive, or for a key the file lacks, the built-in text stands;
// the built-in texts are Portuguese, the language every window of the module speaks.
class Localizer : public QObject {
    Q_OBJECT
public:
    static Localizer &instance();

    // Loads the file; false (and nothing changes) when it does not exist or cannot be read.
    bool load(const QString &fileName);
    QStringList languages() const { return m_languages; }
    // 1-based, clamped to the languages the file defines.
    void setLanguage(int number);
    int language() const { return m_language; }
    void setActive(bool active);
    bool active() const { return m_active; }
    void reset();

    QString text(const QString &key, const QString &builtIn) const;
    // The translated text of one of the components' own keys, or its Portuguese built-in text.
    QString text(const QString &key) const { return text(key, builtInText(key)); }
    static QString builtInText(const QString &key);

Q_SIGNALS:
    void changed();

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts; // language -> key -> text
    int m_language = 1;
    bool m_active = false;
};

} // namespace grid
