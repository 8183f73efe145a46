#include "platform/Aiuto.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

// The guide as written in data/aiuto and as the build copies it beside the
// program: a page for every help context the code gives a window, links that
// lead somewhere, and the pictures of the windows. The same for the
// general-practice edition's guide, which the build makes from the common
// pages and its own (data/aiuto/Clinora), and which speaks to its users.
class TestPagineDellaGuida : public QObject
{
    Q_OBJECT
private slots:
    void ogniContestoHaLaSuaPagina();
    void collegamentiRisolti_data();
    void collegamentiRisolti();
    void immaginiDelleFinestre();
    void copiataAccantoAlProgramma();
    void guidaDiClinora();

private:
    static QString libro() { return QStringLiteral(SORGENTI_PROGRAMMA "/data/aiuto"); }
    // The general-practice edition's guide as the program finds it.
    static QString libroClinora() { return QStringLiteral(GUIDA_INSTALLATA "/Clinora"); }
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

// The pages of one book: the folder's own (the guide window searches and
// shows one folder; a subfolder is another book).
QStringList pagineHtml(const QString &cartella)
{
    QStringList pagine;
    QDirIterator it(cartella, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files);
    while (it.hasNext())
        pagine << it.next();
    pagine.sort();
    return pagine;
}

// The pages of the book missing for the help contexts of the code.
QStringList pagineMancanti(const QString &cartella)
{
    const QMap<int, QStringList> contesti = contestiNelCodice();
    QStringList mancanti;
    for (auto it = contesti.cbegin(); it != contesti.cend(); ++it)
        if (!QFileInfo::exists(cartella + QLatin1Char('/') + paginaDelContesto(it.key())))
            mancanti << QStringLiteral("%1 (%2)").arg(paginaDelContesto(it.key()), it.value().join(QStringLiteral(", ")));
    if (!QFileInfo::exists(cartella + QStringLiteral("/finestre.html")))
        mancanti << QStringLiteral("finestre.html (index of the windows)");
    return mancanti;
}

QByteArray datiDi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString testoDi(const QString &file)
{
    return QString::fromUtf8(datiDi(file));
}

// Clinora's guide leaves these common pages out (one name a line, "#" a remark).
QStringList pagineEscluseDaClinora()
{
    QStringList escluse;
    const QStringList righe = testoDi(QStringLiteral(SORGENTI_PROGRAMMA "/data/aiuto/Clinora/pagine-escluse.txt")).split(QLatin1Char('\n'));
    for (const QString &riga : righe)
        if (!riga.trimmed().isEmpty() && !riga.trimmed().startsWith(QLatin1Char('#')))
            escluse << riga.trimmed();
    return escluse;
}

}  // namespace

void TestPagineDellaGuida::ogniContestoHaLaSuaPagina()
{
    const QMap<int, QStringList> contesti = contestiNelCodice();
    // The windows the code gives a help context: more than a few, so that
    // the reading of the code cannot silently find nothing.
    QVERIFY2(contesti.size() > 40, qPrintable(QString::number(contesti.size())));
    QVERIFY(contesti.contains(26) && contesti.contains(27) && contesti.contains(766));

    const QStringList mancanti = pagineMancanti(libro());

    // Until the pages are written, data/aiuto holds a placeholder contents
    // page that says so; its replacement makes this check strict.
    QFile indice(libro() + QStringLiteral("/index.html"));
    QVERIFY(indice.open(QIODevice::ReadOnly));
    if (indice.readAll().contains("name=\"segnaposto\"") && !mancanti.isEmpty())
        QSKIP(qPrintable(QStringLiteral("The guide's pages are not written yet (placeholder index.html): %1 pages missing")
                             .arg(mancanti.size())));
    QVERIFY2(mancanti.isEmpty(), qPrintable(QStringLiteral("No page for: ") + mancanti.join(QStringLiteral("; "))));
}

void TestPagineDellaGuida::collegamentiRisolti_data()
{
    QTest::addColumn<QString>("cartella");
    QTest::newRow("Ocupra") << libro();
    QTest::newRow("Clinora") << libroClinora();
}

