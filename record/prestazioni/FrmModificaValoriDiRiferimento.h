#pragma once
#include "platform/DialogoModifica.h"
#include "record/prestazioni/Prestazioni.h"
#include "record/prestazioni/ValoriRiferimento.h"

#include <QList>
#include <QSqlDatabase>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Valori di riferimento dell'esame": one reference value of the exam that
// the service editor holds. It changes only the service editor's pending
// list (riga, or a new value appended when riga is -1); the archive is
// written when the service itself is confirmed.
class TfrmModificaValoriDiRiferimento : public TDialogoModifica
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 19;

    // esame is the service as its editor holds it now: the kind of result,
    // the unit and the group of values it shows.
    TfrmModificaValoriDiRiferimento(const QSqlDatabase &db, const Prestazione &esame, QList<ValoreRiferimento> &valori,
                                    int riga, QWidget *parent = nullptr);

    // True: the value at riga; false: a new one.
    bool ModalitaModifica = false;

    // The value as the window holds it now.
    const ValoreRiferimento &Valore() const { return m_valore; }

    bool ValidazioneGenerale();
    // true: the value goes into the list; false: the list stays as it was.
    void AggiornaDati(bool salva);

    QRadioButton *rbUominiDonne = nullptr;
    QRadioButton *rbUomini = nullptr;
    QRadioButton *rbDonne = nullptr;
    QComboBox *cbEta = nullptr;
    QLineEdit *edEtaMin = nullptr;
    QLineEdit *edEtaMax = nullptr;
    QGroupBox *gbValoreNumerico = nullptr;
    QRadioButton *rbMinMax = nullptr;
    QRadioButton *rbSuperiore = nullptr;
    QRadioButton *rbInferiore = nullptr;
    QLineEdit *edMinMaxDa = nullptr;
    QLineEdit *edMinMaxA = nullptr;
    QLineEdit *edSuperiore = nullptr;
    QLineEdit *edInferiore = nullptr;
    QList<QLabel *> lbUnita;
    QLabel *lbValoreNormale = nullptr;
    QComboBox *cbValoreEnumerativo = nullptr;
    QLineEdit *edValoreAltro = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

protected:
    bool Salva() override;
    void Scarta() override;
    void showEvent(QShowEvent *evento) override;

private:
    void costruisci();
    void riempiListe();
    void ImpostaControlli();
    void cbEtaPropertiesChange();
    void rbMinMaxClick();
    void cambiato();
    bool numerico() const;
    QWidget *editore(CampoValore campo) const;
    // The list as it would be with the value accepted, and where it sits.
    QList<ValoreRiferimento> elencoConValore(int *posizione) const;

    QSqlDatabase m_db;
    Prestazione m_esame;
    QList<ValoreRiferimento> &m_valori;
    int m_riga;
    ValoreRiferimento m_valore;
    bool m_caricato = false;
    bool m_centrata = false;
};

// Opens the window modally on valori[riga] (a new value when riga is -1);
// true when the user confirmed. Registered as the service editor's
// reference-value editor.
bool ModificaValoreDiRiferimento(QWidget *genitore, const QSqlDatabase &db, const Prestazione &esame,
                                 QList<ValoreRiferimento> &valori, int riga);
