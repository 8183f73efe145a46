/*
 * Describes the customisable lists, reads and writes their rows, and does the integer money
 * arithmetic for fees. CreaElencoTabelle builds the descriptors; TTabValori takes one through
 * Imposta together with a connection, and Apri then reads its rows into memory. Typed input goes
 * through ControllaCampi first, and the resulting values go to Aggiungi or Modifica, which write
 * inside a transaction and notify listeners by table name once it is committed. The writes check
 * against the rows Apri cached but do not update them, so Apri has to run again after a successful
 * write.
 */
#include "core/tabelle/PersTabelle.h"
#include "core/archivi/Transazione.h"
#include "core/avvio/Globali.h"

#include <QRegularExpression>
#include <QValidator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kEliminaBitRifiutata = QStringLiteral(
    "La voce non può essere eliminata: la lista è usata come elenco di caselle e i valori già registrati "
    "cambierebbero significato.");
// The %1 is filled in by PuoAggiungere with kMassimoVociBit, so the text follows the limit if that
// constant changes.
const QString kTroppeVociBit = QStringLiteral("La lista può contenere al massimo %1 voci.");

// Strips one pair of enclosing brackets: "[Voci Personali]" becomes "Voci Personali", while a name
// without both brackets is only trimmed. Comparisons and notifications use this form, so both
// spellings of a table name meet.
QString senzaParentesi(const QString &nome)
{
    QString n = nome.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    return n;
}

// Table and column names cannot be bound as parameters, so they enter the SQL text through here.
// Brackets give way to double quotes, which allow blanks in a name, and a quote inside the name is
// doubled so that it cannot end the identifier early.
QString identificatorePersTabelle(const QString &nome)
{
    QString n = senzaParentesi(nome);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// "IDCategoria=5": the field and the value a new row takes. The filters are
// the program's own, but the value still travels as a parameter.
bool parteFiltro(const QString &filtro, QString &campo, QVariant &valore)
{
    // An empty filter gives -1 and a filter with no field name gives 0; both return false, which
    // the callers take as "no filter".
    const int uguale = filtro.indexOf(QLatin1Char('='));
    if (uguale <= 0)
        return false;
    campo = filtro.left(uguale).trimmed();
    QString testo = filtro.mid(uguale + 1).trimmed();
    // The quotes go before the number test below, so a quoted number also ends up as an integer,
    // and text keeps only what stood between the quotes.
    if (testo.size() >= 2 && testo.startsWith(QLatin1Char('\'')) && testo.endsWith(QLatin1Char('\'')))
        testo = testo.mid(1, testo.size() - 2);
    bool numero = false;
    const qlonglong n = testo.toLongLong(&numero);
    valore = numero ? QVariant(n) : QVariant(testo);
    return !campo.isEmpty();
}

// The braces follow the member order of EsitoTabella: tipo, messaggio, chiave. Reordering that
// struct would break this and the other places that fill it by position.
EsitoTabella rifiuto(const QString &messaggio)
{
    return EsitoTabella{EsitoTabella::Rifiutato, messaggio, {}};
}

// The action goes on the first line and the database's own text on the next, so that the user
// reads what failed before the technical detail.
EsitoTabella erroreDb(const QString &azione, const QString &dettaglio)
{
    return EsitoTabella{EsitoTabella::ErroreDatabase, azione + QStringLiteral(":\n") + dettaglio, {}};
}

// Sets only what differs from the defaults of the descriptor types. The result is a list with key
// column "ID" and one text field "Descrizione" of 3 to 50 characters; callers with other needs
// override the returned copy.
TInfoTabella lista(const char *tabella, const char *descrizione, const char *titolo)
{
    TInfoTabella t;
    t.Tabella = QString::fromUtf8(tabella);
    t.Descrizione = QString::fromUtf8(descrizione);
    t.Campi[0].NomeCampo = QStringLiteral("Descrizione");
    t.Campi[0].Titolo = QString::fromUtf8(titolo);
    return t;
}

// For a table that holds several lists: the filter selects the rows when reading and supplies the
// column's value when a row is inserted.
TInfoTabella listaFiltrata(const char *tabella, const char *descrizione, const char *titolo, const char *filtro)
{
    TInfoTabella t = lista(tabella, descrizione, titolo);
    t.Filtro = QString::fromUtf8(filtro);
    return t;
}

TInfoCampo campo(const char *nome, const char *titolo, int minima, int massima, int larghezza = 0)
{
    TInfoCampo c;
    c.NomeCampo = QString::fromUtf8(nome);
    c.Titolo = QString::fromUtf8(titolo);
    c.LunghezzaMinima = minima;
    c.LunghezzaMassima = massima;
    c.LarghezzaMinima = larghezza;
    return c;
}

} // namespace