void TestPagineDellaGuida::collegamentiRisolti()
{
    QFETCH(QString, cartella);
    static const QRegularExpression riferimento(QStringLiteral(R"re(\b(?:href|src)\s*=\s*["']([^"']*)["'])re"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList pagine = pagineHtml(cartella);
    QVERIFY(pagine.size() > 40);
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
            const QString dove = QDir(cartella).relativeFilePath(pagina) + QStringLiteral(" -> ") + destinazione;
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
    // Ocupra's guide: every common file. Clinora's: every common file but
    // those it leaves out, each replaced by Clinora's own where it has one.
    const QString installata = QStringLiteral(GUIDA_INSTALLATA);
    const QString propri = libro() + QStringLiteral("/Clinora");
    const QStringList escluse = pagineEscluseDaClinora();
    QVERIFY(!escluse.isEmpty());
    QDirIterator it(libro(), QDir::Files, QDirIterator::Subdirectories);
    int comuni = 0, diClinora = 0, tolte = 0;
    while (it.hasNext()) {
        const QString sorgente = it.next();
        const QString relativo = QDir(libro()).relativeFilePath(sorgente);
        if (relativo.startsWith(QLatin1String("Clinora/")))
            continue;
        const QFileInfo copia(installata + QLatin1Char('/') + relativo);
        QVERIFY2(copia.isFile(), qPrintable(copia.filePath()));
        QCOMPARE(copia.size(), QFileInfo(sorgente).size());
        ++comuni;

        const QFileInfo inClinora(libroClinora() + QLatin1Char('/') + relativo);
        if (escluse.contains(relativo)) {
            QVERIFY2(!inClinora.exists(), qPrintable(inClinora.filePath()));
            ++tolte;
            continue;
        }
        QVERIFY2(inClinora.isFile(), qPrintable(inClinora.filePath()));
        const QFileInfo proprio(propri + QLatin1Char('/') + relativo);
        if (proprio.isFile()) {
            QCOMPARE(datiDi(inClinora.filePath()), datiDi(proprio.filePath()));
            ++diClinora;
        } else {
            QCOMPARE(datiDi(inClinora.filePath()), datiDi(sorgente));
        }
    }
    QVERIFY(comuni > 40);
    QCOMPARE(tolte, escluse.size());
    // Pages of its own that the common guide has not (a task worded for it).
    for (const QString &pagina : QDir(propri).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString inClinora = libroClinora() + QLatin1Char('/') + pagina;
        QVERIFY2(QFileInfo(inClinora).isFile(), qPrintable(inClinora));
        QCOMPARE(datiDi(inClinora), datiDi(propri + QLatin1Char('/') + pagina));
    }
    QVERIFY(diClinora > 10);
    // The list of pages left out is the build's, not a page.
    QVERIFY(!QFileInfo::exists(libroClinora() + QStringLiteral("/pagine-escluse.txt")));
}

// Clinora's guide, as its users read it: a page for every window (Clinora
// has them all, with the parts the edition shows or hides), its own contents,
// and the general practitioner's words, never the occupational physician's.
void TestPagineDellaGuida::guidaDiClinora()
{
    const QStringList mancanti = pagineMancanti(libroClinora());
    QVERIFY2(mancanti.isEmpty(), qPrintable(QStringLiteral("No page for: ") + mancanti.join(QStringLiteral("; "))));

    const QString sommario = testoDi(libroClinora() + QStringLiteral("/index.html"));
    QVERIFY(sommario.contains(QStringLiteral("<title>Guida di Clinora – Sommario</title>")));
    QVERIFY(sommario.contains(QStringLiteral("medico di medicina generale")));
    QVERIFY(testoDi(libro() + QStringLiteral("/index.html")).contains(QStringLiteral("medico competente")));

    // Whole words of the occupational guide, in any case and inflection.
    static const QRegularExpression occupazionale(
        QStringLiteral(R"(\blavorat(?:ore|ori|rice|rici)\b|\bmedic[oi] competent[ei]\b|\b81/2008\b|\bD\.\s?Lgs\.)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList trovate;
    const QStringList pagine = pagineHtml(libroClinora());
    QVERIFY(pagine.size() > 40);
    for (const QString &pagina : pagine)
        for (auto m = occupazionale.globalMatch(testoDi(pagina)); m.hasNext();)
            trovate << QFileInfo(pagina).fileName() + QStringLiteral(": ") + m.next().captured();
    QVERIFY2(trovate.isEmpty(), qPrintable(trovate.join(QStringLiteral("; "))));
    // The same words are found where they are written.
    QVERIFY(occupazionale.match(testoDi(libro() + QStringLiteral("/attivita-registrare-lavoratore.html"))).hasMatch());

    // Its pages go to its own book's pages: no link leaves the folder, so
    // that the guide's search, contents button and links stay in Clinora's.
    static const QRegularExpression fuori(QStringLiteral(R"re(\bhref\s*=\s*["']\.\./)re"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &pagina : pagine)
        QVERIFY2(!fuori.match(testoDi(pagina)).hasMatch(), qPrintable(pagina));
}

QTEST_MAIN(TestPagineDellaGuida)
#include "tst_paginedellaguida.moc"
