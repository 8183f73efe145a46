#include "core/archivi/Archivio.h"
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The outcome and request tables as a new archive has them, and what a
// deleted patient takes of them.
class TestTabelleEsiti : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valoriIniziali();
    void chiaviMaiRiusate();
    void pazienteEliminato();

private:
    QSqlDatabase db() const { return frmDatiStile->cnCartellaClinica(); }
    QVariant valore(const QString &sql);
    void esegui(const QString &sql);
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestTabelleEsiti::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestTabelleEsiti::cleanup()
{
    m_amb.reset();
}

QVariant TestTabelleEsiti::valore(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void TestTabelleEsiti::esegui(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// What the visit editor and the request protocol write is only a few
// columns: the others start as an outcome not yet entered, a request not
// fictitious and not to be printed, a service without exemption.
void TestTabelleEsiti::valoriIniziali()
{
    QCOMPARE(valore("PRAGMA user_version").toInt(), VersioneSchema(TipoArchivio::CartellaClinica));
    QVERIFY(VersioneSchema(TipoArchivio::CartellaClinica) >= 13);
    esegui("INSERT INTO \"Esiti Generici\" (CodicePrestazione, IDPaziente, IDVisita) VALUES (9, 1, 2)");
    QCOMPARE(valore("SELECT IDRichiesta || '|' || EsitoNormale || '|' || (DataEsito IS NULL)"
                    " || '|' || (DataEsecuzione IS NULL) FROM \"Esiti Generici\"")
                 .toString(),
             QStringLiteral("0|0|1|1"));
    esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDPaziente) VALUES (1)");
    QCOMPARE(valore("SELECT RicettarioSSN || DaStampare || InserimentoEsiti || RichiestaFittizia"
                    " FROM \"Richieste ed Accertamenti\"")
                 .toString(),
             QStringLiteral("0000"));
    QSqlQuery q(db());
    QVERIFY(q.exec("SELECT * FROM \"Richieste ed Accertamenti\""));
    QCOMPARE(q.record().count(), 15);
    esegui("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES (1, 9)");
    QCOMPARE(valore("SELECT IDEsenzione || '|' || Aggiornato FROM \"Prestazioni per Richiesta\"").toString(),
             QStringLiteral("-1|0"));
}

// A media element's key names its file: the key of a deleted element is
// never handed to a new one, which would take over the old file.
void TestTabelleEsiti::chiaviMaiRiusate()
{
    esegui("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (1, 'I'), (1, 'A')");
    esegui("DELETE FROM \"Esiti Multimediali\" WHERE IDEsitoMM = 2");
    esegui("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (1, 'V')");
    QCOMPARE(valore("SELECT MAX(IDEsitoMM) FROM \"Esiti Multimediali\"").toInt(), 3);
}

// A deleted patient takes his outcomes with their values and media and his
// requests with their services; another patient's rows stay.
void TestTabelleEsiti::pazienteEliminato()
{
    esegui("INSERT INTO Anagrafica (Nome, Cognome) VALUES ('Mario', 'Rossi'), ('Anna', 'Bianchi')");
    esegui("INSERT INTO \"Esiti Generici\" (IDEsitoGen, CodicePrestazione, IDPaziente, IDVisita)"
           " VALUES (1, 9, 1, 1), (2, 29, 1, NULL), (3, 9, 2, 5)");
    esegui("INSERT INTO \"Esiti Laboratorio\" (IDEsitoGen, CodicePrestazione, ValoreNumerico)"
           " VALUES (1, 9, 1.5), (2, 30, 4), (2, 31, 5), (3, 9, 2.5)");
    esegui("INSERT INTO \"Esiti Multimediali\" (IDEsitoGen, TipoMM) VALUES (1, 'I'), (3, 'A')");
    esegui("INSERT INTO \"Richieste ed Accertamenti\" (IDRichiesta, IDPaziente, RichiestaFittizia)"
           " VALUES (1, 1, 1), (2, 2, 1)");
    esegui("INSERT INTO \"Prestazioni per Richiesta\" (IDRichiesta, CodicePrestazione) VALUES (1, 9), (1, 29), (2, 9)");

    QString errore;
    QSqlDatabase archivio = db();
    Transazione t(archivio);
    QVERIFY2(t.inizia(&errore) && EliminaRighePaziente(archivio, 1, t, &errore) && t.conferma(&errore),
             qPrintable(errore));

    QCOMPARE(valore("SELECT GROUP_CONCAT(IDEsitoGen) FROM \"Esiti Generici\"").toString(), QStringLiteral("3"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDEsitoGen) FROM \"Esiti Laboratorio\"").toString(), QStringLiteral("3"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDEsitoGen) FROM \"Esiti Multimediali\"").toString(), QStringLiteral("3"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDPaziente) FROM \"Richieste ed Accertamenti\"").toString(),
             QStringLiteral("2"));
    QCOMPARE(valore("SELECT GROUP_CONCAT(IDRichiesta) FROM \"Prestazioni per Richiesta\"").toString(),
             QStringLiteral("2"));
}

QTEST_MAIN(TestTabelleEsiti)
#include "tst_tabelleesiti.moc"
