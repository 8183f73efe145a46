#pragma once
#include "practice/planner/PromemoriaAppuntamenti.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Avviso appuntamenti": the appointments whose reminder is due, shown
// modally by the main window's reminder check. It rings once each time it
// is shown, and lets the user postpone a reminder, clear one or all of them,
// or open the appointment in its editor.
class TfrmAvvisaAppuntamenti : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAvvisaAppuntamenti(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Reads the due reminders again, as of now.
    void Ricarica();
    const QList<AvvisoDovuto> &Avvisi() const { return m_avvisi; }

    void cbAvvertiMOGPropertiesChange();
    void btnPosponiClick();
    void SBDelClick();
    void sbDelAllClick();
    void SBEditClick();

    QTableWidget *GridAvvisi = nullptr;
    QSpinBox *seAvvertiPrima = nullptr;
    QComboBox *cbAvvertiMOG = nullptr;
    QPushButton *btnPosponi = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *sbDelAll = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // The reminder on the current row; nullptr when the list is empty.
    const AvvisoDovuto *avvisoCorrente() const;
    void mostraErrore(const QString &errore);
    void segnalaScritturaFallita(const QString &errore, bool altrove);
    void dopoLaScrittura();

    QSqlDatabase m_db;
    QList<AvvisoDovuto> m_avvisi;
};

// The main window's reminder check: when some reminder is due (and no
// appointment editor is open, which may be saving one of them) the window
// above is shown modally over genitore.
void ControllaPromemoriaAppuntamenti(QWidget *genitore);
