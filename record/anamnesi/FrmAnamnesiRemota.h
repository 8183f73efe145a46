#pragma once
#include "record/anamnesi/AnamnesiRemota.h"
#include "record/anamnesi/FinestraAnamnesi.h"
#include "record/anamnesi/RigheAnamnesi.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The rows of the remote history the state filter lets through, as the
// grid shows them: the disease, the age at onset, the hospital stay and the
// state. What is active is red, what is chronic blue.
class TModelloAnamnesiRemota : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { ColProblema = 0, ColEtaInsorgenza, ColRicovero, ColStato, NumeroColonne };

    TModelloAnamnesiRemota(TRigheAnamnesi &righe, const QSqlDatabase &db, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    void ImpostaFiltro(const FiltroStatoRemota &filtro);
    const FiltroStatoRemota &Filtro() const { return m_filtro; }
    // The row of the list (TRigheAnamnesi) behind a grid row, and back (-1
    // when the filter hides it).
    int RigaElenco(int rigaGriglia) const;
    int RigaGriglia(int rigaElenco) const;
    // Call after the rows changed.
    void Ricarica();
    // Reads the states again.
    void RicaricaStati();

private:
    void filtra();
    QString testoProblema(int idCodiceCim) const;
    QString testoStato(int idStato) const;

    TRigheAnamnesi &m_righe;
    QSqlDatabase m_db;
    FiltroStatoRemota m_filtro;
    QList<int> m_visibili;
    QHash<int, QString> m_stati;
    mutable QHash<int, QString> m_testiCodici;
};

// "Anamnesi patologica remota": the current patient's past diseases and the
// note of the whole section, saved together.
class TfrmAnamnesiRemota : public TFinestraAnamnesi
{
    Q_OBJECT
public:
    explicit TfrmAnamnesiRemota(QWidget *parent = nullptr);

    TRigheAnamnesi Righe;
    // The section's note: the patient's row is added only when a note is
    // typed.
    TRigaUnicaAnamnesi Nota;
    bool NotaModificata = false;

    QTableView *grAnamnesi = nullptr;
    TModelloAnamnesiRemota *Modello = nullptr;
    QCheckBox *chkAttivo = nullptr;
    QCheckBox *chkRisolto = nullptr;
    QCheckBox *chkCronico = nullptr;
    QPlainTextEdit *mmNote = nullptr;
    QPushButton *SBNew = nullptr;
    QPushButton *SBEdit = nullptr;
    QPushButton *SBDel = nullptr;
    QPushButton *btConferma = nullptr;
    QPushButton *btAnnulla = nullptr;

    // The list row selected, -1 with none.
    int RigaSelezionata() const;

public slots:
    // "Nuovo" (apri false) and "Apri" (apri true).
    void SBEditClick(bool apri);
    void SBDelClick();
    void FiltroStatoClick();

protected:
    void DopoAggiornamento() override;

private:
    void seleziona(int rigaElenco);
    void mostraNota();

    // The note shown by the window itself, not typed.
    bool m_caricamentoNota = false;
};
