#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ModelloAziende;

// The archive of the practice's client companies: find one by the start of
// its name, add, change, delete or print them, and open what hangs off the
// company under the cursor (departments, surveillance protocol, employees).
class TfrmAziende : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContestoAiuto = 13;

    explicit TfrmAziende(QWidget *parent = nullptr);
    ~TfrmAziende() override;

    // Reruns the list's search from the search text; the cursor goes to the
    // first company found.
    void ImpostaFiltro();
    ModelloAziende *modello() const { return m_modello; }
    // Id of the company under the cursor, 0 when the list is empty.
    int IDAziendaSelezionata() const;
    // Puts the cursor on that company when the list holds it.
    bool SelezionaAzienda(int idAzienda);
    // The last error of the archive, '' when the list was read.
    QString ultimoErrore() const { return m_errore; }

    QLabel *lblCerca = nullptr;
    QLineEdit *txtCerca = nullptr;
    QTableView *GridAziende = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *sbModifica = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *SBPrint = nullptr;
    QPushButton *sbReparti = nullptr;
    QPushButton *sbProtocollo = nullptr;
    QPushButton *sbDipendenti = nullptr;

public slots:
    void SBNewClick();
    void sbModificaClick();
    void SBDelClick();
    void SBPrintClick();
    void sbRepartiClick();
    void sbProtocolloClick();
    void sbDipendentiClick();
    // Another workstation (or another window of this program) wrote: the
    // list reads the archive again, the search, the cursor's company and
    // the scroll staying.
    void RicaricaDaAltrove();

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void creaControlli();
    void ImpostaControlli();
    void apriEditor(bool inModifica);
    void selezionaRiga(int riga);

    ModelloAziende *m_modello = nullptr;
    QString m_errore;
};
