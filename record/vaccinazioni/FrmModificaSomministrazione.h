#pragma once
#include "core/routine/Common.h"
#include "platform/DialogoModifica.h"
#include "record/vaccinazioni/Vaccinazioni.h"


class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Dati sulla Somministrazione": one dose of the vaccination window. It
// edits a copy; the vaccination window takes it back on confirmation and
// keeps it until its own confirmation writes it.
class TfrmModificaSomministrazione : public TDialogoModifica
{
    Q_OBJECT
public:
    // esistente false: a new dose (dose holds its starting values).
    TfrmModificaSomministrazione(const Somministrazione &dose, bool esistente, const QList<VoceLookup> &dosi,
                                 const QList<VoceLookup> &reazioni, QWidget *parent = nullptr);

    const Somministrazione &Dose() const { return m_dose; }
    bool SomministrazioneEsistente = false;

    QLineEdit *meDataSomministrazione = nullptr;
    QLineEdit *DBNomeVaccino = nullptr;
    QComboBox *DBDose = nullptr;
    QLineEdit *meDataPreparazione = nullptr;
    QLineEdit *meDataScadenza = nullptr;
    QLineEdit *DBLotto = nullptr;
    QPlainTextEdit *DBNote = nullptr;
    QComboBox *DBReazione = nullptr;
    QRadioButton *rbGenerale = nullptr;
    QRadioButton *rbLocale = nullptr;
    QCheckBox *cbInserisciInScadenze = nullptr;
    QLineEdit *meDataSuccessiva = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    bool ValidazioneGenerale();
    void AggiornaDati(bool conferma);

protected:
    void showEvent(QShowEvent *evento) override;
    bool Salva() override;
    void Scarta() override;

private:
    void costruisci(const QList<VoceLookup> &dosi, const QList<VoceLookup> &reazioni);
    void ImpostaControlli();
    void leggiEditor();

    Somministrazione m_dose;
    bool m_centrata = false;
};
