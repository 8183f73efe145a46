#pragma once
#include "record/stampacartella/StampaCartella.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Stampa Cartella Clinica": the current patient's record, whole or by the
// ticked sections, to the preview, the certificate printer or a PDF file.
class TfrmStampaCartellaClinica : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 53;

    explicit TfrmStampaCartellaClinica(QWidget *parent = nullptr);

    QGroupBox *gbSelezione = nullptr;
    QCheckBox *cbAnagrafica = nullptr;
    QCheckBox *cbEsenzioni = nullptr;
    QCheckBox *cbProblemi = nullptr;
    QCheckBox *cbVaccinazioni = nullptr;
    QCheckBox *cbTerapie = nullptr;
    QCheckBox *cbEsiti = nullptr;
    QLineEdit *meDataInizio = nullptr;
    QCheckBox *cbVisite = nullptr;
    QCheckBox *cbAnamnesi = nullptr;
    QGroupBox *gbAnamnesi = nullptr;
    QCheckBox *cbAnamnesiFisiologicaGenerale = nullptr;
    QCheckBox *cbAnamnesiAbitudinidivita = nullptr;
    QCheckBox *cbAnamnesiLavorativa = nullptr;
    QCheckBox *cbAnamnesiHandicap = nullptr;
    QCheckBox *cbAnamnesiAllergologica = nullptr;
    QCheckBox *cbAnamnesiGinecologica = nullptr;
    QCheckBox *cbAnamnesiPatologica = nullptr;
    QCheckBox *cbAnamnesiFamiliare = nullptr;
    QCheckBox *cbAnamnesiSportiva = nullptr;
    QPushButton *btnChiudi = nullptr;
    QPushButton *btnAnteprima = nullptr;
    QPushButton *btnStampa = nullptr;
    QPushButton *btnSalvaPDF = nullptr;

    // The ticks as the drawing takes them.
    SezioniCartella Sezioni() const;

public slots:
    void cbAnamnesiClick();
    void btnAnteprimaClick();
    void btnStampaClick();
    void btnSalvaPDFClick();

private:
    // The start date, when the outcomes are printed, is empty or a real
    // date; otherwise the user is told and nothing is output.
    bool Validazione();
    void Stampa(bool anteprima);
};

// Opens the window for the current patient, after the checks every part of
// the clinical record makes (a current patient, not the secretary).
void ApriStampaCartellaClinica();
