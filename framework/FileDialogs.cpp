#include "framework/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace filedlg {

namespace {
Responder &currentResponder() {
    static Responder r;
    return r;
}
} // namespace

Responder setResponder(Responder responder) {
    Responder old = std::move(currentResponder());
    currentResponder() = std::move(responder);
    return old;
}

QString show(const Request &request, QWidget *parent) {
    if (currentResponder())
        return currentResponder()(request);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.title, request.directory,
                       request.filter);
    dialog.setAcceptMode(request.mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString qtFilter(const QString &pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        const QString patterns = parts[i + 1].toLower().replace(u';', u' ');
        if (!caption.contains(u'('))
            caption += QStringLiteral(" (") + patterns + u')';
        out << caption;
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace filedlg
