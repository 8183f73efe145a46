/*
 * Reads the planner's ini file into one structure and writes it back in two independent halves.
 * Reading starts from the defaults and replaces a field only when the file's value passes its
 * check, so callers receive usable values even from a missing file. One writer covers the view
 * state and the other the settings, each setting only its own keys. Both share section names and
 * text formats with the reader, so a change to one side must be made on the other.
 */
#include "practice/planner/ImpostazioniPlanner.h"
#include "core/configurazione/Cartelle.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QRegularExpression>

namespace {
const QString kVisualizzazione = QStringLiteral("Visualizzazione");
const QString kGiorniLiberi = QStringLiteral("Giorni Liberi");
const QString kOrario = QStringLiteral("Orario");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
} // namespace

QString ImpostazioniPlanner::nomeFile()
{
    return QStringLiteral("VelmoraPlanner.ini");
}

QString ImpostazioniPlanner::percorso()
{
    return QDir(CartellaDatiVariante()).filePath(nomeFile());
}

// Accepted slot lengths, offered by the settings window and checked by leggi(). Entries must end
// in " min", the four characters minutiIntervallo() cuts off.
const QStringList &ImpostazioniPlanner::elencoIntervalli()
{
    static const QStringList elenco{QStringLiteral("10 min"), QStringLiteral("15 min"), QStringLiteral("20 min"),
                                    QStringLiteral("30 min"), QStringLiteral("40 min"), QStringLiteral("45 min"),
                                    QStringLiteral("60 min"), QStringLiteral("90 min"), QStringLiteral("120 min")};
    return elenco;
}

int ImpostazioniPlanner::minutiIntervallo() const
{
    bool ok = false;
    // "45 min" has 6 characters, so the first 2 are converted: 45. Empty or non-numeric text fails
    // the conversion and gives 30.
    const int minuti = intervalli.left(intervalli.size() - 4).trimmed().toInt(&ok);
    return ok && minuti > 0 ? minuti : 30;
}

bool ImpostazioniPlanner::giornoInattivo(int giornoSettimana) const
{
    // Keeps the index below within 0 to 6; a day outside 1 to 7, such as the 0 of an invalid date,
    // counts as active.
    if (giornoSettimana < 1 || giornoSettimana > 7)
        return false;
    return nascondiGiorniLiberi && giorniLiberi[giornoSettimana - 1];
}

QTime LeggiOraIni(const QString &testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        return {};
    // The pattern checks only the shape: "25:10" matches, but QTime(25, 10, 0) is invalid, so
    // callers must test isValid(). Missing seconds are captured as empty and become 0.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

QString TestoOraIni(const QTime &ora)
{
    return ora.toString(QStringLiteral("HH:mm:ss"));
}

ImpostazioniPlanner ImpostazioniPlanner::leggi(const QString &percorso, const QDate &oggi)
{
    ImpostazioniPlanner imp;
    const IniFile ini(percorso);
    const int giorni = ini.leggiIntero(kVisualizzazione, QStringLiteral("Numero di giorni"), 5);
    // Out of range means the default, not the nearest limit: 9 gives 5, not 7.
    imp.numeroGiorni = giorni >= 1 && giorni <= 7 ? giorni : 5;
    // The mask is kept as Windows wrote it, a signed 32-bit integer.
    const quint32 maschera = quint32(ini.leggiIntero(kVisualizzazione, QStringLiteral("RisorseAttive"), 1));
    // A mask of 0 would show no resource, so it becomes 1, the first one. A value of 5 has bits 0
    // and 2 set: the first and third.
    imp.risorseAttive = maschera == 0 ? 1 : maschera;
    const QDate primo = QDate::fromString(ini.leggiStringa(kVisualizzazione, QStringLiteral("Primo Giorno"), QString()).trimmed(),
                                          kFormatoData);
    imp.primoGiorno = primo.isValid() ? primo : oggi;
    imp.nascondiGiorniLiberi = ini.leggiBooleano(kVisualizzazione, QStringLiteral("Nascondi Giorni Liberi"), false);
    imp.raggruppaPerGiorno = ini.leggiBooleano(kVisualizzazione, QStringLiteral("Raggruppa per Giorno"), true);
    imp.barraCompletamento = ini.leggiBooleano(kVisualizzazione, QStringLiteral("Barra Completamento"), true);
    for (int i = 0; i < 7; ++i)
        imp.giorniLiberi[i] = ini.leggiBooleano(kGiorniLiberi, QString::number(i), i >= 5);
    const QTime inizio = LeggiOraIni(ini.leggiStringa(kOrario, QStringLiteral("Inizio"), QString()));
    const QTime fine = LeggiOraIni(ini.leggiStringa(kOrario, QStringLiteral("Fine"), QString()));
    // Each time is replaced on its own, so a default can meet a value from the file. With only
    // "Inizio" at 20:00 the end stays 19:00, and the check below resets both.
    if (inizio.isValid())
        imp.inizio = inizio;
    if (fine.isValid())
        imp.fine = fine;
    // A pair that would leave no hours to show is as good as no pair.
    if (imp.fine <= imp.inizio) {
        imp.inizio = QTime(9, 0);
        imp.fine = QTime(19, 0);
    }
    const QString intervalli = ini.leggiStringa(kOrario, QStringLiteral("Intervalli"), QString()).trimmed();
    // Text outside the list leaves the default "30 min".
    if (elencoIntervalli().contains(intervalli))
        imp.intervalli = intervalli;
    return imp;
}

bool ImpostazioniPlanner::scriviStato(const QString &percorso, QString *errore) const
{
    IniFile ini(percorso);
    ini.scriviIntero(kVisualizzazione, QStringLiteral("Numero di giorni"), numeroGiorni);
    // Written signed to match the reader: with bit 31 set the number is negative, and the quint32
    // cast in leggi() restores the same bits.
    ini.scriviIntero(kVisualizzazione, QStringLiteral("RisorseAttive"), qint32(risorseAttive));
    ini.scriviStringa(kVisualizzazione, QStringLiteral("Primo Giorno"), primoGiorno.toString(kFormatoData));
    return ini.salva(errore);
}

bool ImpostazioniPlanner::scriviImpostazioni(const QString &percorso, QString *errore) const
{
    IniFile ini(percorso);
    // Keys "0" to "6", Monday to Sunday, as leggi() looks them up.
    for (int i = 0; i < 7; ++i)
        ini.scriviBooleano(kGiorniLiberi, QString::number(i), giorniLiberi[i]);
    ini.scriviBooleano(kVisualizzazione, QStringLiteral("Raggruppa per Giorno"), raggruppaPerGiorno);
    ini.scriviBooleano(kVisualizzazione, QStringLiteral("Barra Completamento"), barraCompletamento);
    ini.scriviBooleano(kVisualizzazione, QStringLiteral("Nascondi Giorni Liberi"), nascondiGiorniLiberi);
    ini.scriviStringa(kOrario, QStringLiteral("Inizio"), TestoOraIni(inizio));
    ini.scriviStringa(kOrario, QStringLiteral("Fine"), TestoOraIni(fine));
    ini.scriviStringa(kOrario, QStringLiteral("Intervalli"), intervalli);
    return ini.salva(errore);
}
