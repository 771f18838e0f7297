#pragma once

#include "framework/C_Form5.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QToolButton;
class TNumEdit;

namespace report {
class Report;
class Viewer;
} // namespace report

// The fixed caption that names the system at the foot of the module's reports.
QString NomeSistemaRelatorio();

// The report preview: one report on screen with page navigation, zoom, printing and saving as PDF.
class TF_Preview : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    report::Viewer *ppViewer1 = nullptr;
    bool Executed = false;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_SalvaPdf = nullptr;
    QToolButton *primeiraPagina = nullptr;
    QToolButton *paginaAnterior = nullptr;
    QToolButton *proximaPagina = nullptr;
    QToolButton *ultimaPagina = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QComboBox *cbZoom = nullptr;
    QLabel *L_Status = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *IrParaPagina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;

    // Attaches the report and shows the window modally.
    void Execute(report::Report *report);
    // Attaches the report; it is generated when the window is shown.
    void Anexa(report::Report *report) { m_report = report; }
    // Generates the report into the viewer, once per showing.
    void Gera();
    void VaiParaPagina();
    void Imprime();
    void SalvaPdf();

    // Chooses the printer (the standard print dialog); tests answer it with a printer of their own.
    static std::function<bool(QPrinter &printer, QWidget *parent)> EscolheImpressora;
    // Prints a report on the printer the user chooses; false when cancelled.
    static bool ImprimeRelatorio(report::Report &report, QWidget *parent);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ZoomEscolhido(int index);
    bool TeclaPagina(int key, Qt::KeyboardModifiers modifiers);

    report::Report *m_report = nullptr;
};
