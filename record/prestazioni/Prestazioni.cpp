/*
 * Holds one service in memory while it is edited, writes it back in one transaction, and turns its
 * stored codes into the texts the windows show. ApriNuova or Apri comes first, since they set the
 * connection that Salva and SottoesamiDisponibili use. Apri keeps two copies of what it reads: the
 * public lists, which the editor changes, and the rows as read. Salva compares the two to tell
 * which rows to insert, update, delete or leave alone. After the commit it calls Apri again, so
 * that the next save starts from the rows as stored.
 */
#include "record/prestazioni/Prestazioni.h"
#include "core/archivi/Transazione.h"
#include "platform/SqliteItaliano.h"

#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kTabPrestazioni = QStringLiteral("Prestazioni");
const QString kTabSottoesami = QStringLiteral("Prestazioni Composte-Singole");
const QString kTabValori = QStringLiteral("Valori di Riferimento");
const QString kChiaveUltimoCodice = QStringLiteral("UltimoCodicePrestazione");

// The columns of a service the editor reads and writes. Selezionato is the
// request selection's scratch mark: neither read nor written here, so that
// marking a service elsewhere never makes a save of it fail.
const QStringList &colonnePrestazione()
{
    // The order matters: valoriPrestazione pairs its values with these names by position, so a
    // column added here needs its value at the same place there.
    static const QStringList c{QStringLiteral("CodicePrestazione"), QStringLiteral("Descrizione"),
                               QStringLiteral("Abbreviazione"), QStringLiteral("TipoPrestazione"),
                               QStringLiteral("CodiceNom96"), QStringLiteral("BrancaSiss"),
                               QStringLiteral("Tariffa"), QStringLiteral("IDNota"),
                               QStringLiteral("Concedibile"), QStringLiteral("IDCategoria"),
                               QStringLiteral("TipoValore"), QStringLiteral("IDUDM"),
                               QStringLiteral("IDGruppoEnumerativo")};
    return c;
}

const QStringList &colonneValore()
{
    // Paired by position with the list in valoriRiferimento. Apri also selects these columns in
    // this order after IDValore, so the name at index i is result column i + 1.
    static const QStringList c{QStringLiteral("CodicePrestazione"), QStringLiteral("Sesso"),
                               QStringLiteral("IDClasseEta"), QStringLiteral("EtaMin"),
                               QStringLiteral("EtaMax"), QStringLiteral("TipoIntervallo"),
                               QStringLiteral("ValoreMin"), QStringLiteral("ValoreMax"),
                               QStringLiteral("IDValoreEnumerativo"), QStringLiteral("ValoreAltro")};
    return c;
}

QVariant testoONull(const QString &s)
{
    // An empty text is stored as NULL. Apri reads NULL back as an empty string, so the field looks
    // the same to the editor after a save.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QList<QPair<QString, QVariant>> valoriPrestazione(const Prestazione &p, qint64 codice)
{
    // The code comes as an argument because p.CodicePrestazione is still 0 while Salva stores a
    // new service. Concedibile becomes 1 or 0, the form its INTEGER column holds.
    const QList<QVariant> v{codice, p.Descrizione, testoONull(p.Abbreviazione), p.TipoPrestazione,
                            testoONull(p.CodiceNom96), p.BrancaSiss, p.Tariffa, p.IDNota,
                            p.Concedibile ? 1 : 0, p.IDCategoria, p.TipoValore, p.IDUDM, p.IDGruppoEnumerativo};
    QList<QPair<QString, QVariant>> r;
    for (int i = 0; i < v.size(); ++i)
        r.append({colonnePrestazione()[i], v[i]});
    return r;
}

QList<QPair<QString, QVariant>> valoriRiferimento(const ValoreRiferimento &v, qint64 codice)
{
    // As in valoriPrestazione, the code is passed in: ValoreRiferimento does not hold the service
    // it belongs to.
    const QList<QVariant> x{codice, v.Sesso, v.IDClasseEta, v.EtaMin, v.EtaMax, v.TipoIntervallo,
                            v.ValoreMin, v.ValoreMax, v.IDValoreEnumerativo, testoONull(v.ValoreAltro)};
    QList<QPair<QString, QVariant>> r;
    for (int i = 0; i < x.size(); ++i)
        r.append({colonneValore()[i], x[i]});
    return r;
}

bool inserisci(const QSqlDatabase &db, const QString &tabella, const QList<QPair<QString, QVariant>> &valori,
               QVariant *id, QString *errore)
{
    // Table and column names go through IdentificatoreSql because some contain spaces and a
    // hyphen. The values are bound as parameters, in the same order as the names.
    QStringList colonne, segnaposti;
    for (const auto &c : valori) {
        colonne << IdentificatoreSql(c.first);
        segnaposti << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(IdentificatoreSql(tabella), colonne.join(QStringLiteral(", ")),
                            segnaposti.join(QStringLiteral(", "))))) {
        *errore = q.lastError().text();
        return false;
    }
    for (const auto &c : valori)
        q.addBindValue(c.second);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    // The new key is handed back when the caller gives a place for it; Salva passes nullptr for
    // sub-exams and reference values and gets those keys by reading the service again.
    if (id)
        *id = q.lastInsertId();
    return true;
}

