// Feeds damaged copies of a valid document to the reader until stopped (or
// for the rounds given): a crash, a hang or a leak here is a reader fault.
//   fuzz_documento [rounds] [seed] [file.rvf]
#include "documento/fuzz/Mutazioni.h"

#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    const qint64 giri = a.size() > 1 ? a.at(1).toLongLong() : 0;
    const quint32 seme = a.size() > 2 ? a.at(2).toUInt() : QRandomGenerator::global()->generate();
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
    QTextStream out(stdout);
    out << "seme " << seme << Qt::endl;
    QRandomGenerator g(seme);
    qint64 accettati = 0;
    for (qint64 i = 0; giri <= 0 || i < giri; ++i) {
        QByteArray d = documento::fuzz::Muta(valido, g);
        if (g.bounded(4) == 0)
            d = documento::fuzz::Muta(d, g);
        QTextDocument doc;
        QString errore;
        if (LeggiDocumento(&doc, d, &errore)) {
            ++accettati;
            doc.documentLayout()->documentSize();
            ScriviDocumento(&doc);
            // Now and then on paper too: pagination meets the odd values.
            if (accettati % 20 == 0) {
                QBuffer pdf;
                pdf.open(QIODevice::WriteOnly);
                QPdfWriter w(&pdf);
                w.setResolution(150);
                StampaDocumento(&doc, &w);
            }
        }
        if ((i + 1) % 10000 == 0)
            out << (i + 1) << " giri, " << accettati << " accettati" << Qt::endl;
    }
    out << "fatto, " << accettati << " accettati" << Qt::endl;
    return 0;
}
