/*
 * Keeps a patient's family history as one row about the parents and a grid of diseases by
 * relatives, and shows the grid through a table model. The list of relatives drives everything: it
 * gives the columns read from the table, the headings and the meaning of a column index. Apri
 * first makes sure that the rows exist, then reads them; the model keeps no copy of the ticks and
 * asks the data object for them, holding only the disease names, which it reads again when their
 * list changes.
 */
#include "record/anamnesi/AnamnesiFamiliare.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/routine/Common.h"
#include "core/tabelle/PersTabelle.h"
#include "record/anamnesi/FinestraAnamnesi.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kTabella = QStringLiteral("AnamnesiFamiliare");
const QString kTabellaPatologie = QStringLiteral("AnamnesiFamiliarePatologie");

} // namespace

// The position in this list is the relative's index used by spuntato and spunta, and the model's
// column is that index plus one: Padre is at 1 and appears in column 2. Storage goes by column
// name, so reordering changes the screen and not the saved data, while a new entry needs a column
// of that name in the table.
const QList<Parente> &Parenti()
{
    static const QList<Parente> parenti{
        {"Madre", "Madre"},         {"Padre", "Padre"},          {"Nonno_paterno", "Nonno p."},
        {"Nonna_paterna", "Nonna p."}, {"Nonno_materno", "Nonno m."}, {"Nonna_materna", "Nonna m."},
        {"Zii_paterni", "Zii p."},  {"Zie_paterni", "Zie p."},   {"Zii_materni", "Zii m."},
        {"Zie_materni", "Zie m."},  {"Fratelli", "Fratelli"},    {"Sorelle", "Sorelle"},
        {"Coniuge", "Coniuge"},     {"Figli", "Figli"},          {"Figlie", "Figlie"},
    };
    return parenti;
}

namespace {

// IDPatologia followed by one column for each relative, 16 names with the present 15 relatives.
QStringList colonnePatologia()
{
    QStringList colonne{QStringLiteral("IDPatologia")};
    for (const Parente &p : Parenti())
        colonne << QLatin1String(p.colonna);
    return colonne;
}

} // namespace

TAnamnesiFamiliare::TAnamnesiFamiliare()
    : Genitori(kTabella, ColonneGenitori())
    , Patologie(kTabellaPatologie, colonnePatologia())
{
    Genitori.ImpostaDescrizione([](const ValoriRiga &) { return QStringLiteral("i dati dei genitori"); });
    // The fallback shows the disease's ID from the list, for instance when the disease has since
    // been removed from it.
    Patologie.ImpostaDescrizione([](const ValoriRiga &riga) {
        QString nome;
        if (CercaValoreTabella(QStringLiteral("ListaPatologieAnamnesiFamiliare"), LookupsAnamnesi(), QStringLiteral("ID"),
                               nome, riga.value(QStringLiteral("IDPatologia")), QStringLiteral("Descrizione")))
            return QStringLiteral("la patologia familiare «%1»").arg(nome);
        return QStringLiteral("la patologia familiare n. %1").arg(riga.value(QStringLiteral("IDPatologia")).toInt());
    });
}

const QStringList &TAnamnesiFamiliare::ColonneGenitori()
{
    static const QStringList colonne{
        QStringLiteral("ViventeP"), QStringLiteral("ViventeM"), QStringLiteral("PesoP"), QStringLiteral("PesoM"),
        QStringLiteral("AltezzaP"), QStringLiteral("AltezzaM"), QStringLiteral("Id_Grado_istruzioneP"),
        QStringLiteral("Id_Grado_istruzioneM"), QStringLiteral("ProfessioneP"), QStringLiteral("ProfessioneM"),
        QStringLiteral("Id_Gruppo_SanguignoP"), QStringLiteral("Id_Gruppo_SanguignoM"), QStringLiteral("Id_Fattore_RHP"),
        QStringLiteral("Id_Fattore_RHM"), QStringLiteral("Note")};
    return colonne;
}

bool TAnamnesiFamiliare::Apri(const QSqlDatabase &db, int idPaziente, QString *errore)
{
    // Both parents start as living, but only in a row created now; an existing row keeps its
    // values.
    if (!Genitori.ApriCreando(db, idPaziente, {{QStringLiteral("ViventeP"), true}, {QStringLiteral("ViventeM"), true}},
                              errore))
        return false;
    // A row for every listed disease, those added to the list since the
    // last opening included. The unique key (patient, disease) keeps a
    // workstation doing the same at the same moment from doubling them.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ID FROM ListaPatologieAnamnesiFamiliare ORDER BY ID"))) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    // The IDs are gathered before the transaction begins, so that the inserts do not run while the
    // select is still being read.
    QList<QVariant> malattie;
    while (q.next())
        malattie << q.value(0);
    {
        // The block ends the transaction object's life before the rows are read below.
        Transazione t(db);
        if (!t.inizia(errore))
            return false;
        for (const QVariant &malattia : std::as_const(malattie)) {
            QString motivo;
            // With diseases 1, 2 and 3 listed and rows present for 1 and 2, only 3 is added. No
            // relative's column is given a value here. One failed insert abandons the whole group,
            // and its reason reaches the caller through fallisci.
            if (!InserisciSeManca(db, kTabellaPatologie,
                                  {{QStringLiteral("IDPaziente"), idPaziente}, {QStringLiteral("IDPatologia"), malattia}},
                                  nullptr, &motivo))
                return t.fallisci(motivo, errore);
        }
        if (!t.conferma(errore))
            return false;
    }
    // Read after the commit, so that the rows just added are among those shown.
    return Patologie.Apri(db, idPaziente, errore);
}

