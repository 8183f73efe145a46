#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmDatiStile;

// Adds a municipality the standard tables lack, with the province chosen
// among those of a region ("Altro" lists the provinces without a region).
class TfrmNuovoComune : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNuovoComune(TfrmDatiStile &dati, QWidget *parent = nullptr);

    // In: the name as typed. Out: the name stored, without the blanks at its ends.
    QString NomeComune;
    // Out: id of the new row of Comuni.
    int IDComune = 0;
    // Out: name of the chosen province, '' when none was chosen.
    QString Provincia;
    bool Confermato = false;

    QLabel *lblNomeComune = nullptr;
    QLabel *lblProvincia = nullptr;
    QLabel *lblRegione = nullptr;
    QLineEdit *txtNomeComune = nullptr;
    QComboBox *cmbRegione = nullptr;
    QComboBox *cmbProvincia = nullptr;
    QPushButton *btAnnulla = nullptr;
    QPushButton *btConferma = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void caricaRegioni();
    void caricaProvince();
    // Chooses the province with that abbreviation (and its region); false
    // when there is none.
    bool scegliProvincia(const QString &sigla);
    // A municipality of that name already stands where the new one would.
    bool esiste(const QString &nome, int idProvincia, QString &errore);

    TfrmDatiStile &m_dati;
};

// Resolves the municipality typed in edit, looked up in the standard tables
// at every call (so one added on another workstation is found) without
// regard to blanks at the ends, case or accents:
// - known: idComune := its id, the edit shows the stored name ("Castro (LE)"
//   for one of several current municipalities of that name) and provincia
//   (when given) its province abbreviation ('' for one without province);
// - a bare name shared by several current municipalities: the user is told
//   to add the province, the edit keeps the focus and the call gives false;
// - empty: idComune := 0, provincia emptied;
// - unknown: the user is asked whether to add it; the new-municipality
//   dialog stores it, appends it to ElencoComuni and the edit and provincia
//   show it as for a known one.
// False when the user declines or cancels, or when the archive cannot be
// read (the error is shown): idComune and the edit are left as they were.
bool CheckComune(TfrmDatiStile &dati, QLineEdit *edit, QLineEdit *provincia, int &idComune);