QVariant numeroONull(const QVariant &v)
{
    // A NULL column can come back as a null variant that still carries a type. Turning it into a
    // plain invalid variant makes it equal to a field that was never set.
    return v.isNull() ? QVariant() : v;
}

QString nomePrestazione(const Prestazione &p)
{
    return QStringLiteral("la prestazione \"%1\"").arg(p.Descrizione);
}

} // namespace

Prestazione NuovaPrestazione(int brancaScelta)
{
    Prestazione p;
    // 99 is a choice of the list and no real branch, so it must not reach the column: 99 gives 0,
    // while 7 stays 7.
    p.BrancaSiss = brancaScelta == kBrancaTutte ? 0 : brancaScelta;
    return p;
}

QString TestoTipoPrestazione(const QString &tipo)
{
    if (tipo == QLatin1String("S"))
        return QStringLiteral("Singolo");
    if (tipo == QLatin1String("E"))
        return QStringLiteral("Sottoesame");
    if (tipo == QLatin1String("C"))
        return QStringLiteral("Composto");
    return QString();
}

QString TestoTariffa(qint64 decimillesimi)
{
    // The sign is taken off first, so that the division and the remainder below work on a positive
    // number, and is put back before the euro sign.
    const bool negativo = decimillesimi < 0;
    const qint64 v = negativo ? -decimillesimi : decimillesimi;
    QString interi = QString::number(v / 10000);
    // Dots go in from the right, which keeps the positions still to come valid: "1234567" becomes
    // "1234.567" at 4, then "1.234.567" at 1. Stopping at 0 keeps "123" free of a leading dot.
    for (int i = int(interi.size()) - 3; i > 0; i -= 3)
        interi.insert(i, QLatin1Char('.'));
    const qint64 resto = v % 10000;
    // Whole cents take two digits, anything finer takes four. 12345000 leaves 5000, which gives
    // "50" and "€ 1.234,50"; 1250 leaves 1250, which is not a multiple of 100, and gives "€
    // 0,1250". The zero padding keeps 5 cents as "05".
    const QString decimali = resto % 100 == 0 ? QStringLiteral("%1").arg(resto / 100, 2, 10, QLatin1Char('0'))
                                              : QStringLiteral("%1").arg(resto, 4, 10, QLatin1Char('0'));
    return (negativo ? QStringLiteral("-€ ") : QStringLiteral("€ ")) + interi + QLatin1Char(',') + decimali;
}

bool MostraSottoesami(const Prestazione &p)
{
    return p.TipoPrestazione == QLatin1String("C");
}

bool MostraValoriRiferimento(const Prestazione &p)
{
    // Both single services and sub-exams qualify, as long as they have no branch. Salva uses the
    // same test, so giving an exam a branch or making it composite removes its stored reference
    // values.
    return p.BrancaSiss == 0 && p.TipoPrestazione != QLatin1String("C");
}

