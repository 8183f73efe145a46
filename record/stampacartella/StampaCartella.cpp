/*
 * Draws a patient's clinical record, a cover page and then the chosen sections, from the open
 * archives onto a report writer. DisegnaCartellaClinica checks the archive, builds one
 * DisegnoCartella and runs disegna, which loads the patient, the registry row and the outcomes
 * module before it calls the section methods in print order. Those methods read whole rows through
 * leggi and hand text to the layout object, which decides columns and page breaks. A failed read
 * is thrown as ErroreLettura from wherever it happens and becomes a false result with a message at
 * the entry point.
 */
#include "record/stampacartella/StampaCartella.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/esiti/RefertoTestuale.h"
#include "core/finestre/FrmPrincipale.h"
#include "core/pazienti/InfoPaziente.h"
#include "core/routine/Common.h"
#include "core/stampa/ReportWriter.h"
#include "platform/Orologio.h"
#include "record/esiti/DatiEsiti.h"
#include "record/farmaci/DescrizioneFarmaco.h"
#include "record/stampacartella/ImpaginazioneCartella.h"
#include "record/vaccinazioni/Vaccinazioni.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Carries the database's message out of nested drawing code. It is private to this file, so
// DisegnaCartellaClinica has to catch it; it must not reach the window code.
struct ErroreLettura {
    QString testo;
};

// Colour of results that FormattaValoreEsito reports as out of range.
const QColor kRosso(255, 0, 0);

// One object serves one drawing: its caches and the patient's data are filled during disegna and
// are not refreshed afterwards. It keeps references to the writer and to the chosen sections, so
// both must outlive it.
class DisegnoCartella
{
public:
    // Dereferences frmDatiStile for its connections, so the caller must have checked that pointer
    // first. The writer is shared with m_imp: direct calls on m_w move the position that the
    // layout goes on from.
    DisegnoCartella(TReportWriter &w, const SezioniCartella &s)
        : m_w(w), m_imp(w), m_s(s), m_db(frmDatiStile->cnCartellaClinica()), m_lk(frmDatiStile->cnLookups()),
          m_st(frmDatiStile->cnStandards()), m_esiti(frmDatiStile->cnCartellaClinica())
    {
    }

    void disegna();

private:
    // ---- Reading ------------------------------------------------------------
    QList<QSqlRecord> leggi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori = {}) const;
    // The patient's rows of a table (name as written in SQL).
    QList<QSqlRecord> righePaziente(const QString &tabella, const QString &ordine = QString()) const;
    // Text of a column ready to print. A NULL, or a name the record does not have, gives an empty
    // string, which StampaCampo leaves out; a misspelt column therefore shows up as a missing
    // field, not as an error.
    static QString t(const QSqlRecord &r, const char *campo)
    {
        return TImpaginazioneCartella::TestoValore(r.value(QLatin1String(campo)));
    }
    static QVariant v(const QSqlRecord &r, const char *campo) { return r.value(QLatin1String(campo)); }
    // NULL and text that is not a number both come out as 0. Use v() where a missing value has to
    // be told apart from a stored zero.
    static qint64 n(const QSqlRecord &r, const char *campo) { return r.value(QLatin1String(campo)).toLongLong(); }
    // True for 1 as well as -1, since it tests for anything other than zero.
    static bool vero(const QSqlRecord &r, const char *campo) { return n(r, campo) != 0; }
    QString comune(const QVariant &id, bool conCap = false, const QString &cap = QString());
    void campo(const QString &etichetta, const QString &valore) { m_imp.StampaCampo(etichetta, valore); }
    // For lists in the lookups archive keyed by "ID". Lists kept in another archive, or with
    // another key column, go straight to StampaCampoLista or CercaInLista.
    void lista(const QString &etichetta, const QString &tabella, const QVariant &chiave)
    {
        m_imp.StampaCampoLista(tabella, m_lk, QStringLiteral("ID"), etichetta, chiave);
    }
    // Passes one level to both calls, which keeps the fields aligned under their own heading.
    // IntestazioneGruppo alone would leave the previous grid in force.
    void gruppo(const QString &titolo, int livello, int colonne)
    {
        m_imp.IntestazioneGruppo(titolo, livello);
        m_imp.ImpostaColonne(livello, colonne);
    }
    void elencoBit(const QString &titolo, const QString &tabella, const QVariant &valore, const QVariant &note,
                   bool conNote);

    // ---- Pages ----------------------------------------------------------------
    void copertina();
    void anagrafica();
    void esenzioni();
    void fisiologicaGenerale();
    void sportiva();
    void abitudiniDiVita();
    void ginecologica();
    void handicap();
    void lavorativa();
    void allergologica();
    void patologicaRemota();
    void familiare();
    void vaccinazioni();
    void problemi();
    void visite();
    void terapie();
    void esiti();
    void valoriEsito(const QSqlRecord &r, const QDate &dataEsito);

    TReportWriter &m_w;
    TImpaginazioneCartella m_imp;
    // A reference, not a copy: the caller's structure is read while the sections are being drawn.
    const SezioniCartella &m_s;
    QSqlDatabase m_db;
    QSqlDatabase m_lk;
    QSqlDatabase m_st;
    TDataModuleEsiti m_esiti;
    // Read once at the start of disegna, so that the sections all query the same patient.
    int m_paziente = 0;
    // Stays an empty record when the patient has no registry row; reading it then gives blanks and
    // zeros.
    QSqlRecord m_anagrafica;
    // True leaves out exemptions, allergies and therapies whatever the ticks say, hides profession
    // and schooling in the registry, and changes how the type of visit is worked out.
    bool m_occupazionale = true;
    // Lists already read by elencoBit, by table name. The name alone is enough as a key because
    // they all come from m_lk.
    QHash<QString, QList<VoceLookup>> m_liste;
};

// Runs a query with positional "?" values and returns its rows in memory. Callers can therefore
// run further queries while looping over the result, as vaccinazioni does for the doses, without a
// cursor left open. A failed prepare or exec throws, so an empty list is not used to signal those
// errors.
QList<QSqlRecord> DisegnoCartella::leggi(const QSqlDatabase &db, const QString &sql, const QVariantList &valori) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ErroreLettura{q.lastError().text()};
    for (const QVariant &valore : valori)
        q.addBindValue(valore);
    if (!q.exec())
        throw ErroreLettura{q.lastError().text()};
    QList<QSqlRecord> righe;
    while (q.next())
        righe.append(q.record());
    return righe;
}

