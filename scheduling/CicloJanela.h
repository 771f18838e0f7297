#pragma once

#include "scheduling/CicloOrdem.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>

class QProgressDialog;
class QToolButton;
class QWidget;
class TF_ProgramacaoOrdemProducaoInsumosSemEstoque;

// The scheduling window's side of the order's lifecycle: the end-date, stop-reason and
// inputs-without-stock dialogs, the close button's caption and the progress of a walk.
class CicloJanela : public programacao::ICicloJanela {
public:
    CicloJanela(QWidget *janela, QToolButton *botaoFechar);
    ~CicloJanela() override;

    std::optional<QDateTime> PedeDataEncerramento(const QDateTime &proposta, bool editavel) override;
    std::optional<QString> PedeMotivo() override;
    bool VerificaInsumosSemEstoque() override;
    void MostraInsumosSemEstoque() override;
    QString LegendaFechar() const override;
    void DefineLegendaFechar(const QString &legenda) override;
    bool Progresso(int indice, int total, double ordem) override;
    void FimProgresso() override;

    // A walk shorter than this shows no progress window.
    int esperaProgressoMs = 400;
    // The progress window shows the order being processed at most this often.
    int intervaloProgressoMs = 100;

private:
    QWidget *m_janela;
    QToolButton *m_botaoFechar;
    std::unique_ptr<TF_ProgramacaoOrdemProducaoInsumosSemEstoque> m_semEstoque;
    QPointer<QProgressDialog> m_progresso;
    QElapsedTimer m_ultimoProgresso;
};
