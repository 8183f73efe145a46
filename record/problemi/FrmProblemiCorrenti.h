#pragma once
#include "record/problemi/ProblemiPaziente.h"

#include <QWidget>

class QPushButton;
class QTableView;

// The current patient's problems, an MDI child kept once in the main
// window. Edits wait in memory until "Conferma" (or Yes to the closing
// question, or a close by the program for a change of patient) writes them
// all at once.
class TfrmProblemiCorrenti : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProblemiCorrenti(QWidget *parent = nullptr);

    TProblemiPaziente Problemi;
    bool Modificato() const { return Problemi.Modificato(); }

    // Makes the problem with that IDProblemaCorrente current and opens it.
    void ApriProblema(qint64 idProblemaCorrente);

    QTableView *grProblemi = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btApri = nullptr;
    QPushButton *btElimina = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;
    TModelloProblemi *modello() const { return m_modello; }

public slots:
    void SBNewClick();
    void SBEditClick();
    void SBDeleteClick();
    void btConfermaClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void apriProblema(bool esistente);
    bool AggiornaDati(bool applica);
    void chiudi();

    TModelloProblemi *m_modello = nullptr;
    bool m_centrata = false;
};
