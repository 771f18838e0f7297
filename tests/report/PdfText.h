#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The text of a PDF file as poppler reads it back, one entry per page.
inline QStringList pdfPages(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Runs of spaces become one, so that columns read as words.
inline QString simplified(const QString &s) {
    return s.simplified();
}
