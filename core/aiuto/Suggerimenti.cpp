#include "core/aiuto/Suggerimenti.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Common.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString kSezione = QStringLiteral("Tips Manager");
const QString kCorrente = QStringLiteral("Tip Corrente");
const QString kVisualizza = QStringLiteral("Visualizza");
}

int ContaSuggerimenti(const QString &cartella)
{
    // The highest number, not the last name listed: a listing is not
    // sorted on every file system, and a stray "Tips.htm" or "TipNuovo.htm"
    // must not stop the others from being shown.
    static const QRegularExpression nome(QStringLiteral("^tip(\\d{1,6})\\.htm$"),
                                         QRegularExpression::CaseInsensitiveOption);
    int massimo = 0;
    const QStringList file = QDir(cartella).entryList(QDir::Files);
    for (const QString &f : file) {
        const QRegularExpressionMatch m = nome.match(f);
        if (m.hasMatch())
            massimo = std::max(massimo, m.captured(1).toInt());
    }
    return massimo;
}

QString FileSuggerimento(const QString &cartella, int numero)
{
    const QString nome = QStringLiteral("Tip") + IntToStrZeri(numero, 3) + QStringLiteral(".htm");
    const QString trovato = TrovaFileIgnorandoMaiuscole(cartella, nome);
    return trovato.isEmpty() ? QDir(cartella).filePath(nome) : trovato;
}

TSuggerimenti::TSuggerimenti(const QString &fileIni, const QString &cartella)
    : m_fileIni(fileIni)
    , m_cartella(cartella)
{
    const IniFile ini(fileIni);
    m_corrente = ini.leggiIntero(kSezione, kCorrente, 1);
    m_visualizza = ini.leggiBooleano(kSezione, kVisualizza, true);
    m_conteggio = ContaSuggerimenti(cartella);
    // Tips removed since the last start (or a number edited by hand) would
    // otherwise leave the window on a tip that no longer exists, for ever.
    if (m_corrente < 1 || m_corrente > m_conteggio)
        m_corrente = 1;
}

bool TSuggerimenti::precedente()
{
    if (m_corrente <= 1)
        return false;
    --m_corrente;
    return true;
}

bool TSuggerimenti::successivo()
{
    if (m_corrente >= m_conteggio)
        return false;
    ++m_corrente;
    return true;
}

bool TSuggerimenti::salva(bool visualizzaProssimo, QString *errore)
{
    if (!m_visualizza)
        return true;
    m_corrente = m_corrente < m_conteggio ? m_corrente + 1 : 1;
    // Read afresh: the same file may hold the program's settings, saved
    // while the tip was on screen.
    IniFile ini(m_fileIni);
    ini.scriviBooleano(kSezione, kVisualizza, visualizzaProssimo);
    ini.scriviIntero(kSezione, kCorrente, m_corrente);
    return ini.salva(errore);
}
