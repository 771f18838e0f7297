#pragma once

#include "platform/db/Database.h"
#include "session/LanguageDispatcher.h"

#include <QObject>
#include <QString>

// The module's shared data module: the one database object and the language dispatcher.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);

    db::Database Database1{QStringLiteral("Data_Base")};
    LanguageDispatcher siLangDispatcher_Main;

    // Makes `codigo_empresa` the session's current company on the server.
    void SetEmpresa(double codigo_empresa);

    // Where the grid translations are looked for: the running program's folder.
    static QString translationFile();

private:
    void DataModuleCreate();
    void Database1AfterConnect();
};
