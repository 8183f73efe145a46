/*
 * Builds the ready-made document templates from HTML held in the program's resources and saves
 * them in the user's folders. InstallaModelliPredefiniti decides what has to be written,
 * scriviModello gets the HTML from sorgente, and CreaModelloDaHtml turns each «name» in it into a
 * field before the document is saved. Files already in place are not overwritten.
 */
#include "core/documenti/ModelliPredefiniti.h"
#include "core/avvio/Globali.h"
#include "core/configurazione/Cartelle.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kIntestazione = QStringLiteral("IntestazioneCertificati.rvf");

QString sorgente(const QString &modello)
{
    // The template's name leads to its source: "Privacy.rvf" is looked for as "Privacy.html". The
    // name must therefore end with a four-character extension. An empty result means that no
    // source could be read.
    QString nome = modello;
    nome.chop(4);  // ".rvf"
    // The general-practice edition has its own wording where the
    // occupational one speaks of workers and employers (the consent).
    QFile proprio(QStringLiteral(":/modelli/Clinora/") + nome + QStringLiteral(".html"));
    if (!IsVarianteOccupazionale() && proprio.open(QIODevice::ReadOnly))
        return QString::fromUtf8(proprio.readAll());
    QFile f(QStringLiteral(":/modelli/") + nome + QStringLiteral(".html"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool scriviModello(const QString &modello, const QString &percorso, QString *errore)
{
    const QString html = sorgente(modello);
    if (html.isEmpty()) {
        if (errore)
            *errore = QStringLiteral("Il modello \"%1\" manca dal programma.").arg(modello);
        return false;
    }
    // The template's name may hold a subfolder, such as "Lavoro/", which has to exist before
    // saving. mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(percorso).absolutePath())) {
        if (errore)
            *errore = QStringLiteral("Impossibile creare la cartella \"%1\".")
                          .arg(QDir::toNativeSeparators(QFileInfo(percorso).absolutePath()));
        return false;
    }
    QTextDocument doc;
    CreaModelloDaHtml(html, &doc);
    return SalvaDocumento(&doc, percorso, errore);
}

} // namespace

void CreaModelloDaHtml(const QString &html, QTextDocument *doc)
{
    PreparaDocumento(doc);
    doc->setHtml(html);
    // setHtml replaces the whole content, so the preparation is repeated on what it brought in.
    PreparaDocumento(doc);
    // From the last to the first, so that the positions still to come stay
    // where the search found them.
    static const QRegularExpression campo(QStringLiteral("«([^«»]+)»"));
    QList<QPair<int, int>> trovati;
    QList<QString> nomi;
    // Each search starts after the previous match. trovati and nomi grow together, so one index
    // serves both. The pattern wants at least one character, and "«»" stays plain text.
    for (QTextCursor c = doc->find(campo); !c.isNull(); c = doc->find(campo, c)) {
        trovati.append({c.selectionStart(), c.selectionEnd()});
        QString testo = c.selectedText();
        nomi.append(testo.mid(1, testo.size() - 2));
    }
    for (int i = int(trovati.size()) - 1; i >= 0; --i) {
        QTextCursor c(doc);
        c.setPosition(trovati.at(i).first);
        c.setPosition(trovati.at(i).second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        InserisciCampo(c, nomi.at(i));
    }
    // Building the template is not an edit by the user, so the document must not count as changed.
    doc->setModified(false);
}

QStringList ModelliPredefiniti()
{
    return {QStringLiteral("Privacy.rvf"), QStringLiteral("Lavoro/Visita Medica.rvf"),
            QStringLiteral("Lavoro/Giudizio Conclusivo.rvf"), QStringLiteral("Certificati/Certificato medico.rvf")};
}

bool InstallaModelliPredefiniti(QString *errore)
{
    // Without an archive folder the paths below would fall on the root of
    // the disk.
    if (CartellaArchivi().isEmpty()) {
        if (errore)
            *errore = QStringLiteral("La cartella degli archivi non è impostata.");
        return false;
    }
    const QString intestazione = CartellaDocumenti() + QLatin1Char('/') + kIntestazione;
    if (!QFileInfo::exists(intestazione) && !scriviModello(kIntestazione, intestazione, errore))
        return false;
    // The folder stands for all its templates: while it exists, one that the user deleted is not
    // put back. The header has its own check above, which must come before this return.
    if (QFileInfo::exists(CartellaCertificati()))
        return true;
    for (const QString &modello : ModelliPredefiniti())
        if (!scriviModello(modello, CartellaCertificati() + QLatin1Char('/') + modello, errore))
            return false;
    return true;
}
