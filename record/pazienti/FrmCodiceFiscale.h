#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// What the tax code is computed from, as the registry holds it.
struct DatiCodiceFiscale {
    QString Cognome, Nome, Sesso /* "M"/"F" */, DataNascita /* text as typed, "dd/MM/yyyy" */,
        Comune /* what the label shows: municipality or state */, CodiceLuogo /* CodiceCF or Z code */;
};

// Shows the tax code computed from the registry's data; "Accetta" hands it
// back in CodiceFiscale. When the code cannot be computed the reason is
// shown and "Accetta" is disabled.
class TfrmCodiceFiscale : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCodiceFiscale(const DatiCodiceFiscale &dati, QWidget *parent = nullptr);

    bool Accettato = false;
    QString CodiceFiscale;

    QLabel *lbCodiceFiscale = nullptr;
    QLabel *lbMotivo = nullptr;
    QPushButton *btAccetta = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btAccettaClick();
    void btAnnullaClick();
};
