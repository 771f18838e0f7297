#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

// Failures of the module. A refusal shows its own message and then ends the event with a
// silent abort; anything else reaches the installed handler (the error dialog).
struct EAbort {};

[[noreturn]] void Abort();

// An error raised by the module with a message meant for the user.
class EModuleError : public std::runtime_error {
public:
    explicit EModuleError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

[[noreturn]] void RaiseError(const QString &message);

namespace guard {

using Handler = std::function<void(std::exception_ptr)>;
// Returns the handler it replaces; DBSync installs the error dialog here.
Handler setHandler(Handler handler);
void handle(std::exception_ptr e);
// The text a user sees for an exception.
QString messageOf(std::exception_ptr e);

// Runs one event handler: a silent abort ends it quietly, anything else goes to the handler.
// Returns false when the body did not finish.
bool run(const std::function<void()> &body);

} // namespace guard
