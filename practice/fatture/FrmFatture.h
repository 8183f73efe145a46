#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class ModelloFatture;

// The invoices issued by the practice, one year and one physician at a
// time (under centralised invoicing the practice's own, physician 0): the
// only place to create, open and delete an invoice.
class TfrmFatture : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 25;

    explicit TfrmFatture(QWidget *parent = nullptr);
    ~TfrmFatture() override;

    // Reads the physicians and the years and shows the newest year.
    void ApreTabelle();
    // Opens the invoice editor on the invoice (0: a new one) and returns the
    // key of the invoice it saved, 0 when nothing was saved.
    qint64 ModificaFattura(qint64 idFattura, const QString &titolo);
    // Shows the invoices of the chosen year and physician.
    void ApplicaFiltro();

    ModelloFatture *modello() const { return m_modello; }
    // The physician whose invoices are listed (0 under centralised
    // invoicing, -1 when none is chosen).
    int IDMedicoSelezionato() const;
    int AnnoSelezionato() const;
    qint64 IDFatturaSelezionata() const;
    bool SelezionaFattura(qint64 idFattura);

    QGroupBox *gbFatture = nullptr;
    QLabel *lbMedico = nullptr;
    QComboBox *lcbMedico = nullptr;
    QComboBox *cbFiltroAnno = nullptr;
    QTableView *tvFatture = nullptr;
    QPushButton *SBNuovo = nullptr;
    QPushButton *SBModifica = nullptr;
    QPushButton *SBElimina = nullptr;

public slots:
    void SBNuovoClick();
    void SBModificaClick();
    void SBEliminaClick();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void creaControlli();
    void mostraAnni(const QList<int> &anni, int selezionato);
    void dopoModifica(qint64 salvata);

    ModelloFatture *m_modello = nullptr;
    bool m_caricamento = false;
};

// Registers the window with the main window's "Fatture" command.
void RegistraFinestraFatture();
