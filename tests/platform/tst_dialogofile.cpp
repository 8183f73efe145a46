#include "platform/DialogoFile.h"
#include "platform/LocalizzazioneQt.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

// The real file dialog the program shows (the restore's, here), on a
// machine whose own locale is not Italian (the tests run under C.UTF-8).
class TestDialogoFile : public QObject
{
    Q_OBJECT
private slots:
    void dateDelRipristino();
    void tipoProposto_data();
    void tipoProposto();
};

namespace {
QModelIndex rigaDelFile(const QAbstractItemModel *modello, const QModelIndex &cartella, const QString &nome)
{
    for (int r = 0; r < modello->rowCount(cartella); ++r)
        if (modello->index(r, 0, cartella).data().toString() == nome)
            return modello->index(r, 0, cartella);
    return {};
}
} // namespace

// The files' dates and sizes read as the program's do, the dates whole and
// in view, the columns' titles whole: also when the user narrowed the
// column in the dialog before, which Qt remembers.
void TestDialogoFile::dateDelRipristino()
{
    AmbienteTest ambiente;  // the dialog's remembered state goes into its home
    LocalizzaComponenti();
    const QString cartella = ambiente.radice() + QStringLiteral("/Backup");
    const QString nome = QStringLiteral("Backup_2025_12_14.zip");
    QVERIFY(ScriviFile(cartella + QLatin1Char('/') + nome, QByteArray(2621440 + 104858, 'x')));
    {
        QFile file(cartella + QLatin1Char('/') + nome);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2025, 12, 14), QTime(10, 17, 49)), QFileDevice::FileModificationTime));
    }
    RichiestaFile richiesta;
    richiesta.titolo = QStringLiteral("Seleziona il file contenente il backup");
    richiesta.filtro = QStringLiteral("Archivi zip (*.zip *.ZIP)");
    richiesta.cartellaIniziale = cartella;
    richiesta.cartellaDeveEsistere = true;

    for (const char *volta : {"la prima volta", "dopo che l'utente ha stretto la colonna"}) {
        QString testo, titolo, dimensione;
        QStringList titoliTagliati;
        int larghezza = 0, necessaria = 0;
        bool inVista = false;
        QuandoModale([&](QWidget *w) {
            auto *dialogo = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialogo);
            auto *elenco = dialogo->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(elenco && elenco->isVisible());
            const QAbstractItemModel *modello = elenco->model();
            QModelIndex riga;
            QTRY_VERIFY((riga = rigaDelFile(modello, elenco->rootIndex(), nome)).isValid());
            const QModelIndex data = riga.siblingAtColumn(3);
            testo = data.data().toString();
            titolo = modello->headerData(3, Qt::Horizontal).toString();
            dimensione = riga.siblingAtColumn(1).data().toString();
            // What the cell needs to show its text whole.
            QStyleOptionViewItem opzione;
            opzione.initFrom(elenco);
            opzione.font = elenco->font();
            necessaria = elenco->itemDelegate()->sizeHint(opzione, data).width();
            QHeaderView *intestazione = elenco->header();
            for (int i = 1; i < intestazione->count(); ++i)
                if (intestazione->sectionSize(i) < intestazione->sectionSizeHint(i))
                    titoliTagliati << modello->headerData(i, Qt::Horizontal).toString();
            larghezza = intestazione->sectionSize(3);
            inVista = intestazione->sectionViewportPosition(3) >= 0
                   && intestazione->sectionViewportPosition(3) + larghezza <= elenco->viewport()->width();
            // Narrowed by the user: the next dialog starts so.
            intestazione->resizeSection(3, 30);
            dialogo->reject();
        });
        QCOMPARE(ScegliFile(richiesta), QString());
        QCOMPARE(testo, QStringLiteral("14/12/2025 10:17"));
        QCOMPARE(titolo, QStringLiteral("Data di modifica"));
        QCOMPARE(dimensione, QStringLiteral("2,6 MB"));
        QCOMPARE(titoliTagliati, QStringList());
        QVERIFY2(larghezza >= necessaria, qPrintable(QStringLiteral("%1: %2 < %3").arg(volta).arg(larghezza).arg(necessaria)));
        QVERIFY2(inVista, volta);
    }
}

// A save dialog opens on the type of the name proposed, or of the extension
// expected, whatever type its list names first: a name typed bare is saved
// as the caller expects (the image export lists the bitmap first and saves
// a picture as .jpg).
void TestDialogoFile::tipoProposto_data()
{
    QTest::addColumn<QString>("nomeIniziale");
    QTest::addColumn<QString>("suffisso");
    QTest::addColumn<QString>("salvato");
    QTest::newRow("estensione attesa") << "" << "jpg" << "Immagine.jpg";
    QTest::newRow("nome proposto") << "Immagine.png" << "jpg" << "Immagine.png";
    QTest::newRow("nessuna attesa") << "" << "" << "Immagine.bmp";
}

void TestDialogoFile::tipoProposto()
{
    QFETCH(QString, nomeIniziale);
    QFETCH(QString, suffisso);
    QFETCH(QString, salvato);
    AmbienteTest ambiente;
    const QString cartella = ambiente.radice() + QStringLiteral("/Esportate");
    QVERIFY(QDir().mkpath(cartella));
    RichiestaFile richiesta;
    richiesta.modo = RichiestaFile::Salva;
    richiesta.titolo = QStringLiteral("Esporta immagine");
    richiesta.filtro = QStringLiteral("Bitmap di Windows (*.bmp);;Immagine JPEG (*.jpg *.jpeg);;Immagine PNG (*.png)");
    richiesta.cartellaIniziale = cartella;
    richiesta.nomeIniziale = nomeIniziale;
    richiesta.suffissoPredefinito = suffisso;
    bool visto = false;
    QuandoModale([&](QWidget *w) {
        auto *campo = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        visto = qobject_cast<QFileDialog *>(w) && campo;
        if (!visto)
            return;
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, QStringLiteral("Immagine"));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    const QString scelto = ScegliFile(richiesta);
    QVERIFY(visto);
    QCOMPARE(QFileInfo(scelto).fileName(), salvato);
}

QTEST_MAIN(TestDialogoFile)
#include "tst_dialogofile.moc"
