#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// ---- The classification as the browser reads it ----------------------------

// One row of PatologieCIM (see core/archivi/ClassificazioneCIM.h for how Liv1, Liv2
// and Liv3 encode the hierarchy).
struct RigaCIM {
    int ID = 0;
    QString Cod_CIM;
    QString Descrizione;
    int Liv1 = 0;
    int Liv2 = 0;
    int Liv3 = 0;
    QString Note;
    bool HaFigli = false;
};

// Chapters and blocks only group the codes: a diagnosis is a code of level
// 3 or deeper, the only kind a problem or a visit may carry.
bool SelezionabileCIM(int liv1, int liv2);
inline bool SelezionabileCIM(const RigaCIM &riga) { return SelezionabileCIM(riga.Liv1, riga.Liv2); }

// Text of a tree node: the description, followed by " (code)" for the codes
// that can be chosen (a chapter's "code" is a range the user never needs).
QString TestoNodoCIM(const RigaCIM &riga);

// Notes shown in one grid line: tabs and line breaks become blanks.
QString NotaSuUnaRiga(const QString &nota);

// Values of Liv1, Liv2, Liv3 that the children of a node carry.
struct LivelliFigliCIM {
    int Liv1 = 0;
    int Liv2 = 0;
    int Liv3 = 0;
};
LivelliFigliCIM LivelliFigli(const RigaCIM &padre);

// Read-only access to PatologieCIM. Every method returns false (with the
// reason in ultimoErrore()) when the query fails; Leggi also when the row is
// not there.
class ArchivioCIM
{
public:
    explicit ArchivioCIM(QSqlDatabase db);

    bool Leggi(int id, RigaCIM *riga);
    bool Radici(QList<RigaCIM> *righe);
    // In table order, as the classification lists them.
    bool Figli(const RigaCIM &padre, QList<RigaCIM> *righe);
    // Every selectable code, in Italian order of description.
    bool Selezionabili(QList<RigaCIM> *righe);
    // IDs from the chapter down to the code itself, the order in which the
    // tree has to be opened to show it. Empty when the code is missing, not
    // selectable, or one of its ancestors is missing.
    QList<int> Percorso(int id);

    QString ultimoErrore() const { return m_errore; }

private:
    bool elenca(const QString &sql, const QList<QVariant> &valori, QList<RigaCIM> *righe);
    QSqlDatabase m_db;
    QString m_errore;
};

// ---- The list of the "Lista" page ------------------------------------------

enum class TipoRicercaCIM { Contiene = 0, IniziaPer = 1 };

// All selectable codes loaded once; a search only changes which of them are
// visible, so typing never waits on the database even with a practice's
// full list of codes. Matching ignores case and accents, and the search text
// is taken literally (no wildcards).
class TModelloListaCIM : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Colonna { ColHaFigli = 0, ColCodice, ColProblema, ColNote, NumColonne };

    explicit TModelloListaCIM(QObject *parent = nullptr);

    void Carica(const QList<RigaCIM> &righe);
    // An empty (or blank) text shows every row. The text is otherwise used
    // as typed: "inizia per" compares from the first letter.
    void Filtra(TipoRicercaCIM tipo, const QString &testo, bool ancheNote);
    const RigaCIM &Riga(int riga) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

private:
    struct Voce {
        RigaCIM riga;
        QString notaRiga;
        QString chiaveDescrizione;
        QString chiaveNote;
    };
    QList<Voce> m_voci;
    QList<int> m_visibili;
    QIcon m_conFigli;
    QIcon m_foglia;
};

// ---- The tree's nodes --------------------------------------------------------

// Data of a tree node.
struct TInfoNodo {
    int ID = 0;
    bool Selezionabile = false;
    QString Note;
};