// ---- Descriptors -------------------------------------------------------------

QString TInfoTabella::NomeTabella() const
{
    return senzaParentesi(Tabella);
}

// One table may appear more than once, as ListaAllergeni does with three filters, so the table
// name alone does not identify an entry; Tabella and Filtro together do.
QList<TInfoTabella> CreaElencoTabelle(bool occupazionale)
{
    QList<TInfoTabella> elenco;
    elenco << lista("ListaAlimentazione", "Alimentazione", "Alimentazione")
           << listaFiltrata("ListaAllergeni", "Allergeni (Alimenti)", "Allergeni", "IDCategoria=4")
           << listaFiltrata("ListaAllergeni", "Allergeni (Contatto)", "Allergeni", "IDCategoria=5")
           << listaFiltrata("ListaAllergeni", "Allergeni (Inalazione)", "Allergeni", "IDCategoria=6")
           << lista("ListaStatiAlvo", "Alvo", "Alvo")
           << lista("ListaCauseHandicap", "Cause di Handicap", "Causa")
           << lista("ListaCicloMestruale", "Ciclo Mestruale", "Tipo Ciclo")
           << lista("ListaConsumoSostanzeNocive", "Consumo di Sostanze Nocive", "Consumo")
           << lista("ListaContraccettivi", "Contraccettivi", "Contraccettivo");
    TInfoTabella telefoni = lista("ListaDescrizioniTelefono", "Descrizioni Telefoni", "Tipo di telefono");
    // The key column is used in the SELECT, in its ORDER BY and in the check made before a change
    // or deletion, so a table not keyed by "ID" must name its own.
    telefoni.CampoChiave = QStringLiteral("IdTipo");
    elenco << telefoni << lista("ListaDigestione", "Digestione", "Digestione") << lista("ListaDiuresi", "Diuresi", "Diuresi");
    if (!occupazionale) {
        TInfoTabella esenzioni;
        esenzioni.Tabella = QStringLiteral("ListaEsenzioni");
        esenzioni.Descrizione = QStringLiteral("Esenzioni");
        esenzioni.Lookups = false;
        esenzioni.CampoChiave = QStringLiteral("IDEsenzione");
        esenzioni.NumeroCampi = 2;
        esenzioni.Campi[0] = campo("Codice", "Codice", 3, 10, 60);
        esenzioni.Campi[1] = campo("Descrizione", "Nome Esenzione", 1, 255);
        elenco << esenzioni << lista("ListaGradoIstruzione", "Grado di Istruzione", "Grado");
    }
    TInfoTabella patologie = lista("ListaPatologieAnamnesiFamiliare", "Patologie Anamnesi Familiare", "Patologia");
    // Replaces the default maximum of 50, which ControllaCampi would otherwise enforce.
    patologie.Campi[0].LunghezzaMassima = 255;
    elenco << lista("ListaImpegnoLavorativo", "Impegno Lavorativo", "Impegno")
           << lista("ListaIncontinenzaFecale", "Incontinenza Fecale", "Incontinenza")
           << lista("ListaIncontinenzaUrinaria", "Incontinenza Urinaria", "Incontinenza")
           << lista("ListaLivelloSport", "Livelli Sport", "Livello")
           << lista("ListaMenopausa", "Menopausa", "Menopausa")
           << lista("ListaPasti", "Pasti", "Tipo di pasto")
           << patologie
           << lista("ListaPosologia", "Posologie", "Posologie")
           << lista("ListaQuantitativoPasti", "Quantitativi Pasti", "Quantitativo")
           << lista("ListaReazioniAllergie", "Reazioni Allergiche", "Reazione")
           << lista("ListaReparti", "Reparti", "Reparti")
           << lista("ListaRitmoCardiaco", "Ritmo Cardiaco", "Ritmo")
           << lista("ListaSonno", "Sonno", "Tipo di sonno")
           << lista("ListaSport", "Sport", "Sport")
           << lista("ListaStupefacenti", "Stupefacenti", "Stupefacente");

    TInfoTabella udm;
    udm.Tabella = QStringLiteral("ListaUDMLaboratorio");
    udm.Descrizione = QStringLiteral("Unità di Misura");
    udm.CampoChiave = QStringLiteral("IDUDM");
    // The minimum of one character admits a unit such as "g", which the default minimum of three
    // would refuse.
    udm.Campi[0] = campo("Unita", "Unità", 1, 50);
    elenco << udm;

    TInfoTabella vaccini;
    vaccini.Tabella = QStringLiteral("ListaVaccini");
    vaccini.Descrizione = QStringLiteral("Vaccini");
    vaccini.CampoChiave = QStringLiteral("IDVaccino");
    vaccini.NumeroCampi = 2;
    vaccini.Campi[0] = campo("Nome", "Nome", 1, 250);
    vaccini.Campi[1] = campo("Obbligatorio", "Obb.", 0, 0);
    // Makes ControllaCampi store 1 or 0 for this field and skip the text rules.
    vaccini.Campi[1].CheckBox = true;
    vaccini.Campi[1].Controlla = false;
    elenco << vaccini;

    TInfoTabella voci;
    voci.Tabella = QStringLiteral("[Voci Personali]");
    voci.Descrizione = QStringLiteral("Voci personali in fattura");
    voci.Lookups = false;
    voci.CampoChiave = QStringLiteral("IDVocePersonale");
    voci.NumeroCampi = 2;
    voci.Campi[0] = campo("Descrizione", "Descrizione Voce", 3, 10, 60);
    voci.Campi[1] = campo("Tariffa", "Tariffa €", 0, 10);
    voci.Campi[1].Controlla = false;
    // Sends the text through LeggiImporto, so "45,00" is stored as 450000. An empty text is
    // accepted as zero.
    voci.Campi[1].Importo = true;
    elenco << voci;
    return elenco;
}

