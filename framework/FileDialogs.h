#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every file dialog of the module passes here, so that tests can answer them.
namespace filedlg {

enum class Mode { Open, Save };

struct Request {
    Mode mode = Mode::Save;
    QString title;
    QString filter;        // Qt form: "Excel XLSX (*.xlsx);;Excel XLS (*.xls)"
    QString defaultSuffix; // appended when the typed name has no extension
    QString directory;
};

// Returns the chosen file name, or an empty text when cancelled.
using Responder = std::function<QString(const Request &)>;

// Installs a responder (tests); returns the one it replaces. A null responder shows real dialogs.
Responder setResponder(Responder responder);

QString show(const Request &request, QWidget *parent = nullptr);

// Turns a "Caption|*.ext|Caption|*.ext" filter into Qt's form.
QString qtFilter(const QString &pipeFilter);

} // namespace filedlg
