// The module's only visible symbols. No exception may cross into the host.
#include "host/Module.h"
#include "platform/core/Guard.h"

#include <QString>

#define PCP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Load-time initialisation, when the host has its application object already.
struct LoadTime {
    LoadTime() { module::Load(); }
} loadTime;
} // namespace

PCP_EXPORT void DBSync(void * /*reserved1*/, const char *connection, void * /*reserved3*/) {
    guard::run([&] { module::DBSync(QString::fromUtf8(connection ? connection : "")); });
}

PCP_EXPORT void Ex_F_ProgramacaoOrdemProducao(void * /*reserved*/, bool modal) {
    guard::run([&] { module::OpenScheduling(modal); });
}

PCP_EXPORT int LibExit(void) {
    int result = 0;
    guard::run([&] { result = module::Exit(); });
    return result;
}
