#pragma once

#include "framework/C_Filter5.h"
#include "scheduling/CopiaOrdem.h"

#include <QLineEdit>

class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TNumEdit;

// A date field that may be left empty (typed "dd/mm/yyyy").
class TDataOpcional : public QLineEdit {
    Q_OBJECT
public:
    explicit TDataOpcional(QWidget *parent = nullptr);
    // Null when empty or not a date.
    QDate date() const;
    void setDate(const QDate &d);
    // Holds text that is no date.
    bool invalida() const;
};

// "Copiar Ordem Produção...": dates, line and options of the copies of one order or of the
// marked orders; checks them and copies.
class TF_ProgramacaoOrdemProducaoCopiar : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ProgramacaoOrdemProducaoCopiar(QWidget *parent = nullptr);

    // What the scheduling window hands over before showing the dialog: the mode, the source of
    // single mode, the current row's line and flag, and the rules of the chosen line's company.
    struct Origem {
        bool lote = false;
        double ordem = 0;
        QString descricao;
        double linha = 0;
        int dataProducaoIgualProgram = 0;
        double empresa = 0;
        copia_ordem::Regras regras;
    };
    void Prepara(const Origem &origem);

    QLabel *lblOrdemOrigem, *lbDescricaoOrdem, *lbDescricaoLinha, *lblQuantidade;
    TNumEdit *EdOrdemOrigem, *EdLinhaProducao;
    QToolButton *b_ordem, *b_linha, *SpeedButton2;
    TDataOpcional *AdrockDateTimeEdit1, *AdrockDateTimeEdit2, *AdrockDateTimeEdit3, *dedtDataEtiqueta;
    QCheckBox *cbxCopiarMateriaPrima, *chkCopiarMaisDeUmaOP;
    QSpinBox *edtQuantidade;

    bool vDataProducaoIgualDataProgram = false;
    // Orders made by the copy.
    int Copiadas = 0;

    void EdOrdemOrigemExit();
    void EdLinhaProducaoExit();
    void AdrockDateTimeEdit3Exit();

private:
    void FormShow();
    void b_ordemClick();
    void b_linhaClick();
    void SpeedButton2Click();

    Origem m_origem;
    bool m_saindo = false;
};
