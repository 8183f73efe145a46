#pragma once
#include "record/anamnesi/FinestraAnamnesi.h"

class QComboBox;
class QLineEdit;

// "Dati Stupefacente": one narcotic of the lifestyle window, edited on a
// copy (Valori) that the window takes back when Salvato is set.
class TfrmModificaAnamnesiAbitudiniDiVita : public TEditorAnamnesi
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 5;

    explicit TfrmModificaAnamnesiAbitudiniDiVita(QWidget *parent = nullptr);

    QComboBox *cbTipo = nullptr;
    QLineEdit *edDataInizio = nullptr;
    QLineEdit *edDataFine = nullptr;
    QLineEdit *edTentativi = nullptr;

protected:
    void ImpostaControlli() override;
    bool ValidazioneGenerale() override;
    bool Memorizza() override;
};
