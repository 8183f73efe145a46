#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// What the registry has typed, as the tax-code dialog shows and codes it.
struct DatiCodiceFiscale {
    QString Cognome;
    QString Nome;
    QString Sesso;       // "M" or "F"
    QString DataNascita; // as typed, "dd/MM/yyyy" (blanks of the mask allowed)
    QString Comune;      // the birth place shown: municipality or foreign state
    QString CodiceLuogo; // its cadastral code (CodiceCF, or the state's Z code)
};

// Shows the tax code computed from the registry's data; "Accetta" hands it
// to the registry. When the data cannot be coded the reason is shown and
// there is nothing to accept.
class TfrmCodiceFiscale : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCodiceFiscale(const DatiCodiceFiscale &dati, QWidget *parent = nullptr);

    bool Accettato = false;
    // The code, set on "Accetta".
    QString CodiceFiscale;

    QLabel *lbCognome = nullptr;
    QLabel *lbNome = nullptr;
    QLabel *lbDataNascita = nullptr;
    QLabel *lbComune = nullptr;
    QLabel *lbSesso = nullptr;
    QLabel *lbCodiceFiscale = nullptr;
    QLabel *lbMotivo = nullptr;
    QPushButton *btAccetta = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btAccettaClick();
    void btAnnullaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QString m_codice;
};
