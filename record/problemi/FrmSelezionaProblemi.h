#pragma once
#include "record/problemi/ProblemiPaziente.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;

// Picks one of the current patient's problems; "Nuovo" adds one, stored at
// once.
class TfrmSelezionaProblemi : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelezionaProblemi(QWidget *parent = nullptr);

    // In: the IDCodiceCIM to preselect; out: the chosen code's ID.
    int CodiceProblema = 0;
    QString Cod_CIM;
    QString Descrizione;
    bool Confermato = false;

    TProblemiPaziente Problemi;
    QTableView *grProblemi = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btNuovo = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btSelezionaClick();
    void btNuovoClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    TModelloProblemi *m_modello = nullptr;
};

// The opener behind SelezionaProblema.
bool SelezionaProblemaCorrente(int &idCodiceCim, QString &codice, QString &descrizione);
