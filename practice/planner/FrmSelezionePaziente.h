#pragma once
#include "core/pazienti/PannelloElencoPazienti.h"

#include <QDialog>
#include <QString>

class QPushButton;

// "Seleziona un Paziente": picks one patient of the archive for an
// appointment, searching and filtering as the patient list does.
class TfrmSelezionePaziente : public QDialog, public ConElencoPazienti
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 28;

    explicit TfrmSelezionePaziente(QWidget *parent = nullptr);
    ~TfrmSelezionePaziente() override;

    // In: the patient to show selected. Out: the chosen patient, -1 when
    // none was chosen.
    int PazienteScelto = 0;
    // Out: the chosen row's name.
    QString NominativoScelto;

    QPushButton *SBNew = nullptr;
    QPushButton *sbSeleziona = nullptr;

public slots:
    void sbSelezionaClick();
    void SBNewClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();

    bool m_mostrata = false;
};
