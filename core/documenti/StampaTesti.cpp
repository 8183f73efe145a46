#include "core/documenti/StampaTesti.h"
#include "core/configurazione/Cartelle.h"
#include "core/documenti/CampiStandard.h"
#include "core/pazienti/PazienteCorrente.h"
#include "core/stampa/ReportDatiStile.h"
#include "documento/CampoDocumento.h"
#include "documento/Documento.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

const QString kDocumentoMancante = QStringLiteral("Impossbile trovare il documento ");
const QString kDaCompilareAMano = QStringLiteral("____________________");

// What the placeholders of one name become; riempi false leaves them as written.
struct Decisione {
    bool riempi = false;
    QString testo;
};

// The placeholders a fill leaves empty whatever the archive holds: the
// header's mark (the header goes elsewhere) and the "testo 1" fields.
bool vuotoDiProposito(const QString &tag)
{
    QString nome = tag.toLower();
    nome.remove(QChar(0x00AB)).remove(QChar(0x00BB));
    return nome == QLatin1String("intestazione") || nome.contains(QLatin1String("testo 1"));
}

// Line breaks as typed or computed (CR, CR LF) all become paragraph breaks.
QString normalizzaRighe(QString testo)
{
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return testo;
}

} // namespace

void FillFields(QTextDocument *doc, QList<TCampoNonStandard> *lista, bool raccogli)
{
    if (!doc)
        return;
    const QList<CampoTrovato> campi = TrovaCampi(doc);

    // The answers are decided in document order (so the collected list
    // follows it), each name once; the text is changed afterwards.
    QHash<QString, Decisione> perNome;
    QList<Decisione> decisioni;
    decisioni.reserve(campi.size());
    for (const CampoTrovato &campo : campi) {
        const QString nome = campo.tag.toLower();
        auto trovata = perNome.constFind(nome);
        if (trovata == perNome.constEnd()) {
            Decisione d;
            QString valore;
            if (nome.contains(QLatin1String("testo 1"))) {
                d.riempi = true;
            } else if (GetFieldValueFromDatabase(campo.tag, &valore)) {
                d = {true, valore};
            } else if (lista && raccogli) {
                // A list collected before (the caller's own entries) is not asked twice.
                const bool presente = std::any_of(lista->cbegin(), lista->cend(), [&nome](const TCampoNonStandard &v) {
                    return v.Campo.toLower() == nome;
                });
                if (!presente)
                    lista->append({campo.tag, QString(), 0});
            } else if (lista) {
                for (const TCampoNonStandard &voce : std::as_const(*lista))
                    if (voce.Campo.toLower() == nome) {
                        if (!voce.Valore.isEmpty() || voce.Calcolato)
                            d = {true, normalizzaRighe(voce.Valore)};
                        break;
                    }
            }
            trovata = perNome.insert(nome, d);
        }
        decisioni.append(*trovata);
    }

    // A field that already reads its value (a standard field filled by an
    // earlier pass) is left alone: rewriting it changes nothing but costs a
    // new layout of the text around it.
    const auto giaScritto = [doc](const CampoTrovato &campo, const QString &testo) {
        if (!campo.riempito)
            return false;
        if (testo.isEmpty())
            return campo.lunghezza == 1 && doc->characterAt(campo.posizione) == QChar::ObjectReplacementCharacter;
        // Character by character: a cursor would lay the pages out first.
        const QString atteso = QString(testo).replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        if (campo.lunghezza != atteso.size())
            return false;
        for (int i = 0; i < campo.lunghezza; ++i)
            if (doc->characterAt(campo.posizione + i) != atteso.at(i))
                return false;
        return true;
    };

    // All the fields in one go: one undo step, and the layout redone once
    // rather than after every field.
    QList<ValoreCampo> valori;
    for (qsizetype i = 0; i < campi.size(); ++i)
        if (decisioni[i].riempi && !giaScritto(campi[i], decisioni[i].testo))
            valori.append({campi[i], decisioni[i].testo});
    if (!valori.isEmpty())
        RiempiCampi(doc, valori);
}

