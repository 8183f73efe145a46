/*
 * Turns the text of a field list into menu groups and works out the name of a new document.
 * CaricaFileCampi reads and decodes the bytes, then leaves the splitting to LeggiCampi, which
 * carries only the current group from line to line. NomeNuovoDocumento stands apart and needs just
 * the window titles.
 */
#include "editor/Campi.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString VoceDefinisciCampo() { return QStringLiteral("Definisci campo..."); }

bool VoceChiedeNome(const QString &voce) { return voce.contains(QLatin1String("Definisci"), Qt::CaseSensitive); }

QList<GruppoCampi> LeggiCampi(const QString &testo)
{
    QList<GruppoCampi> gruppi;
    GruppoCampi *corrente = nullptr;
    const QStringList righe = testo.split(QLatin1Char('\n'));
    for (const QString &grezza : righe) {
        const QString riga = grezza.trimmed();
        if (riga.isEmpty())
            continue;
        if (riga.startsWith(QLatin1Char('*'))) {
            // The caption is what follows the star, blanks included.
            GruppoCampi gruppo;
            gruppo.titolo = riga.mid(1);
            gruppi.append(gruppo);
            // Taken again after the append, which may move the list's elements: a pointer kept
            // from before could dangle.
            corrente = &gruppi.last();
            continue;
        }
        // Reached only by a field that comes before the first star line, so a text that opens with
        // a star gets no top-level group.
        if (!corrente) {
            GruppoCampi principale;
            principale.principale = true;
            gruppi.append(principale);
            corrente = &gruppi.last();
        }
        corrente->campi.append(riga);
    }
    return gruppi;
}

bool CaricaFileCampi(const QString &percorso, QList<GruppoCampi> *gruppi)
{
    QFile file(percorso);
    if (!QFileInfo(percorso).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dati = file.readAll();
    // The list is usually written by hand on Windows: UTF-8 when it is valid, else Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8.decode(dati);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        testo = ansi.isValid() ? QString(ansi.decode(dati)) : QString::fromLatin1(dati);
    }
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    *gruppi = LeggiCampi(testo);
    return true;
}

QString NomeNuovoDocumento(const QStringList &titoliFinestre)
{
    int massimo = 0;
    const QLatin1String prefisso("DOCUMENTO ");
    for (const QString &titolo : titoliFinestre) {
        const QString nome = QFileInfo(titolo).fileName().toUpper();
        if (!nome.startsWith(prefisso))
            continue;
        // With "Documento 3.rvf" and "DOCUMENTO 7" open the new number is 8: case, folder and
        // extension do not count, and "Documento 3 bis" is skipped because "3 BIS" is not a
        // number. Gaps are not filled.
        QString resto = nome.mid(prefisso.size());
        const int punto = resto.indexOf(QLatin1Char('.'));
        if (punto >= 0)
            resto.truncate(punto);
        bool ok = false;
        const int numero = resto.trimmed().toInt(&ok);
        if (ok && numero > massimo)
            massimo = numero;
    }
    return QStringLiteral("Documento %1.rvf").arg(massimo + 1);
}
