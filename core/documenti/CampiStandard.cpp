/*
 * Finds the value of a template placeholder in the archive and tells whether the program can
 * answer it at all. GetFieldValueFromDatabase brings the tag to a plain lower-case key and tries
 * the patient, then the physician, then the company, going on only while conosciuta comes back
 * false. An empty value with conosciuta true is an answer in its own right, different from an
 * unknown key. Nothing is kept between calls: each one asks again for the records it needs.
 */
#include "core/documenti/CampiStandard.h"
#include "core/archivi/DatiStile.h"
#include "core/avvio/Globali.h"
#include "core/routine/Common.h"
#include "core/utenti/MedicoDelPaziente.h"
#include "platform/Orologio.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// A field that is missing or NULL gives empty text, so callers need no check of their own.
QString testo(const QSqlRecord &r, const char *campo)
{
    return r.value(QLatin1String(campo)).toString().trimmed();
}

// Dates are stored "yyyy-MM-dd" (a time may follow); documents show them
// as the rest of the program does.
QString data(const QSqlRecord &r, const char *campo)
{
    return FormattaData(LeggiDataSql(testo(r, campo)));
}

// Street and number: either may be missing, and a lone blank is no address.
QString indirizzo(const QSqlRecord &r, const char *via, const char *numero)
{
    return (testo(r, via) + QLatin1Char(' ') + testo(r, numero)).trimmed();
}

enum class ParteComune { Nome, Provincia, Regione };

// InfoComune fills name, region and province abbreviation in one call, and parte picks the one
// wanted. An id of 0 or less, or a lookup that returns false, gives empty text.
QString comune(int idComune, ParteComune parte)
{
    QString nome, regione, sigla;
    if (idComune <= 0 || !frmDatiStile || !frmDatiStile->InfoComune(idComune, nome, regione, sigla))
        return QString();
    switch (parte) {
    case ParteComune::Nome: return nome;
    case ParteComune::Provincia: return sigla;
    case ParteComune::Regione: return regione;
    }
    return QString();
}

// The current patient's row; empty when there is none.
QSqlRecord pazienteCorrente()
{
    return frmDatiStile ? frmDatiStile->Anagrafica() : QSqlRecord();
}

// Recognises the patient's keys and reads their values. It does not refuse them when there is no
// patient: that is left to GetFieldValueFromDatabase, which checks after the call.
QString valorePaziente(const QString &chiave, bool &conosciuta)
{
    // Set first and withdrawn only at the end, so every return in between means a recognised key,
    // even when its value is empty.
    conosciuta = true;
    const QSqlRecord p = pazienteCorrente();
    // Chooses the form for all the gendered keys: true takes the first of each pair, 0 or NULL the
    // second.
    const bool maschio = p.value(QStringLiteral("Maschio")).toBool();
    const auto genere = [&](const char *m, const char *f) {
        // No patient: neither form is right.
        return p.isEmpty() ? QString() : QString::fromUtf8(maschio ? m : f);
    };
    const int residenza = p.value(QStringLiteral("Residenza_ID_Citta")).toInt();
    if (chiave == QLatin1String("nome paziente")) return testo(p, "Nome");
    if (chiave == QLatin1String("cognome paziente")) return testo(p, "Cognome");
    if (chiave == QLatin1String("sig/sig.ra")) return genere("Sig.", "Sig.ra");
    if (chiave == QLatin1String("al/alla")) return genere("al", "alla");
    if (chiave == QLatin1String("il/la")) return genere("il", "la");
    if (chiave == QLatin1String("gli/le")) return genere("gli", "le");
    if (chiave == QLatin1String("o/a")) return genere("o", "a");
    if (chiave == QLatin1String("sesso paziente")) return genere("M", "F");
    if (chiave == QLatin1String("data nascita paziente")) return data(p, "data_nascita");
    if (chiave == QLatin1String("comune nascita paziente"))
        return comune(p.value(QStringLiteral("ID_Citta_Nascita")).toInt(), ParteComune::Nome);
    if (chiave == QLatin1String("comune residenza paziente")) return comune(residenza, ParteComune::Nome);
    if (chiave == QLatin1String("provincia paziente")) return comune(residenza, ParteComune::Provincia);
    if (chiave == QLatin1String("regione paziente")) return comune(residenza, ParteComune::Regione);
    if (chiave == QLatin1String("indirizzo paziente")) return indirizzo(p, "Residenza_indirizzo", "Residenza_numero");
    if (chiave == QLatin1String("cap paziente")) return testo(p, "Residenza_CAP");
    if (chiave == QLatin1String("asl paziente")) return testo(p, "ASL_numero");
    if (chiave == QLatin1String("cf paziente")) return testo(p, "ASL_codice_fiscale");
    conosciuta = false;
    return QString();
}

