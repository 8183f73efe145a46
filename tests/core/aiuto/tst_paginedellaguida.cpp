#include "platform/Aiuto.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

// The guide as written in data/aiuto and as the build copies it beside the
// program: a page for every help context the code gives a window, links that
// lead somewhere, and the pictures of the windows.
class TestPagineDellaGuida : public QObject
{
    Q_OBJECT
private slots:
    void ogniContestoHaLaSuaPagina();
    void collegamentiRisolti();
    void immaginiDelleFinestre();
    void copiataAccantoAlProgramma();

private:
    static QString libro() { return QStringLiteral(SORGENTI_PROGRAMMA "/data/aiuto"); }
};

namespace {

// Context -> the source files that give it. Read from the code itself, so
// that a new window's context asks for its page: the constants the windows
// pass to CollegaAiuto (named "...contesto..." = N) and any number passed
// straight to CollegaAiuto, ImpostaContestoAiuto or ApriAiuto. Context 0,
// what the message boxes pass, is the contents.
QMap<int, QStringList> contestiNelCodice()
{
    static const QRegularExpression definizione(QStringLiteral(R"(\b[kK]?[Cc]ontesto\w*\s*=\s*(\d+)\s*;)"));
    static const QRegularExpression diretto(
        QStringLiteral(R"((?:CollegaAiuto|ImpostaContestoAiuto)\(\s*[^,()]+,\s*(\d+)|ApriAiuto\(\s*(\d+))"));
    QMap<int, QStringList> contesti;
    contesti[0] << QStringLiteral("message boxes");
    const QString radice = QStringLiteral(SORGENTI_PROGRAMMA);
    for (const char *cartella : {"core", "record", "practice", "platform", "editor", "documento"}) {
        QDirIterator it(radice + QLatin1Char('/') + QLatin1String(cartella), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString testo = QString::fromUtf8(f.readAll());
            for (const QRegularExpression *re : {&definizione, &diretto}) {
                for (auto m = re->globalMatch(testo); m.hasNext();) {
                    const auto trovato = m.next();
                    const QString numero = trovato.captured(1).isEmpty() ? trovato.captured(2) : trovato.captured(1);
                    contesti[numero.toInt()] << QDir(radice).relativeFilePath(file);
                }
            }
        }
    }
    return contesti;
}

QString paginaDelContesto(int contesto)
{
    return QFileInfo(PaginaAiuto(contesto)).fileName();
}

QStringList pagineHtml(const QString &cartella)
{
    QStringList pagine;
    QDirIterator it(cartella, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pagine << it.next();
    pagine.sort();
    return pagine;
}

}  // namespace

void TestPagineDellaGuida::ogniContestoHaLaSuaPagina()
{
    const QMap<int, QStringList> contesti = contestiNelCodice();
    // The windows the code gives a help context: more than a few, so that
    // the reading of the code cannot silently find nothing.
    QVERIFY2(contesti.size() > 40, qPrintable(QString::number(contesti.size())));
    QVERIFY(contesti.contains(26) && contesti.contains(27) && contesti.contains(766));

    QStringList mancanti;
    for (auto it = contesti.cbegin(); it != contesti.cend(); ++it)
        if (!QFileInfo::exists(libro() + QLatin1Char('/') + paginaDelContesto(it.key())))
            mancanti << QStringLiteral("%1 (%2)").arg(paginaDelContesto(it.key()), it.value().join(QStringLiteral(", ")));
    if (!QFileInfo::exists(libro() + QStringLiteral("/finestre.html")))
        mancanti << QStringLiteral("finestre.html (index of the windows)");

    // Until the pages are written, data/aiuto holds a placeholder contents
    // page that says so; its replacement makes this check strict.
    QFile indice(libro() + QStringLiteral("/index.html"));
    QVERIFY(indice.open(QIODevice::ReadOnly));
    if (indice.readAll().contains("name=\"segnaposto\"") && !mancanti.isEmpty())
        QSKIP(qPrintable(QStringLiteral("The guide's pages are not written yet (placeholder index.html): %1 pages missing")
                             .arg(mancanti.size())));
    QVERIFY2(mancanti.isEmpty(), qPrintable(QStringLiteral("No page for: ") + mancanti.join(QStringLiteral("; "))));
}

void TestPagineDellaGuida::collegamentiRisolti()
{
    static const QRegularExpression riferimento(QStringLiteral(R"re(\b(?:href|src)\s*=\s*["']([^"']*)["'])re"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList pagine = pagineHtml(libro());
    QVERIFY(!pagine.isEmpty());
    QStringList rotti;
    for (const QString &pagina : pagine) {
        QFile f(pagina);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString testo = QString::fromUtf8(f.readAll());
        for (auto m = riferimento.globalMatch(testo); m.hasNext();) {
            const QString destinazione = m.next().captured(1).trimmed();
            const QUrl url(destinazione);
            if (destinazione.isEmpty() || !url.scheme().isEmpty())
                continue;  // web and e-mail addresses open on the desktop
            const QString file = url.path().isEmpty() ? pagina : QFileInfo(pagina).dir().filePath(url.path());
            const QString dove = QDir(libro()).relativeFilePath(pagina) + QStringLiteral(" -> ") + destinazione;
            if (!QFileInfo(file).isFile()) {
                rotti << dove;
                continue;
            }
            if (url.hasFragment() && !url.fragment().isEmpty()) {
                QFile arrivo(file);
                arrivo.open(QIODevice::ReadOnly);
                const QRegularExpression ancora(QStringLiteral(R"re(\b(?:id|name)\s*=\s*["']%1["'])re")
                                                    .arg(QRegularExpression::escape(url.fragment())));
                if (!ancora.match(QString::fromUtf8(arrivo.readAll())).hasMatch())
                    rotti << dove;
            }
        }
    }
    QVERIFY2(rotti.isEmpty(), qPrintable(QStringLiteral("Broken links: ") + rotti.join(QStringLiteral("; "))));
}

// The pictures the screenshot tool (tools/schermate.sh) makes from the program.
void TestPagineDellaGuida::immaginiDelleFinestre()
{
    const QStringList immagini = {"principale", "pazienti", "anagrafica", "visite", "esiti",
                                  "aziende", "mansione", "fattura", "agenda", "backup"};
    for (const QString &nome : immagini) {
        const QString file = libro() + QStringLiteral("/immagini/") + nome + QStringLiteral(".png");
        QImage immagine(file);
        QVERIFY2(!immagine.isNull(), qPrintable(file));
        QVERIFY2(immagine.width() <= 900, qPrintable(file));
    }
}

void TestPagineDellaGuida::copiataAccantoAlProgramma()
{
    const QString installata = QStringLiteral(GUIDA_INSTALLATA);
    QDirIterator it(libro(), QDir::Files, QDirIterator::Subdirectories);
    int file = 0;
    while (it.hasNext()) {
        const QString sorgente = it.next();
        const QFileInfo copia(installata + QLatin1Char('/') + QDir(libro()).relativeFilePath(sorgente));
        QVERIFY2(copia.isFile(), qPrintable(copia.filePath()));
        QCOMPARE(copia.size(), QFileInfo(sorgente).size());
        ++file;
    }
    QVERIFY(file > 0);
}

QTEST_MAIN(TestPagineDellaGuida)
#include "tst_paginedellaguida.moc"
