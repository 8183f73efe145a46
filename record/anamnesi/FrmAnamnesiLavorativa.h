#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Help page of the occupational history, its list and its editor.
constexpr int kContestoAiutoAnamnesiLavorativa = 10;

// "Anamnesi lavorativa": one row per job the current patient held.
class TfrmAnamnesiLavorativa : public TFinestraListaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiLavorativa(QWidget *parent = nullptr);

protected:
    TEditorAnamnesi *CreaEditor() override;
};

// "Dati della professione": one job. The profession is required; the dates
// are not compared with each other.
class TfrmModificaAnamnesiLavorativa : public TEditorAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmModificaAnamnesiLavorativa(QWidget *parent = nullptr);

    QLineEdit *meDataInizio = nullptr;
    QLineEdit *meDataFine = nullptr;
    QLineEdit *DBProfessione = nullptr;
    QLineEdit *DBOreSettimanali = nullptr;
    QLineEdit *DBAzienda = nullptr;
    QComboBox *DBTurni = nullptr;
    QComboBox *DBImpegno = nullptr;
    QPlainTextEdit *DBNote = nullptr;

protected:
    void ImpostaControlli() override;
    bool ValidazioneGenerale() override;
    bool Memorizza() override;
};
