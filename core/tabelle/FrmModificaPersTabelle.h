#pragma once
#include "platform/DialogoModifica.h"

#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmPersTabelle;

// Edits one row of the list window's table, or adds one.
class TfrmModificaPersTabelle : public TDialogoModifica
{
    Q_OBJECT
public:
    TfrmModificaPersTabelle(TfrmPersTabelle &lista, bool modalitaModifica, QWidget *parent = nullptr);

    bool ModalitaModifica = false;
    // Out: the key of the row written (invalid when nothing was written).
    QVariant Chiave;
    // Out: a save was refused because another workstation changed or
    // deleted the row; the list has to read its rows again.
    bool ModificataAltrove = false;

    QLabel *lblCampo[3] = {};
    QLineEdit *txtCampo[3] = {};
    QCheckBox *chkCampo[3] = {};
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    static constexpr int kAltezzaCampo = 49;
    static constexpr int kLarghezzaLunga = 383;
    static constexpr int kLarghezzaCorta = 80;

protected:
    // Checks and writes; false (the message shown) when nothing was written.
    bool Salva() override;
    void showEvent(QShowEvent *event) override;

private:
    void ImpostaControlli();

    TfrmPersTabelle &m_lista;
    QVariant m_chiaveModificata;
};
