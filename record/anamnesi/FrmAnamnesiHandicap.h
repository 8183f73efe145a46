#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Help page of the handicaps, their list and their editor.
constexpr int kContestoAiutoAnamnesiHandicap = 9;

// "Anamnesi Handicap": one row per handicap of the current patient.
class TfrmAnamnesiHandicap : public TFinestraListaAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiHandicap(QWidget *parent = nullptr);

protected:
    TEditorAnamnesi *CreaEditor() override;
};

// "Dati Anamnesi Handicap": one handicap, whose name is required.
class TfrmModificaAnamnesiHandicap : public TEditorAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmModificaAnamnesiHandicap(QWidget *parent = nullptr);

    QLineEdit *DBDescrizione = nullptr;
    QComboBox *DBCausa = nullptr;
    QLineEdit *DBEtaInsorgenza = nullptr;
    QPlainTextEdit *DBNote = nullptr;

protected:
    void ImpostaControlli() override;
    bool ValidazioneGenerale() override;
    bool Memorizza() override;
};