QList<TInfoTabella> CreaElencoTabelle()
{
    return CreaElencoTabelle(IsVarianteOccupazionale());
}

// Being named here changes three behaviours of TTabValori: deletions are refused, additions stop
// at kMassimoVociBit, and Aggiungi assigns the key itself. A table may join only if its ids
// already run from 1 without gaps.
const QStringList &TabelleLetteComeBit()
{
    // The lists behind the check lists of the general physiological and
    // gynaecological anamnesis.
    static const QStringList tabelle{
        QStringLiteral("ListaStatiAlvo"),          QStringLiteral("ListaIncontinenzaFecale"),
        QStringLiteral("ListaDiuresi"),            QStringLiteral("ListaIncontinenzaUrinaria"),
        QStringLiteral("ListaDigestione"),         QStringLiteral("ListaSonno"),
        QStringLiteral("ListaCicloMestruale"),
    };
    return tabelle;
}

bool TabellaLettaComeBit(const QString &tabella)
{
    return TabelleLetteComeBit().contains(senzaParentesi(tabella), Qt::CaseInsensitive);
}

// ---- Notification ------------------------------------------------------------

NotificatoreTabelle *NotificatoreTabelle::istanza()
{
    // Built on the first call and shared by the whole process. Senders and listeners must both
    // come through here, since a signal from another instance would not reach these connections.
    static NotificatoreTabelle notificatore;
    return &notificatore;
}