// The physician's row and his specialisations travel together, so that both come from the same
// person.
struct MedicoDelDocumento {
    QSqlRecord riga;
    QList<QSqlRecord> specializzazioni;
};

// A secretary signs nothing: the documents she prints name the worker's
// physician, as his own would.
MedicoDelDocumento medicoDelDocumento()
{
    MedicoDelDocumento m;
    if (!frmDatiStile)
        return m;
    // Any user who is not a secretary gets the record and the specialisations that frmDatiStile
    // holds for the physician.
    if (TipoUtenteCorrente != tuSegretaria) {
        m.riga = frmDatiStile->Medico();
        m.specializzazioni = frmDatiStile->SpecializzazioniMedico();
        return m;
    }
    const QSqlDatabase db = frmDatiStile->cnCartellaClinica();
    // The current patient's IDMedico is the starting point. If no positive id comes back, riga
    // stays empty and valoreMedico declares its keys unknown.
    const int id = MedicoDeiDocumenti(db, frmDatiStile->Anagrafica().value(QStringLiteral("IDMedico")).toInt());
    if (id > 0)
        LeggiMedicoDelloStudio(db, id, &m.riga, &m.specializzazioni);
    return m;
}

QString valoreMedico(const QString &chiave, bool &conosciuta)
{
    // The ending decides before anything is read, so a key such as "cap azienda" costs no search
    // for a physician.
    conosciuta = chiave.endsWith(QLatin1String(" medico"));
    if (!conosciuta)
        return QString();
    const MedicoDelDocumento medico = medicoDelDocumento();
    const QSqlRecord &m = medico.riga;
    // No physician to speak of: the user writes what he would have said.
    if (m.isEmpty()) {
        conosciuta = false;
        return QString();
    }
    const int citta = m.value(QStringLiteral("IDCitta")).toInt();
    if (chiave == QLatin1String("nome medico")) return testo(m, "Nome");
    if (chiave == QLatin1String("cognome medico")) return testo(m, "Cognome");
    if (chiave == QLatin1String("titolo medico")) return testo(m, "Titolo");
    if (chiave == QLatin1String("indirizzo medico")) return indirizzo(m, "Indirizzo", "Numero");
    if (chiave == QLatin1String("cap medico")) return testo(m, "CAP");
    if (chiave == QLatin1String("comune medico")) return comune(citta, ParteComune::Nome);
    if (chiave == QLatin1String("provincia medico")) return comune(citta, ParteComune::Provincia);
    if (chiave == QLatin1String("regione medico")) return comune(citta, ParteComune::Regione);
    if (chiave == QLatin1String("cf medico")) return testo(m, "CodiceFiscale");
    if (chiave == QLatin1String("pi medico")) return testo(m, "PartitaIVA");
    if (chiave == QLatin1String("telefono medico")) return testo(m, "Telefono");
    if (chiave == QLatin1String("email medico")) return testo(m, "Email");
    if (chiave == QLatin1String("fax medico")) return testo(m, "Fax");
    if (chiave == QLatin1String("data laurea medico")) return data(m, "DataLaurea");
    if (chiave == QLatin1String("n. ordine medico")) return testo(m, "NumeroIscrizioneOrdine");
    if (chiave == QLatin1String("n. convenzione medico")) return testo(m, "NumeroConvenzionato");
    if (chiave == QLatin1String("asl medico")) return testo(m, "CodiceASL");
    if (chiave == QLatin1String("inail medico")) return testo(m, "CodiceINAIL");
    if (chiave == QLatin1String("inps medico")) return testo(m, "CodiceINPS");
    if (chiave == QLatin1String("specializzazione medico")) {
        // Blank descriptions are left out before joining, otherwise they would leave stray
        // separators: "A", "" and "B" give "A e B".
        QStringList descrizioni;
        for (const QSqlRecord &s : medico.specializzazioni)
            if (const QString d = testo(s, "Descrizione"); !d.isEmpty())
                descrizioni << d;
        return UnisciSpecializzazioni(descrizioni);
    }
    // The ending was right but the key is not in the list above: it goes back as unknown.
    conosciuta = false;
    return QString();
}

