#pragma once
#include "platform/DialogoModifica.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TfrmDatiStile;

// The user's preferences ("Personali": archive folder, deadline warning,
// image format) and, for the administrator, the settings every workstation
// shares ("Generali": centralised invoicing and its header).
//
// dati is the data module; null, or not connected, means the archives are
// not open yet (start-up looking for them): a new archive folder is then
// used at once, otherwise it waits for the next start.
class TfrmImpostazioni : public TDialogoModifica
{
    Q_OBJECT
public:
    explicit TfrmImpostazioni(TfrmDatiStile *dati, QWidget *parent = nullptr);

    static constexpr int ContestoAiuto = 45;

    // Confermato: true once an archive folder has been accepted and the
    // settings saved.

    // Saves what the dialog shows. False when something was refused (the
    // user has been told why); the dialog should then stay open.
    bool Aggiorna();

    // Whether the shared settings are on offer (they need the municipality
    // list, which exists only once a user has logged in).
    bool generaliPresenti() const { return m_generaliPresenti; }

    QTabWidget *PageControl = nullptr;
    QWidget *tsPersonali = nullptr;
    QWidget *tsGenerali = nullptr;

    QLabel *lblServer = nullptr;
    QLineEdit *Server = nullptr;
    QToolButton *btServer = nullptr;
    QLabel *lblScadenze = nullptr;
    QSpinBox *spnGiorniScadenze = nullptr;
    QLabel *lblGiorni = nullptr;
    QLabel *lblFormatoImmagini = nullptr;
    QComboBox *cmbFormatoImmagini = nullptr;

    QCheckBox *chkFatturazioneCentralizzata = nullptr;
    QGroupBox *grpFatturazione = nullptr;
    QLabel *lblRagioneSociale = nullptr;
    QLineEdit *txtRagioneSociale = nullptr;
    QLabel *lblIndirizzo = nullptr;
    QLineEdit *txtIndirizzo = nullptr;
    QLabel *lblCivico = nullptr;
    QLineEdit *txtCivico = nullptr;
    QLabel *lblCap = nullptr;
    QLineEdit *txtCap = nullptr;
    QLabel *lblComune = nullptr;
    QLineEdit *txtComune = nullptr;
    QLabel *lblProv = nullptr;
    QLineEdit *txtProvincia = nullptr;
    QLabel *lblPIVA = nullptr;
    QLineEdit *txtPIVA = nullptr;
    QLabel *lblCF = nullptr;
    QLineEdit *txtCF = nullptr;
    QLabel *lblTelefono = nullptr;
    QLineEdit *txtTelefono = nullptr;

    QPushButton *btAnnulla = nullptr;
    QPushButton *btConferma = nullptr;

public slots:
    void SfogliaArchivi();

protected:
    bool Salva() override;
    void Scarta() override;
    void RispostaNo() override;
    void ChiudiSenzaDomanda() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void ImpostaControlli();
    void cambioPagina(int indice);
    bool scriveGenerali(bool cartellaInvariata) const;
    bool fatturazioneCompleta();
    bool salvaGenerali();
    void segnaModifica() { Modificato = true; }

    TfrmDatiStile *m_dati = nullptr;
    QString m_cartellaIniziale;
    bool m_generaliPresenti = false;
    bool m_generaliModificati = false;
    int m_pagina = 0;
};