void NotificaTabellaModificata(const QString &tabella)
{
    emit NotificatoreTabelle::istanza()->TabellaModificata(senzaParentesi(tabella));
}

// Listeners are matched by table name and not by filter, so a change to one of the allergen lists
// also calls the listeners of the other two. Passing contesto to connect makes Qt drop the
// connection when that object is destroyed, so aggiorna is not called on behalf of a closed
// window.
QMetaObject::Connection AllaModificaTabella(QObject *contesto, const QString &tabella, std::function<void()> aggiorna)
{
    const QString nome = senzaParentesi(tabella);
    return QObject::connect(NotificatoreTabelle::istanza(), &NotificatoreTabelle::TabellaModificata, contesto,
                            [nome, aggiorna = std::move(aggiorna)](const QString &modificata) {
                                if (modificata.compare(nome, Qt::CaseInsensitive) == 0)
                                    aggiorna();
                            });
}

// ---- Values --------------------------------------------------------------------

QString TestoImporto(qint64 decimillesimi)
{
    // The sign is set aside because % keeps the sign of the dividend in C++ and would put a minus
    // among the decimals.
    const bool negativo = decimillesimi < 0;
    const qint64 v = negativo ? -decimillesimi : decimillesimi;
    const qint64 resto = v % 10000;
    QString testo = QString::number(v / 10000) + QLatin1Char(',');
    // Two decimals are enough when the remainder is a whole number of cents; otherwise all four
    // are shown so that nothing is lost. 455000 has remainder 5000 and gives "45,50"; 1250 is not
    // a multiple of 100 and gives "0,1250".
    testo += resto % 100 == 0 ? QStringLiteral("%1").arg(resto / 100, 2, 10, QLatin1Char('0'))
                              : QStringLiteral("%1").arg(resto, 4, 10, QLatin1Char('0'));
    return negativo ? QLatin1Char('-') + testo : testo;
}

namespace {
// num / den rounded half away from zero; den > 0.
qint64 dividiArrotondando(qint64 num, qint64 den)
{
    // Integer division truncates towards zero, so half the divisor is added first and a negative
    // number is handled as its mirror image. With den 100, 12350 gives 12400 / 100 = 124 and
    // -12350 gives -124.
    const qint64 meta = den / 2;
    return num >= 0 ? (num + meta) / den : -((-num + meta) / den);
}
} // namespace

qint64 ArrotondaAlCentesimo(qint64 decimillesimi)
{
    return dividiArrotondando(decimillesimi, 100) * 100;
}

qint64 ImportoPerQuantita(qint64 decimillesimi, int quantita)
{
    // The quantity is widened to 64 bits before the product. The result may still hold fractions
    // of a cent: 12345 x 3 = 37035, to be rounded by the caller where cents are needed.
    return decimillesimi * quantita;
}

// The 10000 combines the 100 of the percentage with the 100 from ten-thousandths to cents, and the
// final x 100 goes back to ten-thousandths. For 22% of 12345: 271590 / 10000 rounds to 27 cents,
// returned as 2700.
qint64 PercentualeImporto(qint64 decimillesimi, int percentuale)
{
    // amount x p / 100 in ten-thousandths, then to the cent: one division,
    // so nothing is rounded twice.
    return dividiArrotondando(decimillesimi * percentuale, 10000) * 100;
}

