// Feeds damaged input to the document readers until stopped (or for the
// rounds given): a crash, a hang or a leak here is a reader fault, and so is
// a document accepted that cannot be saved in every format, exported to PDF
// and read back from what was written.
//   fuzz_documento [rounds] [seed] [file.rvf]     our own format
//   fuzz_documento html [rounds] [seed]           pages, as Scrivela opens them
// An input that breaks the round trip is left as "fallito.rvf" or
// "fallito.html" in the current folder, and the program stops with 1.
#include "documento/fuzz/Mutazioni.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

void Conserva(const QString &nome, const QByteArray &dati)
{
    QFile f(nome);
    if (f.open(QIODevice::WriteOnly))
        f.write(dati);
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
    QStringList a = app.arguments();
    const bool html = a.size() > 1 && a.at(1) == QLatin1String("html");
    if (html)
        a.removeAt(1);
    const qint64 giri = a.size() > 1 ? a.at(1).toLongLong() : 0;
    const quint32 seme = a.size() > 2 ? a.at(2).toUInt() : QRandomGenerator::global()->generate();
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 2;
    QList<QByteArray> campioni;
    if (html) {
        campioni = documento::fuzz::CampioniHtml();
    } else {
        QByteArray valido;
        if (a.size() > 3) {
            QFile f(a.at(3));
            if (f.open(QIODevice::ReadOnly))
                valido = f.readAll();
        }
        if (valido.isEmpty()) {
            QTextDocument campione;
            documento::fuzz::CostruisciCampione(&campione);
            valido = ScriviDocumento(&campione);
        }
        campioni = {valido};
    }
    QTextStream out(stdout);
    out << "seme " << seme << Qt::endl;
    QRandomGenerator g(seme);
    const QString pagina = cartella.filePath(QStringLiteral("ingresso.html"));
    qint64 accettati = 0;
    for (qint64 i = 0; giri <= 0 || i < giri; ++i) {
        const QByteArray &base = campioni.at(int(g.bounded(int(campioni.size()))));
        QByteArray d = html ? documento::fuzz::MutaHtml(base, g) : documento::fuzz::Muta(base, g);
        if (g.bounded(4) == 0)
            d = html ? documento::fuzz::MutaHtml(d, g) : documento::fuzz::Muta(d, g);
        QTextDocument doc;
        QString errore;
        bool letto;
        if (html) {
            Conserva(pagina, d);
            letto = ApriDocumento(&doc, pagina, &errore);
        } else {
            letto = LeggiDocumento(&doc, d, &errore);
        }
        if (!letto)
            continue;
        ++accettati;
        doc.documentLayout()->documentSize();
        // Every format of every accepted page; for our own format, where
        // most inputs are accepted, now and then.
        if (html || accettati % 20 == 0) {
            QString motivo;
            if (!documento::fuzz::GiroCompleto(&doc, cartella.path(), &motivo)) {
                const QString nome = html ? QStringLiteral("fallito.html") : QStringLiteral("fallito.rvf");
                Conserva(nome, d);
                out << "giro " << (i + 1) << ": " << motivo << " (ingresso in " << nome << ")" << Qt::endl;
                return 1;
            }
        } else if (!LeggiDocumento(&doc, ScriviDocumento(&doc), &errore)) {
            Conserva(QStringLiteral("fallito.rvf"), d);
            out << "giro " << (i + 1) << ": riscritto e non riletto: " << errore << Qt::endl;
            return 1;
        }
        if ((i + 1) % 10000 == 0)
            out << (i + 1) << " giri, " << accettati << " accettati" << Qt::endl;
    }
    out << "fatto, " << accettati << " accettati" << Qt::endl;
    return 0;
}