bool CaricaModello(QTextDocument *doc, const QString &modello, QString *errore, QString *avvisoIntestazione)
{
    if (avvisoIntestazione)
        avvisoIntestazione->clear();
    QString motivo;
    if (!QFileInfo(modello).isFile() || !ApriDocumento(doc, modello, &motivo)) {
        if (errore)
            *errore = kDocumentoMancante + QDir::toNativeSeparators(modello);
        return false;
    }
    if (!ContieneIntestazione(doc))
        return true;
    const QString file = CartellaDocumenti() + QStringLiteral("/IntestazioneCertificati.rvf");
    if (!QFileInfo(file).isFile())
        return true;
    QTextDocument intestazione;
    if (!ApriDocumento(&intestazione, file, &motivo)) {
        if (avvisoIntestazione)
            *avvisoIntestazione = motivo;
        return true;
    }
    QTextCursor inizio(doc);
    inizio.movePosition(QTextCursor::Start);
    InserisciDocumento(inizio, &intestazione);
    return true;
}

bool SalvaCopiaTemporanea(const QTextDocument *doc, const QString &modello, QString *percorso, QString *errore)
{
    const QFileInfo info(modello);
    QString nome = info.fileName();
    if (info.suffix().compare(QLatin1String("rvf"), Qt::CaseInsensitive) != 0)
        nome = info.completeBaseName() + QStringLiteral(".rvf");
    // Made at start-up, but it may have been cleaned away since.
    if (!QDir().mkpath(CartellaTemp())) {
        if (errore)
            *errore = QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QDir::toNativeSeparators(CartellaTemp()));
        return false;
    }
    const QString copia = CartellaTemp() + QLatin1Char('/') + nome;
    if (!SalvaDocumento(doc, copia, errore))
        return false;
    if (percorso)
        *percorso = copia;
    return true;
}

bool StampaDocumento(const QString &file, bool riempi)
{
    QTextDocument doc;
    PreparaDocumento(&doc);
    QString errore;
    if (!ApriDocumento(&doc, file, &errore)) {
        MostraMessaggio(kDocumentoMancante + QDir::toNativeSeparators(file));
        return false;
    }
    if (riempi) {
        FillFields(&doc, nullptr, false);
        // Printed at once, with nobody to ask: what the archive does not
        // hold (an address never entered, a birthplace unknown) and what
        // only a user could say is a line to write on by hand on the
        // paper, never the placeholder's name on the patient's copy. The
        // header's mark and the "testo 1" fields are empty on purpose.
        QList<ValoreCampo> daCompilare;
        for (const CampoTrovato &campo : TrovaCampi(&doc)) {
            const bool vuoto = campo.lunghezza == 1 && doc.characterAt(campo.posizione) == QChar::ObjectReplacementCharacter;
            if (!campo.riempito || (vuoto && !vuotoDiProposito(campo.tag)))
                daCompilare.append({campo, kDaCompilareAMano});
        }
        if (!daCompilare.isEmpty())
            RiempiCampi(&doc, daCompilare);
    }

    LavoroStampa lavoro;
    lavoro.titolo = QFileInfo(file).fileName();
    lavoro.nomeFile = QFileInfo(file).completeBaseName();
    const EsitoStampa esito = StampaDiretta(lavoro, [&doc](QPagedPaintDevice &dispositivo) {
        if (auto *stampante = dynamic_cast<QPrinter *>(&dispositivo)) {
            stampante->setCopyCount(1);
            stampante->setCollateCopies(false);
        }
        StampaDocumento(&doc, &dispositivo);
        return true;
    });
    return esito == EsitoStampa::Stampata || esito == EsitoStampa::SalvataInPdf;
}

bool StampaTesto(const QString &file)
{
    return StampaDocumento(file, true);
}

QString PercorsoModuloPrivacy()
{
    return CartellaCertificati() + QStringLiteral("/Privacy.rvf");
}

void CollegaStampaTesti()
{
    AgganciPaziente().stampaModuloPrivacy = [] { StampaTesto(PercorsoModuloPrivacy()); };
}