QString TestoEuro(qint64 decimillesimi)
{
    // Rounding comes before the split, so a carry reaches the euros: 19999 becomes 200 cents and
    // prints as 2,00. The sign is also taken after rounding, so -30 becomes zero and shows no
    // minus.
    const qint64 centesimi = dividiArrotondando(decimillesimi, 100);
    const bool negativo = centesimi < 0;
    const qint64 v = negativo ? -centesimi : centesimi;
    QString interi = QString::number(v / 100);
    // Works from the right so that earlier insertions do not shift later positions: "1234567"
    // takes a point at 4 and then at 1, giving "1.234.567". Stopping at 0 avoids a leading point.
    for (int i = interi.size() - 3; i > 0; i -= 3)
        interi.insert(i, QLatin1Char('.'));
    return QStringLiteral("\u20AC %1%2,%3")
        .arg(negativo ? QStringLiteral("-") : QString(), interi)
        .arg(v % 100, 2, 10, QLatin1Char('0'));
}

bool LeggiImporto(const QString &testo, qint64 &decimillesimi)
{
    QString t = testo;
    t.remove(QChar(0x20AC));
    t.remove(QLatin1Char(' '));
    // An empty field, or one with only the euro sign or blanks, counts as a zero amount and not as
    // an error.
    if (t.isEmpty()) {
        decimillesimi = 0;
        return true;
    }
    // Italian form with "." for thousands and "," for decimals, or a plain
    // "45.50" as a number pad types it.
    static const QRegularExpression italiano(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d{1,9})(?:,(\\d{1,4}))?$"));
    static const QRegularExpression punto(QStringLiteral("^(\\d{1,9})\\.(\\d{1,2})$"));
    // The two forms cannot both claim a point: one or two digits after it are decimals, exactly
    // three are a thousands group. "45.50" is read as 45 and a half, "1.234" as one thousand two
    // hundred and thirty-four.
    QRegularExpressionMatch m = punto.match(t);
    if (!m.hasMatch())
        m = italiano.match(t);
    if (!m.hasMatch())
        return false;
    QString interi = m.captured(1);
    interi.remove(QLatin1Char('.'));
    if (interi.size() > 9)
        return false;
    // Pads on the right to four digits, so that the decimals count ten-thousandths: "5" becomes
    // "5000", and "45,5" gives 450000 + 5000 = 455000.
    const QString decimali = (m.captured(2) + QStringLiteral("0000")).left(4);
    decimillesimi = interi.toLongLong() * 10000 + decimali.toLongLong();
    return true;
}

namespace {
class ValidatoreImportoTabelle : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &testo, int &) const override
    {
        // Works on a copy, so the editor's text and cursor stay as the user left them.
        QString t = testo;
        t.remove(QChar(0x20AC));
        t.remove(QLatin1Char(' '));
        qint64 importo = 0;
        if (LeggiImporto(t, importo))
            return Acceptable;
        // On the way to an amount: thousands being typed, a decimal comma
        // not yet followed by its digits, a point about to take decimals.
        static const QRegularExpression parziale(
            QStringLiteral("^(?:\\d{1,3}(?:\\.\\d{3})*(?:\\.\\d{0,3})?|\\d{1,9}(?:\\.\\d{0,2})?)(?:,\\d{0,4})?$"));
        // "45," and "1.234.5" are Intermediate, because more typing can complete them; a fifth
        // decimal or a letter is Invalid and the editor rejects the keystroke.
        return parziale.match(t).hasMatch() ? Intermediate : Invalid;
    }
};
}

QValidator *CreaValidatoreImporto(QObject *genitore)
{
    return new ValidatoreImportoTabelle(genitore);
}

