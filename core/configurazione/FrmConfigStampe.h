#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The printer of the certificates and of the documents printed directly,
// and the certificate header the user edits in the document editor and
// prints as a test. Of the configuration's printers only that one is
// edited here; it is taken over as soon as the combo changes, so "Test"
// prints on the printer just chosen.
class TfrmConfigStampe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfigStampe(QWidget *parent = nullptr);

    static constexpr int ContestoAiuto = 18;

    // The header edited and printed here, in the user's documents folder.
    // The certificates insert the header of the same name from the
    // archive's documents folder instead: the two are different files.
    static QString PercorsoIntestazione();

    QTabWidget *PageControl = nullptr;
    QWidget *tsRicettarioCertificati = nullptr;
    QGroupBox *grpCertificati = nullptr;
    QLabel *lblStampanteCertificati = nullptr;
    QComboBox *cmbStampanteCertificati = nullptr;
    QPushButton *btModificaIntestazione = nullptr;
    QPushButton *btTest = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

public slots:
    void btConfermaClick();
    void btAnnullaClick();
    void btModificaIntestazioneClick();
    void btTestClick();
    // Esc: as "Annulla".
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // The window's close box confirms, as "Conferma" does.
    void closeEvent(QCloseEvent *event) override;

private:
    void AcquisisceTutto();
    // Takes the combo over and saves the settings; false (the user told
    // why) when the ini file cannot be written.
    bool conferma();

    // False while the combo is being filled: only the user's choices count.
    bool m_pronto = false;
    // What "Annulla" puts back. Only this printer is edited here, so only
    // it is restored: reloading the whole configuration would also undo
    // this session's archive folder (a fallback or a change waiting for
    // the next start).
    QString m_stampanteIniziale;
};

// Opens the dialog modally and frees it once closed.
void ApriConfigStampe(QWidget *genitore);
