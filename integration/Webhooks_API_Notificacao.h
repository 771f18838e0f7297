#pragma once

#include <QString>

// Announces a closed ("I") or reopened ("D") order to the integration service, inside the caller's
// transaction on the shared session. Returns normally when every document was answered "OK";
// otherwise raises "Erro ao comunicar com o WebHooks " + CR + the reason, and the caller rolls
// its change back (the integration log stays).
void NotificaWebhooks(const QString &numero, const QString &operacao, const QString &operacaoOrdem);