// Stops at the first field that breaks a rule, so valori is complete only when the outcome is
// Riuscito. It is cleared at the start and must therefore be a different list from immessi.
EsitoTabella ControllaCampi(const TInfoTabella &info, const QVariantList &immessi, QVariantList &valori)
{
    valori.clear();
    for (int i = 0; i < info.NumeroCampi; ++i) {
        const TInfoCampo &c = info.Campi[i];
        // A missing entry yields an invalid QVariant, which then reads as false, as a zero amount
        // or as an empty text depending on the field.
        const QVariant immesso = immessi.value(i);
        // Check boxes and amounts are handled before the length rules, so Controlla and the two
        // lengths matter only for plain texts.
        if (c.CheckBox) {
            valori << (immesso.toBool() ? 1 : 0);
            continue;
        }
        if (c.Importo) {
            qint64 importo = 0;
            if (!LeggiImporto(immesso.toString(), importo))
                return rifiuto(QStringLiteral("Il campo \"%1\" deve contenere un importo valido, ad esempio 45,00")
                                   .arg(c.Titolo));
            valori << importo;
            continue;
        }
        const QString testo = immesso.toString().trimmed();
        if (c.Controlla && testo.size() < c.LunghezzaMinima)
            return rifiuto(QStringLiteral("Il campo \"%1\" deve contenere almeno %2 caratteri").arg(c.Titolo).arg(c.LunghezzaMinima));
        if (c.Controlla && testo.size() > c.LunghezzaMassima)
            return rifiuto(QStringLiteral("Il campo \"%1\" può contenere al massimo %2 caratteri").arg(c.Titolo).arg(c.LunghezzaMassima));
        valori << testo;
    }
    return {};
}

// ---- TTabValori --------------------------------------------------------------

void TTabValori::Imposta(const TInfoTabella &info, const QSqlDatabase &db)
{
    // Reads nothing yet: righe() is 0 until Apri runs. The QSqlDatabase copy is a handle to the
    // same connection, not a new one.
    m_info = info;
    m_db = db;
    m_righe.clear();
}

// The old rows are dropped first, so after a failure the object is empty and does not keep rows of
// an earlier read.
bool TTabValori::Apri(QString *errore)
{
    m_righe.clear();
    // The key is selected first and the fields follow in descriptor order; chiave() and valore()
    // depend on these positions.
    QStringList colonne{identificatorePersTabelle(m_info.CampoChiave)};
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        colonne << identificatorePersTabelle(m_info.Campi[i].NomeCampo);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(colonne.join(QStringLiteral(", ")), identificatorePersTabelle(m_info.Tabella));
    QString campoFiltro;
    QVariant valoreFiltro;
    const bool filtrata = parteFiltro(m_info.Filtro, campoFiltro, valoreFiltro);
    if (filtrata)
        sql += QStringLiteral(" WHERE %1 = ?").arg(identificatorePersTabelle(campoFiltro));
    sql += QStringLiteral(" ORDER BY %1").arg(identificatorePersTabelle(m_info.CampoChiave));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        if (filtrata)
            q.addBindValue(valoreFiltro);
        ok = q.exec();
    }
    if (!ok) {
        if (errore)
            *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QVariantList riga;
        // The bound is inclusive because the key takes column 0, which makes NumeroCampi + 1
        // columns.
        for (int c = 0; c <= m_info.NumeroCampi; ++c)
            riga << q.value(c);
        m_righe << riga;
    }
    return true;
}

QVariant TTabValori::chiave(int riga) const
{
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].value(0) : QVariant();
}

QVariant TTabValori::valore(int riga, int campo) const
{
    // The + 1 skips the key. A row or field beyond the end gives an invalid QVariant, so callers
    // need no range check for those.
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].value(campo + 1) : QVariant();
}

int TTabValori::rigaDiChiave(const QVariant &chiave) const
{
    // A caller with no key, such as one working on an empty table, gets "not found" without a
    // comparison against the rows.
    if (!chiave.isValid())
        return -1;
    for (int r = 0; r < m_righe.size(); ++r)
        if (m_righe[r].value(0) == chiave)
            return r;
    return -1;
}

EsitoTabella TTabValori::PuoEliminare() const
{
    if (TabellaLettaComeBit(m_info.Tabella))
        return rifiuto(kEliminaBitRifiutata);
    return {};
}

