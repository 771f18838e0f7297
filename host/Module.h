#pragma once

#include <QDateTime>
#include <QString>

#include "session/Session.h"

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
