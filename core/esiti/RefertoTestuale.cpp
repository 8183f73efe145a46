/*
 * Stores an outcome's textual report as one encoded file, whose path is derived from idEsitoGen,
 * and turns it into plain text. Saving serialises the document and then encodes the bytes; loading
 * undoes the two steps in reverse. A report with no content is represented by having no file, so
 * saving one deletes what was there.
 */
#include "core/esiti/RefertoTestuale.h"
#include "core/configurazione/Cartelle.h"
#include "core/routine/Codifica.h"
#include "documento/Documento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

QByteArray CodificaReferto(const QTextDocument *doc)
{
    QByteArray dati = ScriviDocumento(doc);
    CodificaTesto(dati);
    return dati;
}

// Takes the bytes by value because they are decoded in place, leaving the caller's array as it
// was.
bool DecodificaReferto(QTextDocument *doc, QByteArray dati, QString *errore)
{
    DecodificaTesto(dati);
    return LeggiDocumento(doc, dati, errore);
}

namespace {
// childFrames lists direct children only, hence the recursion to reach tables nested in other
// frames.
bool haTabelle(const QTextFrame *frame)
{
    for (const QTextFrame *figlio : frame->childFrames()) {
        if (qobject_cast<const QTextTable *>(figlio) || haTabelle(figlio))
            return true;
    }
    return false;
}
} // namespace

// A table or an image counts as content even when there is no text; blanks and object placeholders
// alone do not.
bool RefertoVuoto(const QTextDocument *doc)
{
    if (haTabelle(doc->rootFrame()))
        return false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat())
                return false;
            QString testo = f.text();
            testo.remove(QChar::ObjectReplacementCharacter);
            if (!testo.trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

LetturaReferto CaricaRefertoTestuale(QTextDocument *doc, int idEsitoGen, QString *errore)
{
    const QString file = NomeFileRefertoTestuale(idEsitoGen);
    QFile f(file);
    // A missing file is a normal answer and leaves *errore untouched; only a file that exists but
    // cannot be opened or decoded is Illeggibile.
    if (!f.exists())
        return LetturaReferto::Assente;
    QString causa;
    if (!f.open(QIODevice::ReadOnly)) {
        causa = f.errorString();
    } else if (DecodificaReferto(doc, f.readAll(), &causa)) {
        return LetturaReferto::Letto;
    }
    if (errore)
        *errore = QStringLiteral("Il referto testuale non è leggibile.\n%1").arg(causa);
    return LetturaReferto::Illeggibile;
}

bool SalvaRefertoTestuale(const QTextDocument *doc, int idEsitoGen, QString *errore)
{
    const QString file = NomeFileRefertoTestuale(idEsitoGen);
    if (RefertoVuoto(doc)) {
        // With no file there is nothing to delete, and the save succeeds.
        QFile f(file);
        if (f.exists() && !f.remove()) {
            if (errore)
                *errore = QStringLiteral("Impossibile eliminare il referto testuale.\n%1: %2").arg(file, f.errorString());
            return false;
        }
        return true;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray dati = CodificaReferto(doc);
    // QSaveFile replaces the old report only at commit, so a failed or short write leaves the
    // previous one intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(dati) != dati.size() || !out.commit()) {
        if (errore)
            *errore = QStringLiteral("Impossibile salvare il referto testuale.\n%1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

QString TestoDocumentoReferto(const QTextDocument *doc)
{
    static const QString riga = QString(100, QLatin1Char('-'));
    static const QString fineRiga = QStringLiteral("\r\n");
    QString testo;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A ruler block becomes a line of 100 dashes, and its own text is skipped.
        if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            testo += riga;
            testo += fineRiga;
            continue;
        }
        QString paragrafo = b.text();
        paragrafo.remove(QChar::ObjectReplacementCharacter);
        // A soft line break has no place in a line of plain text.
        paragrafo.replace(QChar::LineSeparator, fineRiga);
        testo += paragrafo;
        testo += fineRiga;
    }
    return testo;
}

// An absent report and an unreadable one both give an empty string, the reason being dropped.
QString TestoRefertoEsito(int idEsitoGen)
{
    QTextDocument doc;
    // Nobody sees this document: without a page size Qt does not lay out
    // every paragraph as it is read, which is most of the reading time.
    doc.setPageSize(QSizeF(0, 0));
    if (CaricaRefertoTestuale(&doc, idEsitoGen, nullptr) != LetturaReferto::Letto)
        return QString();
    return TestoDocumentoReferto(&doc);
}