// Ordinary lists have no limit and return without a query. For a bit list the filter is not
// applied, since the limit concerns the ids of the whole table.
EsitoTabella TTabValori::PuoAggiungere() const
{
    if (!TabellaLettaComeBit(m_info.Tabella))
        return {};
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(%1), 0) FROM %2")
                    .arg(identificatorePersTabelle(m_info.CampoChiave), identificatorePersTabelle(m_info.Tabella)))
        || !q.next())
        return erroreDb(QStringLiteral("Impossibile leggere la tabella"), q.lastError().text());
    // The highest id counts too: bit 31 is the last one an integer field holds.
    if (q.value(0).toInt() >= kMassimoVociBit || q.value(1).toInt() >= kMassimoVociBit)
        return rifiuto(kTroppeVociBit.arg(kMassimoVociBit));
    return {};
}

EsitoTabella TTabValori::Aggiungi(const QVariantList &valori)
{
    const QString azione = QStringLiteral("Impossibile salvare la voce");
    // The write lock from the start: the next bit below is drawn from the
    // entries stored, and the count checked again, with no other writer in
    // between.
    Transazione t(m_db);
    QString errore;
    if (!t.iniziaScrittura(&errore))
        return erroreDb(azione, errore);
    // Between the start of the transaction and its commit, early returns go through this helper or
    // the next one, so the transaction is told of the failure. This one keeps the refusal as it
    // is; the other builds a database error.
    const auto annulla = [&t](EsitoTabella esito) {
        t.fallisci(QString(), nullptr);
        return esito;
    };
    const auto fallita = [&](const QString &motivo) {
        t.fallisci(motivo, &errore);
        return erroreDb(azione, errore);
    };
    // Checked again inside the transaction: another workstation may have
    // added entries since the window read the list.
    EsitoTabella ammesso = PuoAggiungere();
    if (!ammesso.riuscito())
        return annulla(ammesso);

    QStringList colonne;
    QVariantList parametri;
    const bool bit = TabellaLettaComeBit(m_info.Tabella);
    QVariant nuovaChiave;
    if (bit) {
        // The next bit, never a gap: the check lists map an entry's position
        // to its bit.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                        .arg(identificatorePersTabelle(m_info.CampoChiave), identificatorePersTabelle(m_info.Tabella)))
            || !q.next())
            return fallita(q.lastError().text());
        nuovaChiave = q.value(0).toLongLong();
        colonne << identificatorePersTabelle(m_info.CampoChiave);
        parametri << nuovaChiave;
    }
    for (int i = 0; i < m_info.NumeroCampi; ++i) {
        colonne << identificatorePersTabelle(m_info.Campi[i].NomeCampo);
        parametri << valori.value(i);
    }
    QString campoFiltro;
    QVariant valoreFiltro;
    // Without this column the new row would fall outside its own list: Apri filters on the same
    // value and would not find it.
    if (parteFiltro(m_info.Filtro, campoFiltro, valoreFiltro)) {
        colonne << identificatorePersTabelle(campoFiltro);
        parametri << valoreFiltro;
    }
    QStringList segnaposto;
    // One placeholder per column. The values are bound by position, so colonne and parametri must
    // always be extended together and in the same order.
    for (int i = 0; i < colonne.size(); ++i)
        segnaposto << QStringLiteral("?");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(identificatorePersTabelle(m_info.Tabella), colonne.join(QStringLiteral(", ")), segnaposto.join(QStringLiteral(", ")))))
        return fallita(q.lastError().text());
    for (const QVariant &p : std::as_const(parametri))
        q.addBindValue(p);
    if (!q.exec())
        return fallita(q.lastError().text());
    // Outside the bit lists the database assigns the key, which is read back here so that the
    // caller can select the new row.
    if (!nuovaChiave.isValid())
        nuovaChiave = q.lastInsertId();
    if (!t.conferma(&errore))
        return erroreDb(azione, errore);
    // Sent only after the commit, so that a listener reading the table again finds the new row.
    NotificaTabellaModificata(m_info.Tabella);
    EsitoTabella esito;
    esito.chiave = nuovaChiave;
    return esito;
}

