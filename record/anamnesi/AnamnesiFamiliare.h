#pragma once
#include "record/anamnesi/RigheAnamnesi.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The family anamnesis of one patient: the parents' row and one row per
// disease of ListaPatologieAnamnesiFamiliare, a tick per relative who had
// it. Opening writes what is missing: the parents' row (both living) and a
// row for every listed disease the patient has none for yet, diseases
// added to the list since included. The edits made afterwards wait in the
// two lists until they are saved together.

// A relative of the grid: the column of AnamnesiFamiliarePatologie and the
// caption.
struct Parente {
    const char *colonna;
    const char *titolo;
};
// The fifteen relatives, in the grid's order.
const QList<Parente> &Parenti();

class TAnamnesiFamiliare
{
public:
    TAnamnesiFamiliare();

    // The columns of the parents' row the window edits.
    static const QStringList &ColonneGenitori();

    bool Apri(const QSqlDatabase &db, int idPaziente, QString *errore = nullptr);

    TRigaUnicaAnamnesi Genitori;
    TRigheAnamnesi Patologie;

    int idPatologia(int riga) const;
    // parente: position in Parenti().
    bool spuntato(int riga, int parente) const;
    void spunta(int riga, int parente, bool spuntato);
};

// The diseases grid: the disease's description, then a tick column per
// relative.
class TModelloPatologieFamiliari : public QAbstractTableModel
{
    Q_OBJECT
public:
    TModelloPatologieFamiliari(TAnamnesiFamiliare &dati, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &indice, const QVariant &valore, int ruolo = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    // After the rows were read again.
    void Ricarica();
    // After an edit of the diseases' list: the names change, the rows and
    // the selection stay. Done by itself while the model lives.
    void AggiornaNomi();

private:
    void leggiNomi();
    TAnamnesiFamiliare &m_dati;
    QHash<int, QString> m_nomi;
};
