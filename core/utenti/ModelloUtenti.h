#pragma once
#include "core/utenti/Utenti.h"
#include <QAbstractTableModel>
#include <QList>

// The users as the users window shows them, additions and deletions
// included, until they are written to the archive or discarded.
class TModelloUtenti : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { colUserName, colTipo, NumeroColonne };

    explicit TModelloUtenti(QObject *parent = nullptr);

    // Reads the users from the archive; pending changes are dropped.
    bool Carica(const QSqlDatabase &db, QString *errore = nullptr);

    int rowCount(const QModelIndex &genitore = QModelIndex()) const override;
    int columnCount(const QModelIndex &genitore = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    const Utente &utente(int riga) const { return m_righe.at(riga); }
    // Appends a user not written yet; returns its row.
    int Aggiungi(const Utente &utente);
    void Elimina(int riga);
    // A user named like that, blanks at the ends and case aside, among the
    // rows shown (added ones included, deleted ones not).
    bool EsisteNome(const QString &nome) const;

    // Writes every pending change in one transaction. On failure nothing is
    // written and the pending changes stay as they were; *modificataAltrove
    // tells a user changed or deleted by another workstation since he was
    // read from a failure of the archive.
    bool Applica(const QSqlDatabase &db, QString *errore = nullptr, bool *modificataAltrove = nullptr);
    // Back to the rows as last read or written.
    void Scarta();

private:
    QList<Utente> m_righe;
    QList<Utente> m_salvate;
    QList<Utente> m_eliminati;
};
