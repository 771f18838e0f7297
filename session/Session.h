#pragma once

class TDataModule_Library;
namespace db {
class Database;
}

// The module's session objects: created at load, freed by LibExit; null when absent.
extern TDataModule_Library *DataModule_Library;

// The shared database object "Data_Base" every query of the module runs on.
db::Database &DataBase();
