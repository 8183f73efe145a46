#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Help page of the sports, their list and their editor.
constexpr int kContestoAiutoAnamnesiSport = 12;

// "Anamnesi fisiologica sportiva": one row per sport the current patient
// practises or practised.
class TfrmAnamnesiSport : public TFinestraListaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiSport(QWidget *parent = nullptr);

protected:
    TEditorAnamnesi *CreaEditor() override;
};

// "Dati Anamnesi sportiva": one sport, which must be chosen from the list.
class TfrmModificaAnamnesiSport : public TEditorAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmModificaAnamnesiSport(QWidget *parent = nullptr);

    QComboBox *DBSport = nullptr;
    QComboBox *DBLivello = nullptr;
    QLineEdit *meDataInizio = nullptr;
    QLineEdit *meDataFine = nullptr;
    QPlainTextEdit *DBNote = nullptr;

protected:
    void ImpostaControlli() override;
    bool ValidazioneGenerale() override;
    bool Memorizza() override;
};
