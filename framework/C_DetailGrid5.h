#pragma once

#include "framework/C_Form5.h"
#include "platform/core/Messages.h"
#include "platform/db/DataSet.h"

#include <QPointer>
#include <array>

class QAbstractItemView;
class QToolButton;

// One control whose state read-only mode changed, to be given back.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;
    int EditTriggers = 0;
};

// The detail window: edits one row of a dataset that belongs to its caller.
class TF_DetailGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    static constexpr int MaxSavedObjects = 512;

    db::DataSet *MainTable = nullptr;
    QWidget *FirstTabField = nullptr;
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    bool SaveObjectsNow = false;
    std::array<TSavedObject, MaxSavedObjects + 1> SavedObjects;
    int SavedObjectsCount = 0;

    QToolButton *B_Novo, *B_Grava, *B_Sair;
    QAction *Novo1, *Grava1, *Sair1;
    // For derived grids: no handlers of its own.
    QMenu *PopupMenu2;
    QAction *Adiciona1, *Modifica1, *Exclui1;

    // The caller's entry points.
    void NovoRegistro(db::DataSet &ds);
    void AlteraRegistro(db::DataSet &ds);
    void ExcluiRegistro(db::DataSet &ds, bool ask = true, msg::Button answer = msg::Button::Yes);
    void ConsultaRegistro(db::DataSet &ds);

    virtual void Novo();
    virtual void Altera();
    virtual void Grava();
    virtual void Cancela();
    virtual void ExecutaOnExit();

    QString IDS(const QString &key) const;
    void CliqueTitulo(QAbstractItemView *view, int column);

    void done(int r) override;

protected:
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    // The close check; false keeps the window open.
    virtual bool CanClose();
    bool EnterKey(QWidget *focused) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    void ApplyReadOnly();
    void RestoreSavedObjects();
    void LePermissoes();
    void ApplyLanguage();
    // Shows the window modally for the caller's dataset.
    void ShowModalFor(db::DataSet &ds);
};
