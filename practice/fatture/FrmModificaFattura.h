#pragma once
#include "core/archivi/RigaLetta.h"
#include "platform/DialogoModifica.h"
#include "practice/fatture/Fatture.h"
#include "practice/fatture/StampaFattura.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TCaselleComune;

// Prints an invoice copie times; false with the reason. The printout lives
// in its own unit and is registered at start-up.
using StampanteFattura = std::function<bool(const StampaDatiFattura &dati, int copie, QString *errore)>;
void RegistraStampaFattura(StampanteFattura stampante);

// One invoice: number, date, addressee, lines, VAT, withholding tax,
// exemption and stamp duty. The window works on its own copy of the invoice
// and of its lines; nothing reaches the archive until the invoice is saved,
// in one transaction, so an abandoned new invoice leaves nothing behind.
class TfrmModificaFattura : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 25;

    explicit TfrmModificaFattura(QWidget *parent = nullptr);
    ~TfrmModificaFattura() override;

    // Set by the opener: 0 for a new invoice, else the invoice to edit.
    // After a save it holds the stored invoice's key.
    qint64 IDFattura = 0;
    // The issuing physician of a new invoice (0 under centralised invoicing).
    int IDMedico = 0;

    bool FatturaEsistente() const { return m_esistente; }
    // The invoice was stored by this window.
    bool Salvata() const { return m_salvata; }
    const DatiFattura &Fattura() const { return m_fattura; }
    const QList<VoceFattura> &Voci() const { return m_voci; }
    const TotaliFattura &Totali() const { return m_totali; }

    // Checks the date and the municipality, and takes the boxes into the
    // invoice (its amount to pay included); false with the message.
    bool ValidazioneGenerale();
    // salva: stores the invoice with its lines in one transaction (false
    // with the reason when the archive refuses). Otherwise drops the edits.
    bool AggiornaDati(bool salva);
    void AggiornaTotali();

    QLineEdit *DBNumero = nullptr;
    QLineEdit *MEData = nullptr;
    QLabel *lbSceltaIntestatario = nullptr;
    QComboBox *cbSceltaIntestatario = nullptr;
    QGroupBox *gbIntestatario = nullptr;
    QLineEdit *DBNome = nullptr;
    QLineEdit *DBIndirizzo = nullptr;
    QLineEdit *DBCivico = nullptr;
    QLineEdit *teComune = nullptr;
    QLabel *lbProvincia = nullptr;
    QLineEdit *DBCap = nullptr;
    QLineEdit *DBCodiceFiscale = nullptr;
    QLineEdit *DBPIva = nullptr;
    QTableView *tvVoci = nullptr;
    QPushButton *SBNuovo = nullptr;
    QPushButton *SBModifica = nullptr;
    QPushButton *SBElimina = nullptr;
    QCheckBox *DBEsentiIVA = nullptr;
    QCheckBox *DBApplicaBollo = nullptr;
    QLabel *lbPercIVA = nullptr;
    QLineEdit *mePercIVA = nullptr;
    QLabel *lbPercRitAcc = nullptr;
    QLineEdit *meRitAcc = nullptr;
    QLabel *lbTotale = nullptr;
    QLabel *lbTitoloIVA = nullptr;
    QLabel *lbIVA = nullptr;
    QLabel *lbTitoloRitAcc = nullptr;
    QLabel *lbRitAcc = nullptr;
    QLabel *lbBolloEsenzione = nullptr;
    QLabel *lbBollo = nullptr;
    QLabel *lbDaPagare = nullptr;
    QPushButton *btStampa = nullptr;
    QPushButton *btAnnulla = nullptr;
    QCheckBox *cbDoppiaCopia = nullptr;

    // Columns of the lines grid.
    enum { ColonnaQuantita = 0, ColonnaDescrizione, ColonnaPrezzo, ColonnaImporto };

public slots:
    void btStampaClick();
    // "Nuova" (nuova true), "Modifica" and a double click on a line.
    void SBNuovoClick(bool nuova = true);
    void SBEliminaClick();
    void reject() override;

protected:
    bool Salva() override;
    void Scarta() override;
    void ChiudiSenzaDomanda() override;
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();
    bool ImpostaControlli();
    void sceltaIntestatarioCambiata();
    void ImpostaCorrelazione();
    void mostraIntestatario();
    void mostraComune();
    void esenzioneCambiata();
    // The stamp as the box stands now: 0 when not ticked.
    qint64 bolloMostrato() const;
    void dataCambiata();
    void mostraVoci(int corrente);
    void segnaModificato();

    DatiFattura m_fattura;
    RigaLetta m_letta;
    QList<VoceFattura> m_voci;
    TotaliFattura m_totali;
    QStandardItemModel *m_modelloVoci = nullptr;
    TCaselleComune *m_comuni = nullptr;
    int m_numeroProposto = 0;
    bool m_comuneCambiato = false;
    bool m_esistente = false;
    bool m_caricamento = false;
    bool m_impostato = false;
    bool m_salvata = false;
};
