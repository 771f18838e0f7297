/*
 * Sends every file dialog through one point. show lets an installed responder answer the request;
 * with none installed it builds and runs a modal QFileDialog. qtFilter converts pipe-separated
 * filters into the form QFileDialog takes.
 */
#include "framework/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace filedlg {

namespace {
// One responder per process, created empty on first use and shared by setResponder and show.
Responder &currentResponder() {
    static Responder r;
    return r;
}
} // namespace

Responder setResponder(Responder responder) {
    // The current responder is moved out before the new one is stored, so a test can put the old
    // one back afterwards.
    Responder old = std::move(currentResponder());
    currentResponder() = std::move(responder);
    return old;
}

QString show(const Request &request, QWidget *parent) {
    if (currentResponder())
        return currentResponder()(request);
    // With no parent given, the dialog is owned by the active window, which may itself be null.
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.title, request.directory,
                       request.filter);
    dialog.setAcceptMode(request.mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancelled dialog and an accepted one with no selection both give an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString qtFilter(const QString &pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList out;
    // Items are read two at a time, caption then patterns; a last caption with no pattern after it
    // is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        QStringList patterns;
        const int open = int(caption.indexOf(u'('));
        if (open >= 0) {
            patterns = caption.mid(open + 1).remove(u')').split(u' ', Qt::SkipEmptyParts);
            caption = caption.left(open).trimmed();
        }
        // Example: "Excel (*.xlsx)|*.xlsx" gives "*.xlsx" from the caption and again from the
        // pattern item. The duplicate check leaves "*.xlsx *.XLSX", so the result is "Excel
        // (*.xlsx *.XLSX)".
        patterns += parts[i + 1].split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
        // Both cases: names on this system are case-sensitive.
        QStringList both;
        for (const QString &p : patterns) {
            for (const QString &v : {p.toLower(), p.toUpper()}) {
                if (!both.contains(v))
                    both << v;
            }
        }
        out << caption + QStringLiteral(" (") + both.join(u' ') + u')';
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace filedlg
