#pragma once

// The module synchronised on the benchmark session, as a host does it: messages and errors go to
// stderr, questions get `answer`.
#include "bench/BenchSupport.h"
#include "host/Module.h"
#include "platform/core/Guard.h"
#include "platform/core/Messages.h"

namespace bench {

inline bool openModule(QSqlDatabase *session, msg::Button answer) {
    if (!openSession(session))
        return false;
    msg::setResponder([answer](const msg::Request &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return answer;
    });
    module::Load();
    module::DBSync(QStringLiteral("host"));
    guard::setHandler(
        [](std::exception_ptr e) { std::fprintf(stderr, "error: %s\n", qPrintable(guard::messageOf(e))); });
    return true;
}

} // namespace bench