QString ControllaTipologiaRisultati(const Prestazione &p)
{
    // A service that shows no reference values needs neither unit nor group, so it passes whatever
    // its TipoValore is.
    if (!MostraValoriRiferimento(p))
        return QString();
    // Type "N" needs a unit and type "E" a group; type "A" is free text and needs neither.
    if (p.TipoValore == QLatin1String("N") && p.IDUDM.isNull())
        return kMancaUnita;
    if (p.TipoValore == QLatin1String("E") && p.IDGruppoEnumerativo.isNull())
        return kMancaGruppo;
    return QString();
}

// ---- Reference values --------------------------------------------------------

bool LeggiListeValori(const QSqlDatabase &db, ListeValori &liste, QString *errore)
{
    // The lists are emptied before reading, so nothing from an earlier call remains. If a later
    // query fails, those already read stay filled.
    liste = ListeValori();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT IDClasseEta, Descrizione FROM Lookups.ListaClassiDiEtaValoriNormali"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        liste.classiEta.insert(q.value(0).toInt(), q.value(1).toString());
    if (!q.exec(QStringLiteral("SELECT IDUDM, Unita FROM Lookups.ListaUDMLaboratorio"))) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next())
        liste.unita.insert(q.value(0).toInt(), q.value(1).toString());
    if (!q.exec(QStringLiteral("SELECT IDGruppoEnumerativo, IDValoreEnumerativo, Descrizione"
                               " FROM Lookups.ListaEnumerativiLaboratorio"))) {
        *errore = q.lastError().text();
        return false;
    }
    // The key needs both numbers, because ValoriDiRifStr looks a value up within the group of its
    // exam.
    while (q.next())
        liste.enumerativi.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toString());
    return true;
}

QString SessoStr(const ValoreRiferimento &v)
{
    if (v.Sesso == QLatin1String("F"))
        return QStringLiteral("Donne");
    if (v.Sesso == QLatin1String("M"))
        return QStringLiteral("Uomini");
    if (v.Sesso == QLatin1String("E"))
        return QStringLiteral("Uomini e Donne");
    return QString();
}

