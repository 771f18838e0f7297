#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the real host does for the module before handing it its session.
namespace hostapp {

struct Options {
    QString host, port, database, user;
    int language = 1;
    int company = 1;
};

// Opens the host's session; unset values fall back to libpq's own settings. Throws a text on failure.
QSqlDatabase openSession(const QString &connectionName, const Options &options);

// Writes the one-shot "*BDE*" session rows the module reads at synchronisation.
void writeSessionRows(QSqlDatabase &session, const Options &options);

} // namespace hostapp
