#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Every message and question of the module passes here, so that tests can answer them.
namespace msg {

enum class Icon { None, Information, Warning, Error, Confirmation };
enum class Button { Ok, Cancel, Yes, No };

struct Request {
    Icon icon = Icon::Information;
    QString title; // empty: the application's title
    QString text;
    QList<Button> buttons{Button::Ok};
    Button defaultButton = Button::Ok;
};

using Responder = std::function<Button(const Request &)>;

// Installs a responder (tests); returns the one it replaces. A null responder shows real dialogs.
Responder setResponder(Responder responder);

// Titles and button captions of the real dialogs by key ("Confirm", "Error", "Information",
// "Warning", "Yes", "No", "Cancel", "OK"); an empty answer keeps the default.
using CaptionProvider = std::function<QString(const QString &key)>;
CaptionProvider setCaptionProvider(CaptionProvider provider);

Button show(const Request &request, QWidget *parent = nullptr);

void information(const QString &text, const QString &title = {});
void warning(const QString &text, const QString &title = {});
void error(const QString &text, const QString &title = {});
// Yes/No question with the confirmation icon; true only for Yes.
bool confirm(const QString &text, const QString &title = {}, Button defaultButton = Button::Yes);

} // namespace msg
