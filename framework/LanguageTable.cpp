/*
 * Holds fixed caption tables in three languages. text and dialogText look up one entry; apply
 * walks the table and sets the text of the window's buttons and actions by object name. Lookups
 * are linear, and the first matching entry wins.
 */
#include "framework/LanguageTable.h"

#include "session/Session.h"
#include "session/U_Datamodule_Library.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace lang {

namespace {

// One row: the window base it belongs to, the control name or string key, and the Portuguese,
// Spanish and English texts, in that order.
struct Entry {
    Base base;
    const char *key;
    const char *text[3];
};

// Keys ending in ".Caption" are control captions; the others are strings.
const Entry kTable[] = {
    {Base::Entry, "B_Novo", {"&Novo", "&Nuevo", "&New"}},
    {Base::Entry, "Novo1", {"&Novo", "&Nuevo", "&New"}},
    {Base::Entry, "B_Altera", {"&Altera", "&Edita", "&Edit"}},
    {Base::Entry, "Altera1", {"&Altera", "&Edita", "&Edit"}},
    {Base::Entry, "B_Exclui", {"&Exclui", "&Borra", "&Delete"}},
    {Base::Entry, "Exclui1", {"&Exclui", "&Borra", "&Delete"}},
    {Base::Entry, "B_Localiza", {"&Localiza", "En&contra", "&Find"}},
    {Base::Entry, "B_Pesquisa_Principal", {"&Pesquisa", "", ""}},
    {Base::Entry, "B_Filtro", {"&Filtro", "&Filtro", "&Filter"}},
    {Base::Entry, "Filtro1", {"&Filtro", "&Filtro", "&Filter"}},
    {Base::Entry, "B_Print", {"&Imprime", "&Imprime", "&Print"}},
    {Base::Entry, "Imprime1", {"&Imprime", "&Imprime", "&Print"}},
    {Base::Entry, "B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {Base::Entry, "Sair1", {"&Sair", "&Salir", "E&xit"}},
    {Base::Entry, "IDS_0", {"Listagem ", "Listado", "Report"}},
    {Base::Detail, "B_Novo", {"&Novo", "&Nuevo", "&New"}},
    {Base::Detail, "Novo1", {"&Novo", "&Nuevo", "&New"}},
    {Base::Detail, "Adiciona1", {"&Adiciona", "&Añade", "&Adds"}},
    {Base::Detail, "Exclui1", {"&Exclui", "&Borra", "&Delete"}},
    {Base::Detail, "B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {Base::Detail, "Sair1", {"&Sair", "&Salir", "E&xit"}},
    {Base::Detail,
     "IDS_0",
     {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"}},
    {Base::Detail,
     "IDS_1",
     {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"}},
};

// Kept apart from kTable because these keys are shared by every base; the base field of each row
// is never read.
const Entry kDialog[] = {
    {Base::Entry, "Confirm", {"Confirmação", "", "Confirm"}},
    {Base::Entry, "Error", {"Erro", "Error", "Error"}},
    {Base::Entry, "Information", {"Informação", "Informacíon", "Information"}},
    {Base::Entry, "Warning", {"Advertência", "", "Warning"}},
    {Base::Entry, "Yes", {"&Sim", "&Si", "&Yes"}},
    {Base::Entry, "No", {"&Não", "&No", "&No"}},
    {Base::Entry, "Cancel", {"Cancela", "Cancela", "Cancel"}},
    {Base::Entry, "Abort", {"&Aborta", "", "&Abort"}},
    {Base::Entry, "OK", {"OK", "OK", "OK"}},
};

QString pick(const Entry &e, int language) {
    // Languages outside 1 to 3 fall back to Portuguese.
    const int i = (language >= 1 && language <= 3) ? language - 1 : 0;
    const char *t = e.text[i];
    // An empty text also falls back to Portuguese. For example, "B_Pesquisa_Principal" in English
    // shows "&Pesquisa".
    return QString::fromUtf8(*t ? t : e.text[0]);
}

} // namespace

QString text(Base base, const QString &key, int language) {
    // The match is case-sensitive here and needs both base and key.
    for (const Entry &e : kTable)
        if (e.base == base && key == QLatin1String(e.key))
            return pick(e, language);
    // An unknown key gives an empty text rather than the key itself.
    return {};
}

QString dialogText(const QString &key, int language) {
    // Dialog keys match without regard to case, so "yes" finds "Yes".
    for (const Entry &e : kDialog)
        if (key.compare(QLatin1String(e.key), Qt::CaseInsensitive) == 0)
            return pick(e, language);
    return {};
}

void apply(QWidget *window, Base base, int language) {
    for (const Entry &e : kTable) {
        if (e.base != base)
            continue;
        const QString name = QString::fromLatin1(e.key);
        // Keys of the form "IDS_n" are message strings, not controls, so no widget is looked up
        // for them.
        if (name.startsWith(QLatin1String("IDS_")))
            continue;
        // findChildren matches by object name anywhere below the window, so every button and menu
        // action with that name gets the caption.
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>(name))
            b->setText(pick(e, language));
        for (QAction *a : window->findChildren<QAction *>(name))
            a->setText(pick(e, language));
    }
}

int activeLanguage() {
    // Without the library data module there is no dispatcher to ask, and Portuguese is used.
    return DataModule_Library ? DataModule_Library->siLangDispatcher_Main.activeLanguage() : 1;
}

} // namespace lang
