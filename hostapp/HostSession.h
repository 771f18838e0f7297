#pragma once

#include <QCommandLineParser>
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

// The connection options both programs take: -H/--host, -p/--port, -d/--database, -U/--user.
void addConnectionOptions(QCommandLineParser &parser);
// Their values once the parser has run; the other members keep their defaults.
Options connectionOptions(const QCommandLineParser &parser);

// Opens the host's session; unset values fall back to libpq's own settings. Throws a text on failure.
QSqlDatabase openSession(const QString &connectionName, const Options &options);

// Writes the one-shot "*BDE*" session rows the module reads at synchronisation.
void writeSessionRows(QSqlDatabase &session, const Options &options);

} // namespace hostapp