int TAnamnesiFamiliare::idPatologia(int riga) const
{
    return Patologie.valore(riga, QStringLiteral("IDPatologia")).toInt();
}

// A null counts as not ticked and any non-zero number as ticked, -1 included. The index is not
// checked: it must be a valid position in Parenti().
bool TAnamnesiFamiliare::spuntato(int riga, int parente) const
{
    return Patologie.valore(riga, QLatin1String(Parenti()[parente].colonna)).toInt() != 0;
}

void TAnamnesiFamiliare::spunta(int riga, int parente, bool spuntato)
{
    Patologie.ImpostaValore(riga, QLatin1String(Parenti()[parente].colonna), spuntato);
}

// ---- TModelloPatologieFamiliari ----------------------------------------------

TModelloPatologieFamiliari::TModelloPatologieFamiliari(TAnamnesiFamiliare &dati, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dati(dati)
{
    // No view is attached yet, so the names are read without a model reset. The model holds the
    // data by reference, and the data object must outlive it.
    leggiNomi();
    AllaModificaTabella(this, QStringLiteral("ListaPatologieAnamnesiFamiliare"), [this] { AggiornaNomi(); });
}

int TModelloPatologieFamiliari::rowCount(const QModelIndex &parent) const
{
    // A table has no children: a valid parent must give zero, or views would take the cells for
    // branches.
    return parent.isValid() ? 0 : m_dati.Patologie.righe();
}

int TModelloPatologieFamiliari::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(Parenti().size());
}

QVariant TModelloPatologieFamiliari::data(const QModelIndex &indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= rowCount())
        return {};
    // A disease with no name in the list gives an empty cell; its ticks still show.
    if (indice.column() == 0)
        return ruolo == Qt::DisplayRole ? QVariant(m_nomi.value(m_dati.idPatologia(indice.row()))) : QVariant();
    if (ruolo == Qt::CheckStateRole)
        return m_dati.spuntato(indice.row(), indice.column() - 1) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TModelloPatologieFamiliari::setData(const QModelIndex &indice, const QVariant &valore, int ruolo)
{
    if (!indice.isValid() || indice.column() == 0 || ruolo != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked, which is 2, sets the tick. A plain true converts to 1 and would clear it,
    // so callers must pass the check state.
    m_dati.spunta(indice.row(), indice.column() - 1, valore.toInt() == Qt::Checked);
    emit dataChanged(indice, indice, {Qt::CheckStateRole});
    return true;
}

// The missing ItemIsUserCheckable flag is what makes the standard delegate ignore clicks on the
// box, while CheckStateRole still has it drawn.
Qt::ItemFlags TModelloPatologieFamiliari::flags(const QModelIndex &indice) const
{
    // The ticks change on a click of the window's own; the view's delegate
    // must not turn them a second time.
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TModelloPatologieFamiliari::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal)
        return {};
    if (ruolo == Qt::TextAlignmentRole && sezione == 0)
        return int(Qt::AlignCenter);
    if (ruolo != Qt::DisplayRole)
        return {};
    if (sezione == 0)
        return QStringLiteral("Patologia");
    // Section 15 is the last relative, at position 14; anything beyond has no heading.
    if (sezione <= Parenti().size())
        return QLatin1String(Parenti()[sezione - 1].titolo);
    return {};
}

void TModelloPatologieFamiliari::leggiNomi()
{
    // Cleared first, so that names removed from the list do not linger; without frmDatiStile the
    // names stay empty.
    m_nomi.clear();
    if (frmDatiStile)
        for (const VoceLookup &voce : LeggiVociLookup(frmDatiStile->cnLookups(), QStringLiteral("ListaPatologieAnamnesiFamiliare")))
            m_nomi.insert(voce.id, voce.descrizione);
}

void TModelloPatologieFamiliari::Ricarica()
{
    // A full reset, because the number of rows in the data may have changed too; views lose their
    // selection and current cell.
    beginResetModel();
    leggiNomi();
    endResetModel();
}

// Repaints just the name column and so keeps the selection. A disease newly added to the list gets
// no row from this: rows are created by Apri.
void TModelloPatologieFamiliari::AggiornaNomi()
{
    leggiNomi();
    // With no rows the last index would be built from row -1 and be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}
