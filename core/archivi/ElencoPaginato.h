#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

// What a long list reads: its rows in a fixed order, a page at a time.
// `selezione` is "SELECT <columns shown>, <columns of the order> FROM ..."
// without WHERE or ORDER BY: the expressions of `ordine`, unique together
// (the last one is the row's id), are also the last columns it selects, in
// the same order, so that the next page can start after the last row read.
struct InterrogazioneElenco {
    QString selezione;
    QStringList condizioni;  // joined with AND
    QList<std::pair<QString, QVariant>> valori;  // the named placeholders of selezione and condizioni
    QStringList ordine;
};

// What the user is told when a page of a list cannot be read: the list
// (as "dei pazienti"), what to do, and the archive's reason below.
QString TestoPaginaNonLetta(const QString &elenco, const QString &errore);

// A read-only list model over an InterrogazioneElenco. Every page is read by
// a statement of its own that is finished before control goes back to the
// window: an unfinished statement would hold the archive's shared lock, and
// in rollback-journal mode no other workstation could then commit until the
// list was closed. The next page starts after the last row read (not at a
// row count), so rows another workstation adds or deletes meanwhile neither
// repeat nor vanish at a page's edge.
class ModelloPaginato : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kRighePerPagina = 256;

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the first page. False, with the driver's text, when the archive
    // cannot be read: the list is then empty.
    bool Leggi(const QSqlDatabase &db, const InterrogazioneElenco &interrogazione, QString *errore = nullptr);
    // Empties the list; the headers set stay.
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;
    bool setHeaderData(int sezione, Qt::Orientation orientamento, const QVariant &valore,
                       int ruolo = Qt::EditRole) override;
    // A page that cannot be read (another workstation holding the archive
    // longer than the connection waits) leaves the list where it is, still
    // with more to read: the view's next fetch, at the next scroll, tries
    // again. The failure is announced by paginaNonLetta.
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    // Reads every page still to come, for a printout that must hold the
    // whole list. False, with the driver's text, when a page cannot be read
    // (the list then keeps what it has, and can be read further later).
    bool LeggiTutto(QString *errore);
    // Reads pages until the list holds the row (0-based) or has no more.
    // False, with the driver's text, when a page cannot be read. Neither
    // this nor LeggiTutto announces the failure: the caller reports it.
    bool LeggiFinoARiga(int riga, QString *errore = nullptr);

    // The shown columns of a row read, by name as the statement gives them.
    QSqlRecord record(int riga) const;
    // The text of the last failure to read a page ('' when none, or once a
    // page has been read since).
    QString ultimoErrore() const { return m_errore; }

signals:
    // A page asked for by the view could not be read; the list stays as it
    // was and the next fetch tries again.
    void paginaNonLetta(const QString &errore);

private:
    // The first page is read inside the model's reset, the others are
    // announced as rows inserted.
    bool leggiPagina(QString *errore, bool primaPagina);

    QSqlDatabase m_db;
    InterrogazioneElenco m_interrogazione;
    QSqlRecord m_campi;  // the shown columns' names
    QList<QList<QVariant>> m_righe;  // shown columns, then those of the order
    bool m_fine = true;
    // A page is being read, or its failure announced (a message box that
    // lets the view ask again meanwhile): no second read begins.
    bool m_inLettura = false;
    QString m_errore;
    QHash<int, QVariant> m_intestazioni;
};