// The general-practice edition knows no companies: there the keys are
// the user's to fill.
QString valoreAzienda(const QString &chiave, bool &conosciuta)
{
    // The order matters, because the code below refers to these keys by position: a new key goes
    // at the end, with a branch of its own before the last return.
    static const QStringList kChiavi = {
        QStringLiteral("ragione sociale azienda"), QStringLiteral("indirizzo azienda"), QStringLiteral("cap azienda"),
        QStringLiteral("comune azienda"), QStringLiteral("provincia azienda"),
    };
    conosciuta = kChiavi.contains(chiave) && frmDatiStile && IsVarianteOccupazionale();
    if (!conosciuta)
        return QString();
    // From here on the key stays known: a patient without a company gets a blank in the document,
    // and the placeholder is not left for the user.
    const int idAzienda = frmDatiStile->Anagrafica().value(QStringLiteral("IDAzienda")).toInt();
    if (idAzienda <= 0)
        return QString();
    QSqlQuery q(frmDatiStile->cnCartellaClinica());
    q.prepare(QStringLiteral("SELECT RagioneSociale, IndirizzoSede, NumeroCivicoSede, CAPSede, IDComuneSede"
                             " FROM Aziende WHERE IDAzienda = ?"));
    q.addBindValue(idAzienda);
    if (!q.exec() || !q.next())
        return QString();
    const QSqlRecord a = q.record();
    if (chiave == kChiavi[0]) return testo(a, "RagioneSociale");
    if (chiave == kChiavi[1]) return indirizzo(a, "IndirizzoSede", "NumeroCivicoSede");
    if (chiave == kChiavi[2]) return testo(a, "CAPSede");
    const int sede = a.value(QStringLiteral("IDComuneSede")).toInt();
    // Only positions 3 and 4 are left here, so whatever is not the town's name is its province.
    return comune(sede, chiave == kChiavi[3] ? ParteComune::Nome : ParteComune::Provincia);
}

} // namespace

QString UnisciSpecializzazioni(const QStringList &descrizioni)
{
    // value(0) on an empty list gives an empty string, so no specialisations and a single one
    // share this line.
    if (descrizioni.size() <= 1)
        return descrizioni.value(0);
    // With "A", "B" and "C" the first two are joined as "A, B", then " e " and "C" follow. With
    // two items mid() holds only the first, and no comma appears.
    return descrizioni.mid(0, descrizioni.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ")
         + descrizioni.last();
}

bool GetFieldValueFromDatabase(const QString &tag, QString *valore)
{
    QString risultato;
    QString chiave = tag.toLower();
    // "«Nome Paziente»" becomes "nome paziente". The first and the last character are cut
    // together, so a tag with guillemets must have them at both ends, with nothing outside.
    if (chiave.contains(QChar(0x00AB)))
        chiave = chiave.mid(1, chiave.size() - 2);
    if (chiave == QLatin1String("intestazione")) {
        if (valore)
            valore->clear();
        return true;
    }
    bool conosciuta = true;
    if (chiave == QLatin1String("data")) {
        risultato = FormattaData(Oggi());
    } else {
        risultato = valorePaziente(chiave, conosciuta);
        // Remembers whose key it was. The check on the missing patient must not touch the
        // physician's keys: "nome medico" can be answered with no patient open.
        bool delPaziente = conosciuta;
        if (!conosciuta)
            risultato = valoreMedico(chiave, conosciuta);
        if (!conosciuta) {
            risultato = valoreAzienda(chiave, conosciuta);
            delPaziente = conosciuta;
        }
        // The patient's (and his company's) keys have nothing to come
        // from without a patient: not an empty value, an unknown one.
        if (delPaziente && pazienteCorrente().isEmpty())
            conosciuta = false;
    }
    // valore may be null when the caller only wants to know whether the tag is recognised. For an
    // unknown key it is emptied, so no earlier content remains in it.
    if (valore)
        *valore = conosciuta ? risultato : QString();
    return conosciuta;
}
