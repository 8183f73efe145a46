#pragma once
#include "practice/fatture/Fatture.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// What the invoice windows read besides the invoice itself: the physicians
// who issue invoices, the years that hold invoices, one year's list, the
// description and price of a line as chosen, the addressee taken from the
// current patient, the practice's personal items.

struct MedicoFatture {
    int id = 0;
    QString nominativo;  // Cognome + " " + Nome
};

// Every user who is not a secretary, by surname and name.
bool LeggiMediciFatture(const QSqlDatabase &db, QList<MedicoFatture> *medici, QString *errore);

// The years from the first invoice's to the last one's, ascending; the
// current year alone when there is no invoice. Empty on a database error.
QList<int> AnniFatture(const QSqlDatabase &db, QString *errore);

// One year's invoices of one physician (0 under centralised invoicing), by
// date and number.
class ModelloFatture : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colNumero = 0, colData, colNominativo, colImporto, colonne };

    explicit ModelloFatture(QObject *parent = nullptr);

    bool Carica(const QSqlDatabase &db, int idMedico, int anno, QString *errore);
    void Svuota();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    qint64 IDFattura(int riga) const;
    int RigaFattura(qint64 idFattura) const;

private:
    struct Riga {
        qint64 id = 0;
        int numero = 0;
        QDate data;
        QString nominativo;
        qint64 importo = 0;
    };
    QVector<Riga> m_righe;
};

// Fills in the description and unit price the line shows: from the service
// of the catalogue, the personal item or the line itself; a code that is
// not found gives '' and 0. False on a database error.
bool DatiVoce(const QSqlDatabase &db, VoceFattura *voce, QString *errore);

// Puts the current patient's addressee into the invoice: his company's
// (billing address when filled in, else the head office) in the
// occupational edition, the patient himself in the general-practice one.
// No patient, or no company, leaves the addressee empty.
bool IntestatarioDaPaziente(const QSqlDatabase &db, int idPaziente, bool occupazionale, DatiFattura *fattura,
                            QString *errore);

// Adds an item to the practice's personal items; its id, or 0 on error.
qint64 AggiungiVocePersonale(const QSqlDatabase &db, const QString &descrizione, qint64 tariffa, QString *errore);