// Table and order are pasted into the SQL as they are, so they must be fixed names from the code,
// and a name with a space must bring its own double quotes, as "Problemi Correnti" does. The
// patient is a bound value. Without an order the rows come as the database returns them.
QList<QSqlRecord> DisegnoCartella::righePaziente(const QString &tabella, const QString &ordine) const
{
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE IDPaziente = ?").arg(tabella);
    if (!ordine.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordine;
    return leggi(m_db, sql, {m_paziente});
}

// Gives "Milano (MI)", or "20100 Milano (MI)" when the postcode is asked for. A NULL, zero or
// negative id, or one InfoComune does not find, gives an empty string, so the field disappears
// from the page instead of showing empty brackets.
QString DisegnoCartella::comune(const QVariant &id, bool conCap, const QString &cap)
{
    QString nome, regione, sigla;
    if (id.isNull() || id.toInt() <= 0 || !frmDatiStile->InfoComune(id.toInt(), nome, regione, sigla))
        return QString();
    const QString testo = nome + QStringLiteral(" (") + sigla + QStringLiteral(")");
    return conCap ? cap + QLatin1Char(' ') + testo : testo;
}

// Prints a column that holds several choices as bits of one number. Each entry of the list is
// looked up in the mask by its id, and the descriptions found are joined in list order into a
// single "Tipo" field.
void DisegnoCartella::elencoBit(const QString &titolo, const QString &tabella, const QVariant &valore,
                                const QVariant &note, bool conNote)
{
    // NULL becomes 0, and anything not above zero returns before the heading, so neither an empty
    // group nor its notes are printed.
    const qint64 bit = valore.toLongLong();
    if (bit <= 0)
        return;
    gruppo(titolo, 2, 4);
    // The list is read on first use and then kept, so a second mask on the same table costs no
    // further query.
    auto voci = m_liste.constFind(tabella);
    if (voci == m_liste.constEnd())
        voci = m_liste.insert(tabella, LeggiVociLookup(m_lk, tabella));
    QStringList scelte;
    for (const VoceLookup &voce : *voci)
        if (LeggiBitCampo(bit, voce.id))
            scelte << voce.descrizione;
    campo(QStringLiteral("Tipo"), scelte.join(QStringLiteral(", ")));
    if (conNote)
        m_imp.StampaNote(TImpaginazioneCartella::TestoValore(note));
    m_imp.ChiudiGruppo(2);
}

// Sets up the shared state, then draws in a fixed order. The patient, the variant and the registry
// row must be in place before the first page, because the cover, the vaccinations and the visits
// rely on them.
void DisegnoCartella::disegna()
{
    m_paziente = IDPazienteCorrente();
    m_occupazionale = IsVarianteOccupazionale();
    const QList<QSqlRecord> paziente = righePaziente(QStringLiteral("Anagrafica"));
    // A patient without a registry row does not stop the drawing; the fields taken from that row
    // stay blank.
    if (!paziente.isEmpty())
        m_anagrafica = paziente.first();
    // Each worker's record is proposed under a file name of its own: the
    // next worker's, saved with the name proposed, must not replace it.
    const QString nominativo = (t(m_anagrafica, "Cognome") + QLatin1Char(' ') + t(m_anagrafica, "Nome")).simplified();
    m_w.ImpostaNomeFile(nominativo.isEmpty() ? QString() : QStringLiteral("Cartella Clinica ") + nominativo);
    QString errore;
    // Opened whether or not the outcomes are ticked, so a failure here stops the whole drawing
    // before the cover.
    if (!m_esiti.Apri(m_paziente, &errore))
        throw ErroreLettura{errore};

    // A named local, so it lasts to the end of the method and is also released when a section
    // throws.
    const CursoreAttesa attesa;
    m_imp.Prepara();
    m_w.Inizia();
    copertina();
    // Keeps the cover on a page of its own, even if no section follows.
    m_w.NuovaPagina();

    if (m_s.Anagrafica)
        anagrafica();
    if (m_s.Esenzioni && !m_occupazionale)
        esenzioni();
    // The ticks below count only under this one: with Anamnesi off, a ticked Sportiva prints
    // nothing.
    if (m_s.Anamnesi) {
        if (m_s.FisiologicaGenerale)
            fisiologicaGenerale();
        if (m_s.Sportiva)
            sportiva();
        if (m_s.AbitudiniDiVita)
            abitudiniDiVita();
        if (m_s.Ginecologica)
            ginecologica();
        if (m_s.Handicap)
            handicap();
        if (m_s.Lavorativa)
            lavorativa();
        if (m_s.Allergologica && !m_occupazionale)
            allergologica();
        if (m_s.PatologicaRemota)
            patologicaRemota();
        if (m_s.Familiare)
            familiare();
    }
    if (m_s.Vaccinazioni)
        vaccinazioni();
    if (m_s.Problemi)
        problemi();
    if (m_s.Visite)
        visite();
    if (m_s.Terapie && !m_occupazionale)
        terapie();
    if (m_s.Esiti)
        esiti();
    // Reached when no section has thrown; on a read error the catch in DisegnaCartellaClinica ends
    // the writer instead.
    m_w.Termina();
}

// ---- Cover page -------------------------------------------------------------

void DisegnoCartella::copertina()
{
    // The cover is placed by absolute positions in centimetres and bypasses the column grid, since
    // nothing on it flows.
    m_w.VaiA(2, 2.5);
    m_w.ImpostaBordoTesto(2);
    m_w.ImpostaDimensione(12);
    const QSqlRecord &medico = frmDatiStile->Medico();
    // With no doctor's record the whole letterhead is skipped, so no stray comma or lone "Tel." is
    // left at the top.
    if (!medico.isEmpty()) {
        m_w.ImpostaGrassetto(true);
        m_w.Stampa(t(medico, "Titolo") + QLatin1Char(' ') + t(medico, "Cognome") + QLatin1Char(' ') + t(medico, "Nome"));
        m_w.NuovaRiga();
        m_w.ImpostaGrassetto(false);
        m_w.Stampa(t(medico, "Indirizzo") + QStringLiteral(", ") + t(medico, "Numero") + QLatin1Char(' '));
        m_w.NuovaRiga();
        const QString citta = comune(v(medico, "IDCitta"), true, t(medico, "CAP"));
        // The row step belongs to the town line: without a town the telephone moves up instead of
        // leaving a gap.
        if (!citta.isEmpty()) {
            m_w.Stampa(citta);
            m_w.NuovaRiga();
        }
        m_w.Stampa(QStringLiteral("Tel. ") + t(medico, "Telefono"));
        m_w.NuovaRiga();
    }

    m_w.ImpostaPenna(QColor(0, 255, 0), 30);
    m_w.ImpostaRiempimento(QColor());
    // The frame follows the margins and Fondo(), so it moves with the values set in Prepara. The
    // four arguments are positions of the edges on the page, not a width and a height.
    m_w.Rettangolo(m_w.MargineSinistro(), m_w.MargineAlto(), m_imp.BordoDestro(), m_w.Fondo());
    m_w.ImpostaPenna(Qt::black, 20);

    m_w.ImpostaDimensione(20);
    m_w.ImpostaGrassetto(true);
    m_w.ImpostaY(11);
    // Centred on half the page width, not on the space between the margins; the two agree as long
    // as the left and right margins are equal.
    m_w.StampaCentrato(QStringLiteral("Cartella Clinica"), m_imp.CentroPagina());
    m_w.AvanzaRiga();
    m_w.AvanzaRiga();
    m_w.StampaCentrato(QStringLiteral("del Paziente"), m_imp.CentroPagina());
    m_w.AvanzaRiga();
    m_w.AvanzaRiga();
    m_w.StampaCentrato(t(m_anagrafica, "Nome") + QLatin1Char(' ') + t(m_anagrafica, "Cognome"), m_imp.CentroPagina());

    m_w.ImpostaDimensione(12);
    m_w.ImpostaGrassetto(false);
    // Half a centimetre up from the bottom and in from the right edge, so that the line stays
    // inside the frame.
    m_w.ImpostaY(m_w.Fondo() - 0.5);
    QString sito = Produttore().sito;
    // Drops a leading scheme in lower case together with its "://", leaving the bare site name to
    // print.
    sito.remove(QRegularExpression(QStringLiteral("^[a-z]+://")));
    m_w.StampaADestra(QStringLiteral("Clinora - ") + sito, m_imp.BordoDestro() - 0.5);
    // Pen and size go back to the values that the sections work with, as the cover has used
    // thicker lines and larger type.
    m_w.ImpostaPenna(Qt::black, 10);
    m_w.ImpostaDimensione(10);
}

// ---- Registry and exemptions -------------------------------------------------

void DisegnoCartella::anagrafica()
{
    // Printed without a test for data, unlike the sections that return early when they have no
    // rows.
    m_imp.IntestazioneSezione(QStringLiteral("Dati Anagrafici"));
    m_imp.ImpostaColonne(1, 3);
    const QSqlRecord &a = m_anagrafica;
    // Two blank names leave a single space, which StampaCampo treats as blank, so no bare label
    // appears.
    campo(QStringLiteral("Paziente"), t(a, "Nome") + QLatin1Char(' ') + t(a, "Cognome"));
    campo(QStringLiteral("Data di Nascita"), t(a, "Data_Nascita"));
    campo(QStringLiteral("Comune di Nascita"), comune(v(a, "ID_Citta_nascita")));
    // The states are in the standard archive, not among the lookups, hence the direct call instead
    // of lista.
    m_imp.StampaCampoLista(QStringLiteral("Stati"), m_st, QStringLiteral("ID"), QStringLiteral("Stato di Nascita"),
                           v(a, "ID_Stato_nascita"));
    // Trimmed because either half may be missing; "Via Roma" without a number must not end in a
    // space.
    const QString indirizzo = (t(a, "Residenza_indirizzo") + QLatin1Char(' ') + t(a, "Residenza_numero")).trimmed();
    campo(QStringLiteral("Indirizzo"), indirizzo);
    campo(QStringLiteral("Comune"), comune(v(a, "Residenza_ID_Citta"), true, t(a, "Residenza_CAP")));
    if (!m_occupazionale) {
        campo(QStringLiteral("Professione"), t(a, "Professione"));
        lista(QStringLiteral("Grado di istruzione"), QStringLiteral("ListaGradoIstruzione"), v(a, "ID_Grado_istruzione"));
    }
}

// One group per exemption, titled with its description and assigned code. The descriptions are in
// the clinical archive under IDEsenzione, so the lookup names both the connection and the key.
void DisegnoCartella::esenzioni()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("Esenzioni"), QStringLiteral("IDRecord"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Esenzioni"));
    for (const QSqlRecord &r : righe) {
        QString descrizione;
        // An exemption the list does not know has no title to print under, so the row is passed
        // over whole.
        if (!m_imp.CercaInLista(QStringLiteral("ListaEsenzioni"), m_db, QStringLiteral("IDEsenzione"),
                                v(r, "IDEsenzione"), QStringLiteral("Descrizione"), descrizione))
            continue;
        gruppo(descrizione + QStringLiteral(" (") + t(r, "CodiceAssegnato") + QLatin1Char(')'), 2, 3);
        campo(QStringLiteral("Numero"), t(r, "Numero"));
        m_imp.StampaSiNo(QStringLiteral("Limitata"), v(r, "Limitata"));
        campo(QStringLiteral("Data Scadenza"), t(r, "DataScadenza"));
        QString problema;
        if (m_imp.LeggiPatologiaCIM(v(r, "IDCodiceCIM"), problema)) {
            // Puts the problem on a row of its own: its description can be long, and the fields
            // before it may have stopped in mid row.
            m_imp.NuovaRigaSeOltrePrimaColonna();
            campo(QStringLiteral("Problema associato"), problema);
        }
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// ---- Anamnesis ---------------------------------------------------------------

void DisegnoCartella::fisiologicaGenerale()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiFisiologicaGenerale"));
    if (righe.isEmpty())
        return;
    const QSqlRecord &r = righe.first();
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Fisiologica Generale"));
    elencoBit(QStringLiteral("Alvo"), QStringLiteral("ListaStatiAlvo"), v(r, "IDAlvo"), v(r, "Notealvo"), true);
    elencoBit(QStringLiteral("IncontinenzaFecale"), QStringLiteral("ListaIncontinenzaFecale"),
              v(r, "IDIncontinenzaFecale"), v(r, "NoteIncontinenzaFecale"), true);
    elencoBit(QStringLiteral("Diuresi"), QStringLiteral("ListaDiuresi"), v(r, "IDDiuresi"), v(r, "NoteDiuresi"), true);
    elencoBit(QStringLiteral("Incontinenza Urinaria"), QStringLiteral("ListaIncontinenzaUrinaria"),
              v(r, "IDIncontinenzaUrinaria"), v(r, "NoteIncontinenzaUrinaria"), true);
    elencoBit(QStringLiteral("Digestione"), QStringLiteral("ListaDigestione"), v(r, "IDDigestione"),
              v(r, "NoteDigestione"), true);
    elencoBit(QStringLiteral("Sonno"), QStringLiteral("ListaSonno"), v(r, "IDSonno"), v(r, "NoteSonno"), true);
    // Opened without a test, unlike the bit lists above, so this title appears even when its
    // fields are blank.
    gruppo(QStringLiteral("Gruppo Sanguigno"), 2, 4);
    lista(QStringLiteral("Gruppo Sanguigno"), QStringLiteral("ListaGruppoSanguigno"), v(r, "IDGruppoSanguigno"));
    lista(QStringLiteral("Fattore RH"), QStringLiteral("ListaFattoreRH"), v(r, "IDFattoreRH"));
    lista(QStringLiteral("Gruppo Sanguigno Partner"), QStringLiteral("ListaGruppoSanguigno"),
          v(r, "IDGruppoSanguignoPartner"));
    lista(QStringLiteral("Fattore RH Partner"), QStringLiteral("ListaFattoreRH"), v(r, "IDFattoreRHPartner"));
    // Separates the two memberships from the blood groups, which may have filled just part of the
    // row.
    m_imp.NuovaRigaSeOltrePrimaColonna();
    m_imp.StampaSiNo(QStringLiteral("Associato AIDO"), v(r, "AssociatoAIDO"));
    m_imp.StampaSiNo(QStringLiteral("Associato AVIS"), v(r, "AssociatoAVIS"));
    m_imp.StampaNote(t(r, "NoteGruppoSanguigno"));
    m_imp.ChiudiGruppo(2);
    m_imp.ChiudiGruppo(1);
}

// One group per sport, in the order the rows were numbered.
void DisegnoCartella::sportiva()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiSportiva"), QStringLiteral("ID"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Sportiva"));
    for (const QSqlRecord &r : righe) {
        QString sport;
        // The sport's name is the group title; a row whose key the list does not have is left out,
        // dates and notes included.
        if (!m_imp.CercaInLista(QStringLiteral("ListaSport"), m_lk, QStringLiteral("ID"), v(r, "IDSport"),
                                QStringLiteral("Descrizione"), sport))
            continue;
        gruppo(sport, 2, 3);
        campo(QStringLiteral("Data Inizio"), t(r, "DataInizio"));
        campo(QStringLiteral("Data Fine"), t(r, "DataFine"));
        lista(QStringLiteral("Livello"), QStringLiteral("ListaLivelloSport"), v(r, "IDLivello"));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Draws the habits from the patient's first row, one group per substance, then the drugs from a
// detail table linked to that row. The consumption fields share one list, so its name is kept in a
// variable.
void DisegnoCartella::abitudiniDiVita()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiAbitudiniDiVita"));
    if (righe.isEmpty())
        return;
    const QSqlRecord &r = righe.first();
    const QString consumo = QStringLiteral("ListaConsumoSostanzeNocive");
    // Decides whether the details of a consumption are printed: type 1 hides them, while another
    // type or a NULL shows what is stored. With type 1, dates and quantities left in the row do
    // not appear.
    const auto nonUno = [&](const char *c) { return v(r, c).isNull() || n(r, c) != 1; };
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Abitudini di Vita"));
    m_imp.ImpostaColonne(1, 3);

    gruppo(QStringLiteral("Tabacco"), 2, 4);
    lista(QStringLiteral("Comsumo"), consumo, v(r, "IDTipoConsumoTabacco"));
    if (nonUno("IDTipoConsumoTabacco")) {
        campo(QStringLiteral("Data Inizio"), t(r, "DataInizioConsumoTabacco"));
        campo(QStringLiteral("Data Fine"), t(r, "DataFineConsumoTabacco"));
        campo(QStringLiteral("Sigarette/g"), t(r, "SigaretteGG"));
        campo(QStringLiteral("Sigari/g"), t(r, "SigariGG"));
        campo(QStringLiteral("Pipa/g"), t(r, "PipaGG"));
        campo(QStringLiteral("Tentativi di Smettere"), t(r, "TabaccoTentatividismettere"));
    }
    m_imp.ChiudiGruppo(2);

    gruppo(QStringLiteral("Caffè"), 2, 4);
    lista(QStringLiteral("Consumo Caffè"), consumo, v(r, "IDTipoConsumoCaffe"));
    if (nonUno("IDTipoConsumoCaffe")) {
        campo(QStringLiteral("Caffe/g"), t(r, "CaffeGG"));
        campo(QStringLiteral("Data Inizio"), t(r, "DataInizioConsumoCaffe"));
        campo(QStringLiteral("Data Fine"), t(r, "DataFineConsumoCaffe"));
    }
    m_imp.ChiudiGruppo(2);

    gruppo(QStringLiteral("Alcol"), 2, 4);
    // Three drinks with the same five facts. Each row holds the label and then the column names
    // for type, glasses, start and end, so another drink needs one more line here and no new code.
    const struct {
        const char *etichetta, *tipo, *bicchieri, *inizio, *fine;
    } alcolici[] = {
        {"Consumo di Vino", "IDTipoConsumoVino", "BicchieriVinoGG", "DataInizioConsumoVino", "DataFineConsumoVino"},
        {"Consumo di Birra", "IDTipoConsumoBirra", "BicchieriBirraGG", "DataInizioConsumoBirra", "DataFineConsumoBirra"},
        {"Consumo di Superalcolici", "IDTipoConsumoSuperAlcolici", "BicchieriSuperAlcoliciGG",
         "DataInizioConsumoSuperAlcolici", "DataFineConsumoSuperAlcolici"},
    };
    for (const auto &a : alcolici) {
        lista(QString::fromUtf8(a.etichetta), consumo, v(r, a.tipo));
        if (nonUno(a.tipo)) {
            campo(QStringLiteral("Bicc/g"), t(r, a.bicchieri));
            campo(QStringLiteral("Data Inizio"), t(r, a.inizio));
            campo(QStringLiteral("Data Fine"), t(r, a.fine));
        }
        // Gives each drink its own row; otherwise the second drink's dates would follow the
        // first's and could not be told apart.
        m_imp.NuovaRigaSeOltrePrimaColonna();
    }
    m_imp.StampaSiNo(QStringLiteral("Etilismo"), v(r, "FlagEtilismo"));
    campo(QStringLiteral("Tentativi di Smettere"), t(r, "EtilismoTentativiDiSmettere"));
    m_imp.ChiudiGruppo(2);

    gruppo(QStringLiteral("Alimentazione"), 2, 3);
    lista(QStringLiteral("Tipo di alimentazione"), QStringLiteral("ListaAlimentazione"), v(r, "IDTipoAlimentazione"));
    lista(QStringLiteral("Quantitativo"), QStringLiteral("ListaQuantitativoPasti"), v(r, "IDQuantitativoPasto"));
    lista(QStringLiteral("Tipo dei pasti"), QStringLiteral("ListaPasti"), v(r, "IDTipoPasto"));
    campo(QStringLiteral("Pasti/g"), t(r, "pastiGG"));
    m_imp.ChiudiGruppo(2);

    // These rows belong to the habits record and not directly to the patient, so they are found by
    // its ID and righePaziente cannot be used.
    const QList<QSqlRecord> stupefacenti =
        leggi(m_db, QStringLiteral("SELECT * FROM AnamnesiAbitudinidiVitaStupefacenti WHERE IDAnamnesi = ?"),
              {v(r, "ID")});
    if (!stupefacenti.isEmpty()) {
        gruppo(QStringLiteral("Stupefacenti"), 2, 4);
        for (const QSqlRecord &s : stupefacenti) {
            lista(QStringLiteral("Stupefacente"), QStringLiteral("ListaStupefacenti"), v(s, "IDStupefacente"));
            campo(QStringLiteral("Data Inizio"), t(s, "DataInizio"));
            campo(QStringLiteral("Data Fine"), t(s, "DataFine"));
            campo(QStringLiteral("Tentativi di Smettere"), t(s, "NumeroTentatividiSmettere"));
            // Closes the row after each substance, so that its dates do not run on into those of
            // the next one.
            m_imp.NuovaRigaSeOltrePrimaColonna();
        }
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Uses the patient's first row. Contraceptives appear when a key is stored; the menopause and
// pregnancy groups print their titles in either case.
void DisegnoCartella::ginecologica()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiGinecologicaOstetrica"));
    if (righe.isEmpty())
        return;
    const QSqlRecord &r = righe.first();
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Ginecologica-Ostetrica"));
    // This grid holds when the cycle mask is blank and elencoBit returns at once: the ages then
    // stand one per row. When elencoBit prints, its own four-column grid stays in force, because
    // ChiudiGruppo does not restore the earlier one.
    m_imp.ImpostaColonne(2, 1);
    elencoBit(QStringLiteral("Ciclo Mestruale"), QStringLiteral("ListaCicloMestruale"), v(r, "IDCicloMestruale"), {},
              false);
    m_imp.NuovaRigaSeOltrePrimaColonna();
    campo(QStringLiteral("Età del Menarca"), t(r, "EtaMenarca"));
    campo(QStringLiteral("Durata del Ciclo"), t(r, "DurataCiclo"));
    m_imp.StampaNote(t(r, "NoteGinecologia"));
    m_imp.ChiudiGruppo(2);
    // NULL reads as 0 here, so a patient with no contraceptive stored gets no group.
    if (n(r, "IDContraccettivo") > 0) {
        gruppo(QStringLiteral("Contraccettivi"), 2, 1);
        lista(QStringLiteral("Contraccettivo"), QStringLiteral("ListaContraccettivi"), v(r, "IDContraccettivo"));
        m_imp.ChiudiGruppo(2);
    }
    gruppo(QStringLiteral("Menopausa"), 2, 2);
    lista(QStringLiteral("Tipo"), QStringLiteral("ListaMenopausa"), v(r, "IDTipoMenopausa"));
    campo(QStringLiteral("Età della Menopausa"), t(r, "EtaMenopausa"));
    m_imp.StampaNote(t(r, "NoteMenopausa"));
    m_imp.ChiudiGruppo(2);
    gruppo(QStringLiteral("Gravidanze"), 2, 4);
    campo(QStringLiteral("Portate a termine"), t(r, "Gravidanzeatermine"));
    campo(QStringLiteral("Figli Maschi"), t(r, "NumeroFigliMaschi"));
    campo(QStringLiteral("Figlie Femmine"), t(r, "NumeroFigliFemmine"));
    m_imp.StampaSiNo(QStringLiteral("Gemellarita"), v(r, "Gemellarita"));
    campo(QStringLiteral("Parti Prematurità"), t(r, "NumeroPrematurita"));
    campo(QStringLiteral("Aborti Spontanei"), t(r, "NumeroAbortiSpontanei"));
    campo(QStringLiteral("Aborti Provocati"), t(r, "NumeroAbortiProvocati"));
    m_imp.StampaNote(t(r, "NoteGravidanza"));
    m_imp.ChiudiGruppo(2);
    m_imp.ChiudiGruppo(1);
}

// One group per row, titled with the cause.
void DisegnoCartella::handicap()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiHandicap"), QStringLiteral("ID"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Handicap"));
    for (const QSqlRecord &r : righe) {
        QString causa;
        // The result is ignored on purpose of layout: CercaInLista clears causa first, so an
        // unknown cause gives a blank title and the age and notes are still printed, where
        // sportiva would drop the row.
        m_imp.CercaInLista(QStringLiteral("ListaCauseHandicap"), m_lk, QStringLiteral("ID"), v(r, "IDCausa"),
                           QStringLiteral("Descrizione"), causa);
        gruppo(causa, 2, 2);
        campo(QStringLiteral("Età Insorgenza"), t(r, "EtaInsorgenza"));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// One group per job. The title is the profession as typed in the row, so no list can cause a job
// to be left out.
void DisegnoCartella::lavorativa()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiLavorativa"), QStringLiteral("ID"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Lavorativa"));
    for (const QSqlRecord &r : righe) {
        gruppo(t(r, "Professione"), 2, 4);
        campo(QStringLiteral("Data Inizio"), t(r, "DataInizio"));
        campo(QStringLiteral("Data Fine"), t(r, "DataFine"));
        campo(QStringLiteral("Ore Sett."), t(r, "OreSettimanali"));
        lista(QStringLiteral("Turni"), QStringLiteral("ListaTurni"), v(r, "IDTurno"));
        campo(QStringLiteral("Azienda"), t(r, "Azienda"));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// The catalogue may not know the code (it ships empty): the code then stands
// for the name, rather than the agent vanishing from the record.
QString codiceSconosciuto(const QVariant &codice, int cifre)
{
    // A width above 0 sends the code through IntToStrZeri with that many digits; 0 keeps the text
    // as stored, so 42 prints as "cod. 42".
    return QStringLiteral("cod. ") + (cifre > 0 ? IntToStrZeri(codice.toLongLong(), cifre) : codice.toString());
}

// One group per allergy or intolerance. The category decides which archive IDAllergene refers to,
// so the same number means different things from row to row and must not be looked up before the
// category is known.
void DisegnoCartella::allergologica()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiAllergologica"), QStringLiteral("ID"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Allergologica"));
    for (const QSqlRecord &r : righe) {
        gruppo(vero(r, "Allergia") ? QStringLiteral("Allergia") : QStringLiteral("Intolleranza"), 2, 3);
        lista(QStringLiteral("Categoria"), QStringLiteral("ListaCategorieAllergie"), v(r, "IDCategoria"));
        const QVariant allergene = v(r, "IDAllergene");
        // Separates "no code stored", where the field is left out, from "code stored but not in
        // the catalogue", where the code itself is printed.
        const bool conAllergene = !allergene.isNull() && !allergene.toString().trimmed().isEmpty();
        QString testo;
        // A NULL category reads as 0 and takes the default branch, the general list of allergens.
        switch (n(r, "IDCategoria")) {
        // Drugs come from the clinical archive by product code, and their description goes through
        // the same formatting used for the therapies.
        case 1:
            if (m_imp.CercaInLista(QStringLiteral("Farmaci"), m_db, QStringLiteral("CodiceProdotto"), allergene,
                                   QStringLiteral("Descrizione"), testo))
                campo(QStringLiteral("Farmaco"), FormattaDescrizioneFarmaco(testo));
            else if (conAllergene)
                campo(QStringLiteral("Farmaco"), codiceSconosciuto(allergene, 9));
            break;
        case 2:
            if (m_imp.CercaInLista(QStringLiteral("Principi Attivi"), m_db, QStringLiteral("Codice"), allergene,
                                   QStringLiteral("Descrizione"), testo))
                campo(QStringLiteral("Principio Attivo"), testo);
            else if (conAllergene)
                campo(QStringLiteral("Principio Attivo"), codiceSconosciuto(allergene, 0));
            break;
        case 3:
            // The class is text held in the row itself; IDAllergene plays no part in this
            // category.
            campo(QStringLiteral("Classe ATC"), t(r, "ClasseATC"));
            break;
        default:
            lista(QStringLiteral("Allergene"), QStringLiteral("ListaAllergeni"), allergene);
            break;
        }
        lista(QStringLiteral("Reazione"), QStringLiteral("ListaReazioniAllergie"), v(r, "IDReazione"));
        campo(QStringLiteral("Data Insorgenza"), t(r, "DataInsorgenza"));
        campo(QStringLiteral("Data Fine"), t(r, "DataFine"));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Past illnesses, each with up to three groups: the illness, the hospital stay and the referring
// doctor. Each group is closed before the next one opens, so they stand side by side at level 2
// and are not nested.
void DisegnoCartella::patologicaRemota()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiRemota"), QStringLiteral("ID"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Patologica Remota"));
    for (const QSqlRecord &r : righe) {
        QString patologia;
        if (m_imp.LeggiPatologiaCIM(v(r, "Codice_cim"), patologia)) {
            gruppo(patologia, 2, 2);
            const QString anni = t(r, "Eta_insorgenza_AA");
            const QString mesi = t(r, "Eta_insorgenza_MM");
            // Neither part known: no age at all rather than " anni e  mesi".
            if (!anni.trimmed().isEmpty() || !mesi.trimmed().isEmpty())
                campo(QStringLiteral("Età Insorgenza"), anni + QStringLiteral(" anni e ") + mesi + QStringLiteral(" mesi"));
            lista(QStringLiteral("Stato"), QStringLiteral("ListaStatoPatologia"), v(r, "IDStato"));
            m_imp.ChiudiGruppo(2);
            // The stay has its own flag, so dates or a ward left in the row print only while the
            // flag is set.
            if (vero(r, "Flag_Ricovero")) {
                gruppo(QStringLiteral("Ricovero"), 2, 3);
                campo(QStringLiteral("Data Ingresso"), t(r, "Data_ingresso"));
                campo(QStringLiteral("Data Dimissioni"), t(r, "Data_dimissioni"));
                campo(QStringLiteral("Comune"), comune(v(r, "ID_Comune")));
                campo(QStringLiteral("Opedale"), t(r, "Ospedale"));
                lista(QStringLiteral("Reparto"), QStringLiteral("ListaReparti"), v(r, "ID_Reparto"));
                m_imp.StampaMemo(QStringLiteral("Diagnosi"), t(r, "Diagnosi"));
                m_imp.StampaMemo(QStringLiteral("Lettera di dimissione"), t(r, "Lettera_dimissioni"));
                m_imp.ChiudiGruppo(2);
            }
            // The surname decides: a first name or a telephone number alone does not open this
            // group.
            if (!t(r, "Cognome_medico_referente").trimmed().isEmpty()) {
                gruppo(QStringLiteral("Medico Referente"), 2, 2);
                campo(QStringLiteral("Medico"),
                      t(r, "Nome_medico_referente") + QLatin1Char(' ') + t(r, "Cognome_medico_referente"));
                campo(QStringLiteral("Telefomo"), t(r, "Telefono"));
                m_imp.ChiudiGruppo(2);
            }
        }
        // Outside the test on the code, so the notes are printed for a row whose illness is not in
        // the standard table as well.
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    const QList<QSqlRecord> note = righePaziente(QStringLiteral("AnamnesiRemotaNote"));
    // Checks the text as well as the row, so that a saved but blank note does not leave a title
    // with nothing under it.
    if (!note.isEmpty() && !t(note.first(), "Nota").trimmed().isEmpty()) {
        m_imp.IntestazioneGruppo(QStringLiteral("Note Generali"), 2);
        m_imp.StampaNote(t(note.first(), "Nota"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Combines two tables: one row about the parents, and one row per illness with a flag column for
// each relative. The illnesses are turned round and printed by relative.
void DisegnoCartella::familiare()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("AnamnesiFamiliare"));
    if (righe.isEmpty())
        return;
    const QSqlRecord &r = righe.first();
    m_imp.IntestazioneSezione(QStringLiteral("Anamnesi Familiare"));
    m_imp.ImpostaColonne(1, 1);

    const QList<QSqlRecord> patologie = righePaziente(QStringLiteral("AnamnesiFamiliarePatologie"));
    if (!patologie.isEmpty()) {
        m_imp.IntestazioneGruppo(QStringLiteral("Patologie Familiari"), 2);
        m_imp.ImpostaColonne(2, 1);
        const QList<VoceLookup> voci = LeggiVociLookup(m_lk, QStringLiteral("ListaPatologieAnamnesiFamiliare"));
        // Label and column name. The second must match the table's spelling, which can differ from
        // the label: "Zie Paterne" reads Zie_paterni. A wrong name would read as 0, and the
        // relative would silently show no illness.
        static const char *const parenti[][2] = {
            {"Padre", "Padre"}, {"Madre", "Madre"}, {"Nonno Paterno", "Nonno_paterno"},
            {"Nonna Paterna", "Nonna_paterna"}, {"Nonno Materno", "Nonno_materno"}, {"Nonna Materna", "Nonna_materna"},
            {"Zii Paterni", "Zii_paterni"}, {"Zie Paterne", "Zie_paterni"}, {"Zii Materni", "Zii_materni"},
            {"Zie Materne", "Zie_materni"}, {"Fratelli", "Fratelli"}, {"Sorelle", "Sorelle"},
            {"Coniuge", "Coniuge"}, {"Figli", "Figli"}, {"Figlie", "Figlie"}};
        // Goes through the list for each relative and gathers the illnesses flagged for them. If
        // two rows have Madre set, the page shows one "Madre" line with both names, comma
        // separated and in list order; a relative with none prints nothing, as StampaMemo skips
        // blank text.
        for (const auto &parente : parenti) {
            QStringList nomi;
            for (const VoceLookup &voce : voci)
                for (const QSqlRecord &p : patologie)
                    if (n(p, "IDPatologia") == voce.id) {
                        if (vero(p, parente[1]))
                            nomi << voce.descrizione;
                        // Ends the search through the rows and goes on to the next entry of the
                        // list, so a second row for the same illness is not read and its name
                        // cannot appear twice.
                        break;
                    }
            m_imp.StampaMemo(QString::fromUtf8(parente[0]), nomi.join(QStringLiteral(", ")));
        }
        m_imp.ChiudiGruppo(2);
    }

    // The two parents have the same fields in one row, told apart by a final P or M in the column
    // name; the table lets one loop print both.
    const struct {
        const char *titolo, *vivente, *gruppoSanguigno, *rh, *peso, *altezza, *professione, *istruzione;
    } genitori[] = {
        {"Padre", "ViventeP", "Id_Gruppo_SanguignoP", "Id_Fattore_RHP", "PesoP", "AltezzaP", "ProfessioneP",
         "Id_Grado_istruzioneP"},
        {"Madre", "ViventeM", "Id_Gruppo_SanguignoM", "Id_Fattore_RHM", "PesoM", "AltezzaM", "ProfessioneM",
         "Id_Grado_istruzioneM"},
    };
    for (const auto &g : genitori) {
        gruppo(QString::fromUtf8(g.titolo), 2, 4);
        m_imp.StampaSiNo(QStringLiteral("Vivente"), v(r, g.vivente));
        lista(QStringLiteral("Gruppo Sanguigno"), QStringLiteral("ListaGruppoSanguigno"), v(r, g.gruppoSanguigno));
        lista(QStringLiteral("Fattore RH"), QStringLiteral("ListaFattoreRH"), v(r, g.rh));
        campo(QStringLiteral("Peso"), t(r, g.peso));
        campo(QStringLiteral("Altezza"), t(r, g.altezza));
        campo(QStringLiteral("Professione"), t(r, g.professione));
        lista(QStringLiteral("Grado di istruzione"), QStringLiteral("ListaGradoIstruzione"), v(r, g.istruzione));
        m_imp.ChiudiGruppo(2);
    }
    if (!t(r, "Note").trimmed().isEmpty()) {
        // Goes back to level 1 and one column, so that the notes start at the left margin and do
        // not look like part of the mother's group.
        m_imp.ImpostaColonne(1, 1);
        m_imp.NuovaRiga();
        m_imp.StampaNote(t(r, "Note"));
    }
    m_imp.ChiudiGruppo(1);
}

// ---- Vaccinations, problems, visits -------------------------------------------

void DisegnoCartella::vaccinazioni()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("Vaccinazioni"), QStringLiteral("IDVaccinazione"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Vaccinazioni"));
    const QDate nascita = LeggiDataSql(v(m_anagrafica, "Data_Nascita"));
    for (const QSqlRecord &r : righe) {
        // State 0 is skipped, and so is a NULL state, because n() gives 0 for both.
        if (n(r, "Stato") == 0)
            continue;
        QString vaccino;
        if (!m_imp.CercaInLista(QStringLiteral("ListaVaccini"), m_db, QStringLiteral("IDVaccino"), v(r, "IDVaccino"),
                                QStringLiteral("Nome"), vaccino))
            continue;
        gruppo(vaccino, 2, 3);
        const qint64 stato = n(r, "Stato");
        // A state other than 1 or 2 gives an empty text, so the field is left out instead of
        // showing a number.
        campo(QStringLiteral("Stato"), stato == 1   ? QStringLiteral("In corso")
                                       : stato == 2 ? QStringLiteral("Effettuata")
                                                    : QString());
        campo(QStringLiteral("Data"), t(r, "DataEffettuata"));
        const QDate effettuata = LeggiDataSql(v(r, "DataEffettuata"));
        // The age is worked out for the day of the vaccination, not for today, and needs a valid
        // date for that day.
        if (effettuata.isValid())
            campo(QStringLiteral("Anni"), EtaStr(nascita, effettuata));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.NuovaRigaSeOltrePrimaColonna();

        // The table name contains a space, hence the quotes inside the SQL. The second sort key
        // keeps doses given on the same day in a stable order.
        const QList<QSqlRecord> dosi =
            leggi(m_db,
                  QStringLiteral("SELECT * FROM \"Somministrazioni Vaccinazioni\" WHERE IDVaccinazione = ?"
                                 " ORDER BY DataSomministrazione, IDSomministrazione"),
                  {v(r, "IDVaccinazione")});
        for (const QSqlRecord &d : dosi) {
            QString dose;
            // An unknown dose number leaves dose empty, and the group is still printed, so the
            // batch and dates are not lost.
            m_imp.CercaInLista(QStringLiteral("ListaDosiVaccinazione"), m_lk, QStringLiteral("IDNumeroDoseVaccinazione"),
                               v(d, "IDNumeroDose"), QStringLiteral("Descrizione"), dose);
            gruppo(QStringLiteral("Somministrazione ") + dose + QStringLiteral(" dose"), 3, 3);
            campo(QStringLiteral("Nome Vaccino"), t(d, "NomeVaccino"));
            campo(QStringLiteral("Data Somm."), t(d, "DataSomministrazione"));
            campo(QStringLiteral("Lotto N."), t(d, "NumeroLotto"));
            campo(QStringLiteral("Data Prep."), t(d, "DataPreparazione"));
            campo(QStringLiteral("Data Scad."), t(d, "DataScadenza"));
            // The local reaction is shown just when a reaction is recorded; without this test a
            // stored 0 would print "No" under every dose.
            if (n(d, "IDReazioneVaccinazione") > 0) {
                m_imp.NuovaRigaSeOltrePrimaColonna();
                m_imp.StampaCampoLista(QStringLiteral("ListaReazioniVaccinazione"), m_lk,
                                       QStringLiteral("IDReazioneVaccinazione"), QStringLiteral("Reazione"),
                                       v(d, "IDReazioneVaccinazione"));
                m_imp.StampaSiNo(QStringLiteral("Reazione Locale"), v(d, "ReazioneLocale"));
            }
            m_imp.StampaNote(t(d, "Note"));
            m_imp.ChiudiGruppo(3);
        }
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// One group per current problem, titled with its ICD description. A problem whose code is not in
// the standard table is left out with its notes.
void DisegnoCartella::problemi()
{
    const QList<QSqlRecord> righe =
        righePaziente(QStringLiteral("\"Problemi Correnti\""), QStringLiteral("IDProblemaCorrente"));
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Problemi del Paziente"));
    for (const QSqlRecord &r : righe) {
        QString patologia;
        if (!m_imp.LeggiPatologiaCIM(v(r, "IDCodiceCIM"), patologia))
            continue;
        gruppo(patologia, 2, 2);
        campo(QStringLiteral("Data Insorgenza"), t(r, "DataInsorgenza"));
        lista(QStringLiteral("Stato"), QStringLiteral("ListaStatoPatologia"), v(r, "IDStato"));
        m_imp.StampaNote(t(r, "Note"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Fixed number of decimals with a comma: 72.5 with 2 decimals gives "72,50". QString::number does
// not follow the system locale and adds no thousands separator, so the point replaced is the
// decimal one.
QString numeroConVirgola(double valore, int decimali)
{
    return QString::number(valore, 'f', decimali).replace(QLatin1Char('.'), QLatin1Char(','));
}

// One group per visit, oldest first, with the visit number deciding between visits on the same
// day. Row steps separate the measurements into lines: weight and derived values, then pressure,
// then heart rate.
void DisegnoCartella::visite()
{
    const QList<QSqlRecord> righe = righePaziente(QStringLiteral("Visite"), QStringLiteral("DataVisita, IDVisita"));
    if (righe.isEmpty())
        return;
    // Used for the ideal weight alone; a missing value counts as female there.
    const bool maschio = n(m_anagrafica, "Maschio") != 0;
    m_imp.IntestazioneSezione(QStringLiteral("Visite"));
    for (const QSqlRecord &r : righe) {
        gruppo(QStringLiteral("Visita del ") + t(r, "DataVisita"), 2, 3);
        // The two variants read different columns: periodicity for occupational visits, place of
        // the visit for the others.
        if (m_occupazionale)
            campo(QStringLiteral("Tipo Visita"),
                  n(r, "IDPeriodicitaVisita") != 0 ? QStringLiteral("Periodica") : QStringLiteral("Preventiva"));
        else
            campo(QStringLiteral("Tipo Visita"),
                  n(r, "IDTipoVIsita") != 0 ? QStringLiteral("Domiciliare") : QStringLiteral("Ambulatoriale"));
        m_imp.StampaMemo(QStringLiteral("Sintomi"), t(r, "Sintomi"));
        // An unconditional step, so a blank line separates the symptoms from what follows.
        m_imp.NuovaRiga();
        QString problema;
        if (m_imp.LeggiPatologiaCIM(v(r, "IDCodiceCIM"), problema))
            campo(QStringLiteral("Problema"), problema);
        m_imp.NuovaRigaSeOltrePrimaColonna();

        // Kept as variants so that a weight or height not taken can be told from a number; a blank
        // one prints no field.
        const QVariant peso = v(r, "Peso");
        const QVariant altezza = v(r, "Altezza");
        if (!peso.isNull() && !peso.toString().trimmed().isEmpty())
            campo(QStringLiteral("Peso"), numeroConVirgola(peso.toDouble(), 2) + QStringLiteral(" Kg"));
        if (!altezza.isNull() && !altezza.toString().trimmed().isEmpty())
            campo(QStringLiteral("Altezza"), TImpaginazioneCartella::TestoValore(altezza) + QStringLiteral(" cm"));
        const int h = altezza.toInt();
        // The derived values need both measures. The test on the height also protects the division
        // below, and weights up to 0.1 are treated as not taken.
        if (peso.toDouble() > 0.1 && h > 0) {
            const double p = peso.toDouble();
            // Height is in centimetres, so its square is divided by 10000 to get square metres: 80
            // kg at 175 cm gives 80 / 3.0625, printed as "26,12".
            campo(QStringLiteral("BMI"), numeroConVirgola(p / (double(h) * h / 10000.0), 2));
            // For 175 cm: a man gets 75 - 25 / 4 = 68.75 kg, a woman 75 - 25 / 2 = 62.5 kg. The
            // divisors are written as 4.0 and 2.0 because h is an integer and 25 / 4 would lose
            // the fraction. At 80 kg the man's difference, printed next, is 11.25; below the ideal
            // weight it is negative.
            const double lorentz = maschio ? h - 100 - (h - 150) / 4.0 : h - 100 - (h - 150) / 2.0;
            campo(QStringLiteral("Peso di Lorentz"),
                  TImpaginazioneCartella::TestoValore(QVariant(lorentz)) + QStringLiteral(" Kg"));
            campo(QStringLiteral("Scontamento "),
                  TImpaginazioneCartella::TestoValore(QVariant(p - lorentz)) + QStringLiteral(" Kg"));
        }
        m_imp.NuovaRigaSeOltrePrimaColonna();

        const QString minima = t(r, "PressioneArteriosaMin");
        const QString massima = t(r, "PressioneArteriosaMax");
        // Without either value there is no pressure to show, not a lone "/".
        if (!(minima + massima).trimmed().isEmpty()) {
            // Systolic first, as physicians write and read it.
            campo(QStringLiteral("Pressione"), massima + QLatin1Char('/') + minima);
            // Arm and posture describe a measurement, so they stay inside the test and do not
            // appear without a pressure.
            campo(QStringLiteral("Braccio"),
                  n(r, "IDBraccio") != 0 ? QStringLiteral("Sinistro") : QStringLiteral("Destro"));
            const qint64 posizione = n(r, "IDPosizionePressione");
            campo(QStringLiteral("Posizione"), posizione == 0   ? QStringLiteral("Seduta")
                                               : posizione == 1 ? QStringLiteral("Supina")
                                               : posizione == 2 ? QStringLiteral("In piedi")
                                                                : QString());
        }
        m_imp.NuovaRigaSeOltrePrimaColonna();

        campo(QStringLiteral("Freq. Cardiaca"), t(r, "FrequenzaCardiaca"));
        lista(QStringLiteral("Ritmo"), QStringLiteral("ListaRitmoCardiaco"), v(r, "IDRitmoCardiaco"));
        m_imp.NuovaRiga();
        m_imp.StampaMemo(QStringLiteral("Esame obiettivo"), t(r, "EsameObiettivo"));
        // Same level with a single column, set after the row step above, so no half-filled row is
        // lost.
        m_imp.ImpostaColonne(2, 1);
        m_imp.NuovaRiga();
        m_imp.StampaMemo(QStringLiteral("Conclusioni"), t(r, "Conclusioni"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

void DisegnoCartella::terapie()
{
    // Every therapy not kept out of the printout, its drug if the catalogue
    // knows it; which ones are still running is decided below, on dates.
    const QList<QSqlRecord> tutte =
        leggi(m_db,
              QStringLiteral("SELECT T.*, F.Descrizione AS DescrizioneFarmaco FROM Terapie AS T"
                             " LEFT JOIN Farmaci AS F ON F.CodiceProdotto = T.IDFarmaco"
                             " WHERE T.IDPaziente = ? AND T.DaStampare = 0"
                             " ORDER BY T.DataInizio DESC, T.IDTerapia"),
              {m_paziente});
    // Read once, so that every therapy is judged against the same day even if midnight passes
    // meanwhile.
    const QDate oggi = Oggi();
    QList<QSqlRecord> righe;
    for (const QSqlRecord &r : tutte) {
        const QDate inizio = LeggiDataSql(v(r, "DataInizio"));
        // A therapy started on the 1st with 10 days gives the 11th, and it still counts as running
        // on that day. Without a valid start or a number of days it cannot be judged by date, and
        // stays in only if marked as continuous.
        const bool inCorso = inizio.isValid() && !v(r, "nGiorni").isNull() && inizio.addDays(n(r, "nGiorni")) >= oggi;
        if (vero(r, "Continuativa") || inCorso)
            righe.append(r);
    }
    // Tested after the filter, so a patient with nothing but finished therapies gets no section
    // title.
    if (righe.isEmpty())
        return;
    m_imp.IntestazioneSezione(QStringLiteral("Terapie in Corso"));
    for (const QSqlRecord &r : righe) {
        // The LEFT JOIN gives NULL here when the catalogue lacks the drug; the therapy is then
        // titled with its code.
        const QVariant farmaco = v(r, "DescrizioneFarmaco");
        gruppo(farmaco.isNull() ? QStringLiteral("Farmaco ") + codiceSconosciuto(v(r, "IDFarmaco"), 9)
                                : FormattaDescrizioneFarmaco(farmaco.toString()),
               2, 3);
        m_imp.StampaMemo(QStringLiteral("Diagnosi"), t(r, "Diagnosi"));
        m_imp.NuovaRigaSeOltrePrimaColonna();
        campo(QStringLiteral("Data Inizio"), t(r, "DataInizio"));
        m_imp.StampaSiNo(QStringLiteral("Continuativa"), v(r, "Continuativa"));
        const QDate inizio = LeggiDataSql(v(r, "DataInizio"));
        // The same sum as in the filter, so the end date shown agrees with the rule that kept the
        // therapy. A continuous one shows no end, even if it has a number of days.
        if (!vero(r, "Continuativa") && inizio.isValid())
            campo(QStringLiteral("Data Fine"), FormattaData(inizio.addDays(n(r, "nGiorni"))));
        campo(QStringLiteral("Posologia"), t(r, "Posologia"));
        m_imp.NuovaRigaSeOltrePrimaColonna();
        QString problema;
        // Tests the key first, so no lookup is made for a therapy without a linked problem.
        if (n(r, "IDCodiceCIM") > 0 && m_imp.LeggiPatologiaCIM(v(r, "IDCodiceCIM"), problema))
            campo(QStringLiteral("Problema Associato"), problema);
        m_imp.StampaMemo(QStringLiteral("Altro"), t(r, "TestoAggiuntivo"));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// ---- Outcomes -------------------------------------------------------------------

// Laboratory outcomes with their value (composite ones once: the UNION folds
// the row each sub-exam would give), then every other outcome; latest
// first, undated ones last.
const QString kEsitiGenerici = QStringLiteral(
    "SELECT * FROM ("
    " SELECT EG.IDEsitoGen, EG.CodicePrestazione, EG.DataEsito, P.Descrizione AS DescrizionePrestazione,"
    " P.IDCategoria, P.TipoPrestazione, P.TipoValore, P.IDUDM, P.IDGruppoEnumerativo,"
    " EL.ValoreNumerico, EL.ValoreAltro, EL.IDValoreEnumerativo"
    " FROM \"Esiti Generici\" AS EG, Prestazioni AS P, \"Esiti Laboratorio\" AS EL"
    " WHERE EG.IDPaziente = ? AND EL.IDEsitoGen = EG.IDEsitoGen AND P.TipoPrestazione <> 'C'"
    " AND EG.CodicePrestazione = P.CodicePrestazione AND P.IDCategoria = 1"
    " UNION"
    " SELECT EG.IDEsitoGen, EG.CodicePrestazione, EG.DataEsito, P.Descrizione AS DescrizionePrestazione,"
    " P.IDCategoria, P.TipoPrestazione, P.TipoValore, P.IDUDM, P.IDGruppoEnumerativo, NULL, NULL, NULL"
    " FROM \"Esiti Generici\" AS EG, Prestazioni AS P, \"Esiti Laboratorio\" AS EL"
    " WHERE EG.IDPaziente = ? AND EL.IDEsitoGen = EG.IDEsitoGen AND P.TipoPrestazione = 'C'"
    " AND EG.CodicePrestazione = P.CodicePrestazione AND P.IDCategoria = 1"
    " UNION"
    " SELECT EG.IDEsitoGen, EG.CodicePrestazione, EG.DataEsito, P.Descrizione AS DescrizionePrestazione,"
    " P.IDCategoria, P.TipoPrestazione, P.TipoValore, P.IDUDM, P.IDGruppoEnumerativo, NULL, NULL, NULL"
    " FROM \"Esiti Generici\" AS EG, Prestazioni AS P"
    " WHERE EG.IDPaziente = ? AND EG.CodicePrestazione = P.CodicePrestazione AND P.IDCategoria <> 1"
    ") AS U ORDER BY CASE WHEN DataEsito IS NULL THEN 1 ELSE 0 END, DataEsito DESC, IDEsitoGen DESC");

// One group per outcome, in the order the query gives. Laboratory values are printed by
// valoriEsito; the count of stored media and the report text follow.
void DisegnoCartella::esiti()
{
    // The patient is bound three times, once for each part of the UNION; a further part with its
    // own "?" would need another value here.
    const QList<QSqlRecord> righe = leggi(m_db, kEsitiGenerici, {m_paziente, m_paziente, m_paziente});
    m_imp.IntestazioneSezione(QStringLiteral("Esiti degli Esami"));
    for (const QSqlRecord &r : righe) {
        const QDate dataEsito = LeggiDataSql(v(r, "DataEsito"));
        // With a start date set, an outcome of that same day is kept, earlier ones are left out,
        // and so are undated ones, since they cannot be shown to fall in the period. Without it
        // nothing is filtered.
        if (m_s.DataInizio.isValid() && (!dataEsito.isValid() || dataEsito < m_s.DataInizio))
            continue;
        gruppo(t(r, "DescrizionePrestazione"), 2, 3);
        campo(QStringLiteral("Data Esito"), t(r, "DataEsito"));
        QList<ElementoEsitoMM> multimedia;
        QString errore;
        // A failed read of the media stops the whole drawing, so that a missing count is not taken
        // for an outcome without any.
        if (!m_esiti.EsitiMM(n(r, "IDEsitoGen"), multimedia, &errore))
            throw ErroreLettura{errore};
        const qint64 categoria = n(r, "IDCategoria");
        // Category 1 is the one for which the query brings laboratory values; the other rows carry
        // NULL in those columns.
        if (categoria == 1)
            valoriEsito(r, dataEsito);
        if (categoria != 3 && !multimedia.isEmpty())
            campo(QStringLiteral("Esiti MM in archivio"), QString::number(multimedia.size()));
        m_imp.StampaMemo(QStringLiteral("Referto"), TestoRefertoEsito(int(n(r, "IDEsitoGen"))));
        m_imp.ChiudiGruppo(2);
    }
    m_imp.ChiudiGruppo(1);
}

// Prints a simple exam as one "Esito" field, or a composite one as a field per sub-exam. Both go
// through the same lambda, so formatting and colour are the same in the two cases.
void DisegnoCartella::valoriEsito(const QSqlRecord &r, const QDate &dataEsito)
{
    const auto stampa = [&](const QString &etichetta, const ValoreEsito &valore) {
        // The outcome's own date is passed along, so the value is formatted for the day of the
        // exam and not for today.
        const TestoEsito testo = m_esiti.FormattaValoreEsito(valore, true, true, dataEsito);
        if (testo.FuoriNorma)
            m_imp.ImpostaColoreTesto(kRosso);
        campo(etichetta, testo.Testo);
        // Set back to black after each value, as the colour stays on in the writer: one abnormal
        // result would otherwise turn the rest of the record red.
        m_imp.ImpostaColoreTesto(Qt::black);
    };
    if (t(r, "TipoPrestazione") != QLatin1String("C")) {
        // The value comes from the joined row, so no further query is needed; the columns are
        // copied as variants, which keeps a NULL distinct from a zero.
        ValoreEsito valore;
        valore.CodicePrestazione = n(r, "CodicePrestazione");
        valore.TipoValore = t(r, "TipoValore");
        valore.ValoreNumerico = v(r, "ValoreNumerico");
        valore.IDValoreEnumerativo = v(r, "IDValoreEnumerativo");
        valore.ValoreAltro = v(r, "ValoreAltro");
        valore.IDGruppoEnumerativo = v(r, "IDGruppoEnumerativo");
        valore.IDUDM = v(r, "IDUDM");
        stampa(QStringLiteral("Esito"), valore);
        return;
    }
    // For type "C" the query left the value columns NULL, so the results are read here, exam by
    // exam.
    QList<SottoEsame> sottoEsami;
    QString errore;
    if (!m_esiti.SottoEsami(n(r, "IDEsitoGen"), sottoEsami, &errore))
        throw ErroreLettura{errore};
    for (const SottoEsame &s : sottoEsami)
        stampa(s.Descrizione, s.Valore);
}

} // namespace

// Entry point: returns true when the whole record has been drawn, false with a message when the
// archive is closed or a read fails. errore may be null, in which case the message is dropped.
bool DisegnaCartellaClinica(TReportWriter &writer, const SezioniCartella &sezioni, QString *errore)
{
    // Must come before the object is built, because its constructor already uses frmDatiStile. The
    // writer has not been touched yet, so this exit does not end it.
    if (!frmDatiStile || !frmDatiStile->Connesso()) {
        if (errore)
            *errore = QStringLiteral("Archivio non aperto.");
        return false;
    }
    try {
        DisegnoCartella disegno(writer, sezioni);
        disegno.disegna();
    } catch (const ErroreLettura &e) {
        // disegna was interrupted before its own Termina, so the writer is ended here before the
        // failure is reported.
        writer.Termina();
        if (errore)
            *errore = e.testo;
        return false;
    }
    return true;
}
