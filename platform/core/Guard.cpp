#include "platform/core/Guard.h"

#include "platform/core/Messages.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"

void Abort() {
    throw EAbort{};
}

EModuleError::EModuleError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

void RaiseError(const QString &message) {
    throw EModuleError(message);
}

namespace guard {

namespace {
// Failures inside views and bound edits end like those of any other event handler.
[[maybe_unused]] const bool g_dataReporter =
    (db::setErrorReporter([](std::exception_ptr e) { run([&] { std::rethrow_exception(e); }); }), true);

Handler &current() {
    static Handler h;
    return h;
}
} // namespace

Handler setHandler(Handler handler) {
    Handler old = std::move(current());
    current() = std::move(handler);
    return old;
}

QString messageOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const EModuleError &x) {
        return x.message();
    } catch (const db::DbError &x) {
        return x.message();
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void handle(std::exception_ptr e) {
    if (current()) {
        current()(e);
        return;
    }
    msg::error(messageOf(e));
}

bool run(const std::function<void()> &body) {
    try {
        body();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        try {
            handle(e);
        } catch (...) {
            // A failing handler must not let the exception into the event loop.
        }
        return false;
    }
}

} // namespace guard
