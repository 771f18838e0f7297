#pragma once

#include <QString>

class QWidget;

// The texts of the list-window and detail-window bases in Portuguese (1), Spanish (2) and
// English (3): captions by control name ("B_Novo"), strings by key ("IDS_0"), and the standard
// dialog titles ("Confirm", "Error", "Information", "Warning") and buttons ("Yes", "No",
// "Cancel", "Abort", "OK"). An empty entry keeps the Portuguese text.
namespace lang {

enum class Base { Entry, Detail };

QString text(Base base, const QString &key, int language);
// The standard dialog title or button caption in a language.
QString dialogText(const QString &key, int language);
// Applies the captions of the table to the named controls and menu entries of a window.
void apply(QWidget *window, Base base, int language);
// The caption language chosen by the host (1 when the module is not synchronised).
int activeLanguage();

} // namespace lang