RigaLetta TTabValori::rigaLetta(const QVariant &chiave) const
{
    RigaLetta letta;
    letta.tabella = m_info.NomeTabella();
    letta.colonnaChiave = senzaParentesi(m_info.CampoChiave);
    letta.chiave = chiave;
    // The list's own filter is part of what was read: a row moved to
    // another list is no longer this one's.
    QString campoFiltro;
    QVariant valoreFiltro;
    if (parteFiltro(m_info.Filtro, campoFiltro, valoreFiltro))
        letta.valori.append({senzaParentesi(campoFiltro), valoreFiltro});
    const int riga = rigaDiChiave(chiave);
    // With the key absent from the cached rows there are no field values to compare, so only the
    // key, the filter if there is one, and a general description are passed on.
    if (riga < 0) {
        letta.descrizione = QStringLiteral("la voce della lista «%1»").arg(m_info.Descrizione);
        return letta;
    }
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        letta.valori.append({senzaParentesi(m_info.Campi[i].NomeCampo), valore(riga, i)});
    letta.descrizione = QStringLiteral("la voce «%1» della lista «%2»").arg(valore(riga, 0).toString(), m_info.Descrizione);
    return letta;
}

EsitoTabella TTabValori::Modifica(const QVariant &chiave, const QVariantList &valori)
{
    const QString azione = QStringLiteral("Impossibile salvare la voce");
    QList<QPair<QString, QVariant>> nuovi;
    // Plain names without quotes here, unlike in Aggiungi, because they are handed to aggiornaRiga
    // and not put into SQL text at this point.
    for (int i = 0; i < m_info.NumeroCampi; ++i)
        nuovi.append({senzaParentesi(m_info.Campi[i].NomeCampo), valori.value(i)});
    Transazione t(m_db);
    QString errore;
    if (!t.inizia(&errore))
        return erroreDb(azione, errore);
    // The expected values come from the rows cached by Apri, not from a fresh read, which is how a
    // change made elsewhere since then is noticed. A second change to the same row without a new
    // Apri would compare against the old values.
    if (!t.aggiornaRiga(rigaLetta(chiave), nuovi, &errore))
        return t.modificataAltrove() ? EsitoTabella{EsitoTabella::ModificataAltrove, errore, {}} : erroreDb(azione, errore);
    if (!t.conferma(&errore))
        return erroreDb(azione, errore);
    NotificaTabellaModificata(m_info.Tabella);
    EsitoTabella esito;
    esito.chiave = chiave;
    return esito;
}

EsitoTabella TTabValori::Elimina(const QVariant &chiave)
{
    // The rule is checked before a transaction is opened, so a refusal costs no database work and
    // holds even if the window offered the command.
    EsitoTabella ammesso = PuoEliminare();
    if (!ammesso.riuscito())
        return ammesso;
    const QString azione = QStringLiteral("Impossibile eliminare la voce");
    // Kept in a variable because it serves twice: as the condition of the deletion and to name the
    // entry in the message when another workstation got there first.
    const RigaLetta letta = rigaLetta(chiave);
    Transazione t(m_db);
    QString errore;
    if (!t.inizia(&errore))
        return erroreDb(azione, errore);
    if (!t.cancellaRiga(letta, &errore))
        return t.modificataAltrove() ? EsitoTabella{EsitoTabella::ModificataAltrove, MessaggioEliminazioneAltrove(letta), {}}
                                     : erroreDb(azione, errore);
    if (!t.conferma(&errore))
        return erroreDb(azione, errore);
    NotificaTabellaModificata(m_info.Tabella);
    return {};
}