QString TestoNumero(const QVariant &numero)
{
    if (numero.isNull())
        return QString();
    QLocale italiano(QLocale::Italian, QLocale::Italy);
    // No thousands dots, and only the digits needed to read the same number back: 1234.5 gives
    // "1234,5" and 0.5 gives "0,5".
    italiano.setNumberOptions(QLocale::OmitGroupSeparator);
    return italiano.toString(numero.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString EtaStr(const ValoreRiferimento &v, const ListeValori &liste)
{
    // Class 0 is any age and class 6 uses the bounds of the row itself, so 18 and 65 give "18 - 65
    // anni". The other classes take their text from the list, and an unknown one gives an empty
    // text.
    if (v.IDClasseEta == 0)
        return QStringLiteral(" Qualsiasi");
    if (v.IDClasseEta == 6)
        return QStringLiteral("%1 - %2 anni").arg(v.EtaMin.toString(), v.EtaMax.toString());
    return liste.classiEta.value(v.IDClasseEta);
}

QString ValoriDiRifStr(const ValoreRiferimento &v, const Prestazione &esame, const ListeValori &liste)
{
    if (esame.TipoValore == QLatin1String("N")) {
        // The unit comes from the exam, so changing it changes the text of all its values at once.
        // A unit that is not in the list leaves that place empty.
        const QString unita = esame.IDUDM.isNull() ? QString() : liste.unita.value(esame.IDUDM.toInt());
        // "M" shows both bounds, "I" only the upper and "S" only the lower. With 10 and 20, "M"
        // reads "10 - 20", "I" reads "Inferiore a 20" and "S" reads "Superiore a 10", each
        // followed by the unit.
        if (v.TipoIntervallo == QLatin1String("M"))
            return QStringLiteral("%1 - %2 %3").arg(TestoNumero(v.ValoreMin), TestoNumero(v.ValoreMax), unita);
        if (v.TipoIntervallo == QLatin1String("I"))
            return QStringLiteral("Inferiore a %1 %2").arg(TestoNumero(v.ValoreMax), unita);
        if (v.TipoIntervallo == QLatin1String("S"))
            return QStringLiteral("Superiore a %1 %2").arg(TestoNumero(v.ValoreMin), unita);
        return QString();
    }
    if (esame.TipoValore == QLatin1String("E")) {
        if (esame.IDGruppoEnumerativo.isNull())
            return QString();
        // The group is that of the exam as edited now, so a value chosen under another group gives
        // an empty text when the new pair is not in the list.
        return liste.enumerativi.value({esame.IDGruppoEnumerativo.toInt(), v.IDValoreEnumerativo});
    }
    if (esame.TipoValore == QLatin1String("A"))
        return v.ValoreAltro;
    return QString();
}

// ---- The service being edited ------------------------------------------------

void SchedaPrestazione::ApriNuova(const QSqlDatabase &db, int brancaScelta)
{
    m_db = db;
    Dati = NuovaPrestazione(brancaScelta);
    Sottoesami.clear();
    Valori.clear();
    // With no rows read, Salva has nothing to compare, update or delete, and everything in the
    // lists is inserted.
    m_riga = RigaLetta();
    m_sottoesamiLetti.clear();
    m_valoriLetti.clear();
}

bool SchedaPrestazione::Apri(const QSqlDatabase &db, const QVariant &id, bool *trovata, QString *errore)
{
    m_db = db;
    // Everything is read into local variables and moved to the members at the end, so a failed
    // read or a missing row leaves the service held before as it was.
    RigaLetta riga;
    if (!LeggiRiga(db, kTabPrestazioni, QStringLiteral("ID"), id, colonnePrestazione(), &riga, trovata, errore))
        return false;
    // A missing row is not a failed read: the result is true and errore is not set here, so the
    // caller must look at *trovata as well.
    if (!*trovata)
        return true;
    Prestazione p;
    p.ID = id;
    p.CodicePrestazione = riga.valore(QStringLiteral("CodicePrestazione")).toLongLong();
    p.Descrizione = riga.valore(QStringLiteral("Descrizione")).toString();
    p.Abbreviazione = riga.valore(QStringLiteral("Abbreviazione")).toString();
    p.TipoPrestazione = riga.valore(QStringLiteral("TipoPrestazione")).toString();
    p.CodiceNom96 = riga.valore(QStringLiteral("CodiceNom96")).toString();
    p.BrancaSiss = riga.valore(QStringLiteral("BrancaSiss")).toInt();
    p.Tariffa = riga.valore(QStringLiteral("Tariffa")).toLongLong();
    // IDNota, IDUDM and IDGruppoEnumerativo stay variants because "none chosen" has to remain
    // distinct from a number; ControllaTipologiaRisultati tests the last two for null.
    p.IDNota = numeroONull(riga.valore(QStringLiteral("IDNota")));
    p.Concedibile = riga.valore(QStringLiteral("Concedibile")).toInt() != 0;
    p.IDCategoria = riga.valore(QStringLiteral("IDCategoria")).toInt();
    p.TipoValore = riga.valore(QStringLiteral("TipoValore")).toString();
    p.IDUDM = numeroONull(riga.valore(QStringLiteral("IDUDM")));
    p.IDGruppoEnumerativo = numeroONull(riga.valore(QStringLiteral("IDGruppoEnumerativo")));
    riga.descrizione = nomePrestazione(p);

    QList<Sottoesame> sottoesami;
    QList<RigaLetta> sottoesamiLetti;
    QSqlQuery q(db);
    // The LEFT JOIN keeps a link whose single service is no longer in the catalogue. It appears
    // with an empty description and can still be removed; an inner join would hide it.
    q.prepare(QStringLiteral("SELECT s.IDAssociazione, s.CodiceComposta, s.CodiceSingola, p.Descrizione"
                             " FROM \"Prestazioni Composte-Singole\" s"
                             " LEFT JOIN Prestazioni p ON p.CodicePrestazione = s.CodiceSingola"
                             " WHERE s.CodiceComposta = ? ORDER BY s.IDAssociazione"));
    q.addBindValue(p.CodicePrestazione);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        Sottoesame s{q.value(0), q.value(2).toLongLong(), q.value(3).toString()};
        sottoesami << s;
        RigaLetta l;
        l.tabella = kTabSottoesami;
        l.colonnaChiave = QStringLiteral("IDAssociazione");
        l.chiave = s.IDAssociazione;
        // The codes are kept as the query returned them, for Salva to hand to cancellaRiga if the
        // link is removed.
        l.valori = {{QStringLiteral("CodiceComposta"), q.value(1)}, {QStringLiteral("CodiceSingola"), q.value(2)}};
        l.descrizione = QStringLiteral("il sottoesame \"%1\" di %2").arg(s.Descrizione, nomePrestazione(p));
        sottoesamiLetti << l;
    }

    QList<ValoreRiferimento> valori;
    QList<RigaLetta> valoriLetti;
    QStringList nomi;
    for (const QString &c : colonneValore())
        nomi << IdentificatoreSql(c);
    q.prepare(QStringLiteral("SELECT IDValore, %1 FROM \"Valori di Riferimento\" WHERE CodicePrestazione = ?"
                             " ORDER BY IDValore")
                  .arg(nomi.join(QStringLiteral(", "))));
    q.addBindValue(p.CodicePrestazione);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    while (q.next()) {
        ValoreRiferimento v;
        v.IDValore = q.value(0);
        // Column 1 is the service code, already known from the row above, so the fields start at
        // 2.
        v.Sesso = q.value(2).toString();
        v.IDClasseEta = q.value(3).toInt();
        v.EtaMin = numeroONull(q.value(4));
        v.EtaMax = numeroONull(q.value(5));
        v.TipoIntervallo = q.value(6).toString();
        // A bound that is present is held as a double, and NULL stays an invalid variant so that
        // it is not taken for 0.
        v.ValoreMin = q.value(7).isNull() ? QVariant() : QVariant(q.value(7).toDouble());
        v.ValoreMax = q.value(8).isNull() ? QVariant() : QVariant(q.value(8).toDouble());
        v.IDValoreEnumerativo = q.value(9).toInt();
        v.ValoreAltro = q.value(10).toString();
        valori << v;
        RigaLetta l;
        l.tabella = kTabValori;
        l.colonnaChiave = QStringLiteral("IDValore");
        l.chiave = v.IDValore;
        // The row as read keeps the raw column values, including the service code, under the same
        // names that valoriRiferimento uses, so the two can be compared in Salva.
        for (int i = 0; i < colonneValore().size(); ++i)
            l.valori.append({colonneValore()[i], q.value(i + 1)});
        l.descrizione = QStringLiteral("i valori di riferimento di %1").arg(nomePrestazione(p));
        valoriLetti << l;
    }

    // From here nothing can fail, so the editable lists and the rows they came from change
    // together and always describe the same reading.
    Dati = p;
    Sottoesami = sottoesami;
    Valori = valori;
    m_riga = riga;
    m_sottoesamiLetti = sottoesamiLetti;
    m_valoriLetti = valoriLetti;
    return true;
}

bool SchedaPrestazione::SottoesamiDisponibili(const QString &cerca, QList<Sottoesame> &righe, QString *errore) const
{
    righe.clear();
    QString sql = QStringLiteral("SELECT CodicePrestazione, Descrizione FROM Prestazioni WHERE TipoPrestazione = 'E'");
    // A blank search puts no condition on the description and lists all the sub-exams.
    const bool filtra = !cerca.trimmed().isEmpty();
    if (filtra)
        sql += QStringLiteral(" AND Descrizione LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY Descrizione COLLATE ITALIANO, CodicePrestazione");
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // The wildcard is added after the escaping, so it is the one "%" that acts as such: "ves"
    // looks for "ves%", descriptions that start with it.
    if (filtra)
        q.addBindValue(EscapeLike(cerca) + QLatin1Char('%'));
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    // The components are those of the window, saved or not.
    QSet<qint64> presenti;
    for (const Sottoesame &s : Sottoesami)
        presenti.insert(s.CodiceSingola);
    // Rows already among the components are skipped. The others get an invalid IDAssociazione,
    // which marks them as links not stored yet.
    while (q.next()) {
        const qint64 codice = q.value(0).toLongLong();
        if (!presenti.contains(codice))
            righe.append({QVariant(), codice, q.value(1).toString()});
    }
    return true;
}

void SchedaPrestazione::AggiungiSottoesame(const Sottoesame &s)
{
    // A code already present is ignored, so adding the same sub-exam twice leaves one link.
    for (const Sottoesame &c : std::as_const(Sottoesami))
        if (c.CodiceSingola == s.CodiceSingola)
            return;
    // The link always starts without a key. A stored sub-exam removed and added again is therefore
    // a new link: Salva deletes the old row and inserts another.
    Sottoesami.append({QVariant(), s.CodiceSingola, s.Descrizione});
}

void SchedaPrestazione::RimuoviSottoesame(int indice)
{
    // An index outside the list does nothing. The removal is in memory; the row stays among those
    // read, which is how Salva knows it must be deleted.
    if (indice >= 0 && indice < Sottoesami.size())
        Sottoesami.removeAt(indice);
}

bool AssegnaCodicePrestazione(const QSqlDatabase &db, qint64 *codice, QString *errore)
{
    QSqlQuery q(db);
    // Written first: from here on this connection holds the right to write,
    // and another workstation's draw waits for this transaction to end.
    q.prepare(QStringLiteral("INSERT INTO InfoArchivio (Chiave, Valore) SELECT ?, '0'"
                             " WHERE NOT EXISTS (SELECT 1 FROM InfoArchivio WHERE Chiave = ?)"));
    // The key is bound twice, once for the row to insert and once for the test. When the row
    // exists nothing is added, but the statement still takes SQLite's write lock.
    q.addBindValue(kChiaveUltimoCodice);
    q.addBindValue(kChiaveUltimoCodice);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    // Two scalar subqueries give exactly one row even when the catalogue is empty; the missing
    // maximum is then NULL and counts as 0.
    q.prepare(QStringLiteral("SELECT (SELECT MAX(CodicePrestazione) FROM Prestazioni),"
                             " (SELECT Valore FROM InfoArchivio WHERE Chiave = ?)"));
    q.addBindValue(kChiaveUltimoCodice);
    if (!q.exec() || !q.next()) {
        *errore = q.lastError().text();
        return false;
    }
    // With 120 as the highest code in the catalogue and 125 as the last one drawn, the next is
    // 126. An empty catalogue with the mark at "0" gives 1. Valore is text, hence the conversion
    // through a string.
    const qint64 massimo = qMax(q.value(0).toLongLong(), q.value(1).toString().toLongLong());
    q.finish();
    *codice = massimo + 1;
    // The mark moves in the same transaction as the service that takes the code, so the two are
    // stored or undone together.
    q.prepare(QStringLiteral("UPDATE InfoArchivio SET Valore = ? WHERE Chiave = ?"));
    q.addBindValue(QString::number(*codice));
    q.addBindValue(kChiaveUltimoCodice);
    if (!q.exec()) {
        *errore = q.lastError().text();
        return false;
    }
    return true;
}

EsitoSalvataggio SchedaPrestazione::Salva()
{
    EsitoSalvataggio esito;
    Transazione t(m_db);
    QString errore;
    // Turns a failure into the result for the caller. Statements run directly here report to
    // t.fallisci before reaching it, while the calls on t itself come straight to it. A row
    // changed elsewhere keeps its own message; other errors get the name of the service in front.
    const auto fallito = [&](const QString &motivo) {
        if (t.modificataAltrove()) {
            esito.tipo = EsitoSalvataggio::ModificataAltrove;
            esito.messaggio = motivo;
        } else {
            esito.tipo = EsitoSalvataggio::ErroreDatabase;
            esito.messaggio = QStringLiteral("Impossibile salvare la prestazione \"%1\".\n%2").arg(Dati.Descrizione, motivo);
        }
        return esito;
    };
    if (!t.inizia(&errore))
        return fallito(errore);

    // The key and code are kept in local variables until the commit. If the save fails, Dati still
    // counts as new and a second attempt draws a code again.
    QVariant id = Dati.ID;
    qint64 codice = Dati.CodicePrestazione;
    if (Nuova()) {
        if (!AssegnaCodicePrestazione(m_db, &codice, &errore))
        {
            t.fallisci(errore, &errore);
            return fallito(errore);
        }
        // The row goes in before its sub-exams and values, which need the code just drawn; the key
        // returned in id serves to read the service back.
        if (!inserisci(m_db, kTabPrestazioni, valoriPrestazione(Dati, codice), &id, &errore)) {
            t.fallisci(errore, &errore);
            return fallito(errore);
        }
    } else {
        const auto nuovi = valoriPrestazione(Dati, codice);
        // An unchanged row is not written, so a save that touches only sub-exams or values does
        // not update the service itself.
        if (!m_riga.contieneGia(nuovi)) {
            if (!t.aggiornaRiga(m_riga, nuovi, &errore))
                return fallito(errore);
        } else {
            // Nothing changed in the row itself, but its sub-exams and values
            // must not be written for a service deleted meanwhile.
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM Prestazioni WHERE ID = ? AND CodicePrestazione = ?"));
            q.addBindValue(id);
            q.addBindValue(codice);
            if (!q.exec() || !q.next()) {
                t.fallisci(q.lastError().text(), &errore);
                return fallito(errore);
            }
            // A service that has gone is refused as a changed row, through rifiutaRigaCambiata,
            // and not as a failed query.
            if (q.value(0).toInt() != 1) {
                t.rifiutaRigaCambiata(m_riga, &errore);
                return fallito(errore);
            }
        }
    }

    // Sub-exams: the links removed, then the ones added.
    QSet<qint64> tenuti;
    // Stored links still in the window. If 4, 5 and 6 were read and the window holds 4, 6 and one
    // new, then 5 is deleted and one row is inserted.
    for (const Sottoesame &s : std::as_const(Sottoesami))
        if (s.IDAssociazione.isValid())
            tenuti.insert(s.IDAssociazione.toLongLong());
    for (const RigaLetta &l : std::as_const(m_sottoesamiLetti))
        if (!tenuti.contains(l.chiave.toLongLong()) && !t.cancellaRiga(l, &errore))
            return fallito(errore);
    for (const Sottoesame &s : std::as_const(Sottoesami))
        if (!s.IDAssociazione.isValid()
            && !inserisci(m_db, kTabSottoesami,
                          {{QStringLiteral("CodiceComposta"), codice}, {QStringLiteral("CodiceSingola"), s.CodiceSingola}},
                          nullptr, &errore)) {
            t.fallisci(errore, &errore);
            return fallito(errore);
        }

    // Reference values: only an exam without branch has them.
    const bool conValori = MostraValoriRiferimento(Dati);
    // Stored values still in the window, by key. It stays empty when the service shows no
    // reference values, so the loop below deletes all the rows read. The pointers refer to Valori,
    // which must not change while they are in use.
    QHash<qint64, const ValoreRiferimento *> attuali;
    if (conValori)
        for (const ValoreRiferimento &v : std::as_const(Valori))
            if (v.IDValore.isValid())
                attuali.insert(v.IDValore.toLongLong(), &v);
    // Each row read ends in one of three ways: deleted when its value is gone, left alone when the
    // contents are the same, updated otherwise.
    for (const RigaLetta &l : std::as_const(m_valoriLetti)) {
        const ValoreRiferimento *v = attuali.value(l.chiave.toLongLong());
        if (!v) {
            if (!t.cancellaRiga(l, &errore))
                return fallito(errore);
            continue;
        }
        const auto nuovi = valoriRiferimento(*v, codice);
        if (!l.contieneGia(nuovi) && !t.aggiornaRiga(l, nuovi, &errore))
            return fallito(errore);
    }
    // Values without a key are new. The test on conValori also keeps values typed earlier from
    // being stored once the service has become composite or has taken a branch.
    if (conValori)
        for (const ValoreRiferimento &v : std::as_const(Valori))
            if (!v.IDValore.isValid() && !inserisci(m_db, kTabValori, valoriRiferimento(v, codice), nullptr, &errore)) {
                t.fallisci(errore, &errore);
                return fallito(errore);
            }

    // Until this succeeds nothing counts as saved, and a failure here is reported like those
    // before it.
    if (!t.conferma(&errore))
        return fallito(errore);

    // The rows as now stored become the rows read.
    bool trovata = false;
    // Reading again gives the new rows their keys; without them a second save would insert the
    // same links and values twice.
    if (!Apri(m_db, id, &trovata, &errore) || !trovata) {
        // Saved, but not read back: the save stands all the same.
        Dati.ID = id;
        Dati.CodicePrestazione = codice;
    }
    return esito;
}
