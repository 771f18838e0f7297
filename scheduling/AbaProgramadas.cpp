#include "scheduling/AbaProgramadas.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/planner/WeekPlanner.h"
#include "scheduling/ControleProgramacao.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AbaProgramadas::AbaProgramadas(db::DataSetTableModel *ordens,
                               const programacao::ControleProgramacao &controle, QWidget *parent)
    : QWidget(parent), m_controle(controle) {
    setObjectName(QStringLiteral("TabProgramada"));
    auto *vp = new QVBoxLayout(this);
    auto *hp = new QHBoxLayout;
    auto *lblBase = new QLabel(QStringLiteral("Data Base"), this);
    cxDatePeriodo = new QDateEdit(this);
    cxDatePeriodo->setObjectName(QStringLiteral("cxDatePeriodo"));
    cxDatePeriodo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDatePeriodo->setCalendarPopup(true);
    lblBase->setBuddy(cxDatePeriodo);
    hp->addWidget(lblBase);
    hp->addWidget(cxDatePeriodo);
    hp->addStretch();
    vp->addLayout(hp);
    plnProgramadas = new planner::WeekPlanner(this);
    plnProgramadas->setObjectName(QStringLiteral("plnProgramadas"));
    vp->addWidget(plnProgramadas, 1);

    plnProgramadas->setWeeks(12);
    plnProgramadas->setPositions(100);
    plnProgramadas->setDayNames({QStringLiteral("Domingo"), QStringLiteral("Segunda"),
                                 QStringLiteral("Terça"), QStringLiteral("Quarta"), QStringLiteral("Quinta"),
                                 QStringLiteral("Sexta"), QStringLiteral("Sábado")});
    plnProgramadas->setDateFormat(QStringLiteral("dd/MM/yyyy"));
    ItemSourceOrdens = new planner::ItemSource(this);
    ItemSourceOrdens->setModel(ordens);
    ItemSourceOrdens->setFields({QStringLiteral("DATA_PROGRAMACAO"), QStringLiteral("DATA_PROGRAMACAO"),
                                 QStringLiteral("CHAVE_ITEM"), QStringLiteral("CAMPO_RESOURCE"),
                                 QStringLiteral("NUMERO_DESCRICAO_OP")});
    ItemSourceOrdens->setBuilder([this](planner::Item &item, int row) { ItemPlanner(item, row); });
    plnProgramadas->setItemSource(ItemSourceOrdens);
}

void AbaProgramadas::ItemPlanner(planner::Item &item, int row) const {
    const db::DataSet &T = m_controle.ordens();
    item.fontSize = 7;
    item.bold = true;
    if (m_controle.LinhaMae(row)) {
        item.textColor = QColor(0xFF, 0x8F, 0x20);
        return;
    }
    if (T.value(row, T.fieldByName(QStringLiteral("LIBERADO")).index()).toString() == u"0") {
        item.textColor = Qt::gray;
        return;
    }
    if (T.value(row, T.fieldByName(QStringLiteral("PROCESSADO")).index()).toString() != u"1") {
        item.color = QColor(0xFF, 0xFF, 0x80);
    } else {
        item.color = QColor(0xCF, 0xFB, 0xC8);
        item.bold = false;
    }
    const QString situacao = T.value(row, T.fieldByName(QStringLiteral("SITUACAO")).index()).toString();
    if (!T.value(row, T.fieldByName(QStringLiteral("DATA_FECHAMENTO")).index()).isNull())
        item.textColor = Qt::darkGreen;
    else if (situacao == u"A")
        item.textColor = Qt::blue;
    else if (situacao == u"C")
        item.textColor = Qt::black;
    else if (situacao == u"P")
        item.textColor = Qt::red;
}
