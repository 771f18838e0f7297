#pragma once

#include <QDateTime>
#include <QString>

class QWidget;
class TDataModule_Library;
class TF_ProgramacaoOrdemProducao;
namespace db {
class Database;
}

// Module-wide objects: created at load, freed by LibExit; null when absent.
extern TDataModule_Library *DataModule_Library;

// The shared database object "Data_Base" every query of the module runs on.
db::Database &DataBase();

namespace module {

// Load-time initialisation; runs once, when a QApplication exists.
void Load();
bool Loaded();

void DBSync(const QString &connectionName);
void OpenScheduling(bool modal);
int Exit();

// The server clock may differ from the workstation's by up to 0.125 day, inclusive.
bool ClockAcceptable(const QDateTime &server, const QDateTime &local);

} // namespace module
