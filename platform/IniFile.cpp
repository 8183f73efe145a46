/*
 * Loads an ini file into an ordered list of sections and rows, answers look-ups from it and writes
 * the list back. The constructor reads the file once through carica; later changes on disk are not
 * seen. Readers go through trovaRiga and writers through scriviStringa, which changes memory only
 * until salva is called. Comment lines stay in the list as rows without a key, so they return to
 * their place on saving. m_letto links loading to saving: it stops salva from replacing a file
 * that could not be read.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

IniFile::IniFile(const QString &percorso)
    : m_percorso(percorso)
{
    carica();
}

// The byte order mark is removed first, or a header on the first line would not begin with "[".
// Text in the ANSI code page rarely passes as UTF-8: an "à" stored as E0 before a line break is an
// error there, so the whole file is decoded again. Latin-1 is the last resort when Qt offers no
// windows-1252 decoder.
static QString decodifica(const QByteArray &dati)
{
    QByteArray corpo = dati;
    if (corpo.startsWith("\xEF\xBB\xBF"))
        corpo.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8.decode(corpo);
    if (!utf8.hasError())
        return testo;
    // Not UTF-8: files written on Windows are in the ANSI code page.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(corpo);
    return QString::fromLatin1(corpo);
}

void IniFile::carica()
{
    m_sezioni.clear();
    QFile f(m_percorso);
    // A missing file leaves m_letto true, so salva may create it.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_letto = false;
        return;
    }
    const QString testo = decodifica(f.readAll());
    Sezione corrente;  // lines before the first section header
    // True until the first header. It lets the nameless leading section be dropped when it has no
    // rows, while a named section is kept even when empty: "[A]" followed by "[B]" gives two
    // sections.
    bool inizio = true;
    const auto righe = testo.split(QLatin1Char('\n'));
    for (QString linea : righe) {
        if (linea.endsWith(QLatin1Char('\r')))
            linea.chop(1);
        const QString pulita = linea.trimmed();
        if (pulita.startsWith(QLatin1Char('[')) && pulita.endsWith(QLatin1Char(']'))) {
            if (!inizio || !corrente.righe.isEmpty())
                m_sezioni.append(corrente);
            inizio = false;
            corrente = Sezione{pulita.mid(1, pulita.size() - 2).trimmed(), {}};
            continue;
        }
        // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
        const int uguale = linea.indexOf(QLatin1Char('='));
        if (pulita.isEmpty() || pulita.startsWith(QLatin1Char(';')) || uguale < 0) {
            // Blank lines are dropped; comments and lines without "=" are kept as they were.
            if (!pulita.isEmpty())
                corrente.righe.append(Riga{QString(), QString(), linea});
            continue;
        }
        corrente.righe.append(Riga{linea.left(uguale).trimmed(), linea.mid(uguale + 1).trimmed(), QString()});
    }
    if (!inizio || !corrente.righe.isEmpty())
        m_sezioni.append(corrente);
}

// Returns the first match, so a repeated section is hidden from look-ups though still listed and
// saved. The pointer is into m_sezioni and is good only until that list changes.
IniFile::Sezione *IniFile::trovaSezione(const QString &nome)
{
    for (auto &s : m_sezioni)
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Sezione *IniFile::trovaSezione(const QString &nome) const
{
    for (const auto &s : m_sezioni)
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Riga *IniFile::trovaRiga(const QString &sezione, const QString &chiave) const
{
    const Sezione *s = trovaSezione(sezione);
    if (!s)
        return nullptr;
    // Rows without a key are comments and must never match, even when the key asked for is empty.
    for (const auto &r : s->righe)
        if (!r.chiave.isEmpty() && r.chiave.compare(chiave, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

bool IniFile::haValore(const QString &sezione, const QString &chiave) const
{
    return trovaRiga(sezione, chiave) != nullptr;
}

QString IniFile::leggiStringa(const QString &sezione, const QString &chiave, const QString &predefinito) const
{
    const Riga *r = trovaRiga(sezione, chiave);
    return r ? r->valore : predefinito;
}

int IniFile::leggiIntero(const QString &sezione, const QString &chiave, int predefinito) const
{
    const Riga *r = trovaRiga(sezione, chiave);
    if (!r)
        return predefinito;
    bool ok = false;
    // The whole value must be a decimal number within int range: "010" gives 10, while "0x10",
    // "12a" and an empty value give the default.
    const int v = r->valore.toInt(&ok, 10);
    return ok ? v : predefinito;
}

bool IniFile::leggiBooleano(const QString &sezione, const QString &chiave, bool predefinito) const
{
    const Riga *r = trovaRiga(sezione, chiave);
    if (!r)
        return predefinito;
    bool ok = false;
    const int v = r->valore.toInt(&ok, 10);
    // "-1" is true, but the word "true" is not a number and gives the default.
    return ok ? v != 0 : predefinito;
}

void IniFile::scriviStringa(const QString &sezione, const QString &chiave, const QString &valore)
{
    Sezione *s = trovaSezione(sezione);
    if (!s) {
        m_sezioni.append(Sezione{sezione, {}});
        // Taken after the append, which may move the list's elements.
        s = &m_sezioni.last();
    }
    for (auto &r : s->righe) {
        // An existing row keeps its position and the spelling of its key; only the value changes.
        // A new key goes to the end of its section.
        if (!r.chiave.isEmpty() && r.chiave.compare(chiave, Qt::CaseInsensitive) == 0) {
            r.valore = valore;
            return;
        }
    }
    s->righe.append(Riga{chiave, valore, QString()});
}

void IniFile::scriviIntero(const QString &sezione, const QString &chiave, int valore)
{
    scriviStringa(sezione, chiave, QString::number(valore));
}

void IniFile::scriviBooleano(const QString &sezione, const QString &chiave, bool valore)
{
    scriviStringa(sezione, chiave, valore ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sezioni() const
{
    QStringList l;
    for (const auto &s : m_sezioni)
        if (!s.nome.isEmpty())
            l << s.nome;
    return l;
}

// An unknown section gives an empty list, just like one without keys.
QStringList IniFile::chiavi(const QString &sezione) const
{
    QStringList l;
    if (const Sezione *s = trovaSezione(sezione))
        for (const auto &r : s->righe)
            if (!r.chiave.isEmpty())
                l << r.chiave;
    return l;
}

bool IniFile::salva(QString *errore)
{
    // Writing over a file that could not be read would replace the user's
    // settings, and any section this object never saw, with defaults.
    if (!m_letto) {
        if (errore)
            *errore = QStringLiteral("Impossibile scrivere il file \"%1\": il file esiste ma non si può leggere, "
                                     "e le impostazioni che contiene andrebbero perse.")
                          .arg(QDir::toNativeSeparators(m_percorso));
        return false;
    }
    QString testo;
    bool primo = true;
    for (const auto &s : m_sezioni) {
        if (!s.nome.isEmpty()) {
            // Puts one blank line before each header except at the top of the file, making up for
            // those dropped on loading.
            if (!primo)
                testo += QLatin1String("\r\n");
            testo += QLatin1Char('[') + s.nome + QLatin1String("]\r\n");
        }
        primo = false;
        for (const auto &r : s.righe)
            testo += (r.chiave.isEmpty() ? r.testo : r.chiave + QLatin1Char('=') + r.valore) + QLatin1String("\r\n");
    }
    // The folder is never created here: a missing folder (a server share
    // not yet mounted) must not be replaced by an empty local one.
    const QFileInfo info(m_percorso);
    if (!info.absoluteDir().exists()) {
        if (errore)
            *errore = QStringLiteral("La cartella \"%1\" non esiste.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    QSaveFile f(m_percorso);
    // The text goes to a temporary file that replaces the real one only in commit(), so a failure
    // at any step leaves the old file whole. The output is UTF-8, so a Windows-1252 file is
    // converted by its first save.
    if (!f.open(QIODevice::WriteOnly) || f.write(testo.toUtf8()) < 0 || !f.commit()) {
        if (errore)
            *errore = QStringLiteral("Impossibile scrivere il file \"%1\".\n%2")
                          .arg(QDir::toNativeSeparators(m_percorso), f.errorString());
        return false;
    }
    m_letto = true;
    return true;
}
