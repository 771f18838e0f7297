#pragma once

#include <QObject>
#include <QString>

// The active caption language of the module's windows: 1 Portuguese, 2 Spanish, 3 English.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static constexpr int Count = 3;
    static QString languageName(int number);

    int activeLanguage() const { return m_active; }
    // Numbers outside 1..3 fall back to Portuguese, the language of the module's own texts.
    void setActiveLanguage(int number);

Q_SIGNALS:
    void languageChanged(int number);

private:
    int m_active = 1;
};
