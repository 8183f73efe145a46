#pragma once
#include "record/farmaci/Prontuario.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QSqlQuery>

// A drug list of the search window: the rows of one search, read 20 at a
// time as the grid scrolls, with the name in its display form and whether a
// prescription is needed. Columns: "Farmaco", "Ricetta" (check box),
// "Prezzo", the class ("Classe", or "Cl." as the other pages caption it) and,
// on the tree page, "ATC/GMP". The first column gives the stored name under
// Qt::UserRole.
class TModelloFarmaci : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colFarmaco, colRicetta, colPrezzo, colClasse, colATC };
    static constexpr int kBlocco = 20;

    explicit TModelloFarmaci(bool colonnaATC, const QString &titoloClasse, QObject *parent = nullptr);

    // Runs the search on the catalogue; false (with the driver's text in
    // ultimoErrore) when it fails, leaving the list empty.
    bool Cerca(QSqlDatabase db, const RicercaFarmaci &ricerca, const QHash<QString, QString> &tipiRicetta);
    void Chiudi();
    bool Aperto() const { return m_aperto; }
    QString ultimoErrore() const { return m_errore; }

    qint64 CodiceProdotto(int riga) const;
    QString Descrizione(int riga) const;  // the stored name
    bool Ricetta(int riga) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Riga {
        qint64 codice = 0;
        QString descrizione, formattato, classe, atc;
        QVariant prezzo;
        bool ricetta = false;
        QVariantList ordine;  // where the next block starts
    };
    // Each block is read by a statement finished at once: an open one would
    // keep the catalogue locked against another workstation's import.
    QSqlDatabase m_db;
    RicercaFarmaci m_ricerca;
    QList<Riga> m_righe;
    QHash<QString, QString> m_tipi;
    bool m_colonnaATC;
    QString m_titoloClasse;
    bool m_aperto = false;
    bool m_fine = true;
    QString m_errore;
};

// The local filter of a list: the rows whose text in the column begins with
// what was typed (as typed; case and accents do not count). A text that is
// blank once trimmed shows every row.
class TFiltroInizio : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TFiltroInizio(int colonna, int ruolo = Qt::DisplayRole, QObject *parent = nullptr);
    void ImpostaTesto(const QString &testo);

protected:
    bool filterAcceptsRow(int riga, const QModelIndex &padre) const override;

private:
    int m_colonna;
    int m_ruolo;
    QString m_chiave;
    bool m_attivo = false;
};
