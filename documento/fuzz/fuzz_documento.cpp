// Feeds damaged input to the document readers until stopped (or for the
// rounds given): a crash, a hang or a leak here is a reader fault, and so is
// a document accepted that cannot be saved in every format, exported to PDF
// and read back from what was written: every accepted input goes the whole
// way round. A line of figures every thousand inputs says how far it got.
//   fuzz_documento [rounds] [seed] [file.rvf]     our own format
//   fuzz_documento html [rounds] [seed]           pages, as Scrivela opens them
// An input that breaks the round trip is left as "fallito.rvf" or
// "fallito.html" in the current folder, and the program stops with 1; one
// that ends the process is left as "in-corso.rvf" or "in-corso.html".
#include "documento/fuzz/Mutazioni.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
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

QString Riepilogo(qint64 giri, qint64 accettati, const QElapsedTimer &tempo)
{
    return QStringLiteral("%1 ingressi, %2 accettati e fatti girare in ogni formato, %3 s")
        .arg(giri).arg(accettati).arg(tempo.elapsed() / 1000);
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
    QElapsedTimer tempo;
    tempo.start();
    for (qint64 i = 0; giri <= 0 || i < giri; ++i) {
        if (i > 0 && i % 1000 == 0)
            out << Riepilogo(i, accettati, tempo) << Qt::endl;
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
        // Kept until the trip is over: a crash leaves the input that caused it.
        const QString inCorso = html ? QStringLiteral("in-corso.html") : QStringLiteral("in-corso.rvf");
        Conserva(inCorso, d);
        doc.documentLayout()->documentSize();
        // Every document the reader accepts is one the editor would show and
        // let the user save: every format, every time.
        QString motivo;
        if (!documento::fuzz::GiroCompleto(&doc, cartella.path(), &motivo)) {
            const QString nome = html ? QStringLiteral("fallito.html") : QStringLiteral("fallito.rvf");
            Conserva(nome, d);
            out << "giro " << (i + 1) << ": " << motivo << " (ingresso in " << nome << ")" << Qt::endl;
            return 1;
        }
        QFile::remove(inCorso);
    }
    out << "fatto: " << Riepilogo(giri, accettati, tempo) << Qt::endl;
    return 0;
}
