#pragma once
#include <QList>
#include <QSqlRecord>
#include <QWidget>

class QPushButton;
class QTableWidget;

// "Visite": the current patient's visits, newest first. Opens the visit
// window on a new or an existing visit, deletes visits and, whenever it
// closes, brings the clinical diary and the registry's date of last visit in
// line with the visits. An MDI child kept once in the main window.
class TfrmVisite : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmVisite(QWidget *parent = nullptr);

    enum Colonna { colData, colPeriodicita, colIdoneita, colPressioneMin, colPressioneMax, colFrequenza };

    QTableWidget *grVisite = nullptr;
    QPushButton *SBNuovo = nullptr;
    QPushButton *SBApri = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *SBPeso = nullptr;
    QPushButton *SBPressione = nullptr;
    QPushButton *SBFrequenza = nullptr;

    const QList<QSqlRecord> &Visite() const { return m_visite; }
    // The visit of the current row, 0 when none.
    qint64 IDVisitaCorrente() const;
    bool SelezionaVisita(qint64 idVisita);
    // The diary's way in: that visit made current and opened.
    void ApriVisita(qint64 idVisita);

    void ImpostaControlli();
    void AggiornaDati();

public slots:
    void SBNuovoClick();
    void SBApriClick();
    void SBDelClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void apriEditor(qint64 idVisita);
    void riempiGriglia(qint64 daSelezionare);

    QList<QSqlRecord> m_visite;
    bool m_centrata = false;
};
