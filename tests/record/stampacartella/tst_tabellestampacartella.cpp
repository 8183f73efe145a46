// The exemptions, allergies and therapies tables of the patient archive:
// keys never handed out twice, read by the patient, gone with him.
#include "core/archivi/DatiStile.h"
#include "core/archivi/Transazione.h"
#include "core/pazienti/EliminazionePaziente.h"
#include "AmbienteTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Qt Test calls init() and cleanup() around each data row, so every table is tried on an archive
// opened for it alone. The literal keys 1, 2 and 3 in the tests count on tables that start out
// empty.
class TestTabelleStampaCartella : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void struttura_data();
    void struttura();
    void pazienteEliminato();

private:
    // A failing statement ends the whole test program through qFatal, so callers go on without
    // checking anything.
    static void esegui(const QString &sql)
    {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    // Gives the first column of the first row. A query without rows is as fatal as a wrong one, so
    // a table missing from sqlite_master stops the run here.
    static QVariant valore(const QString &sql)
    {
        QSqlQuery q(frmDatiStile->cnCartellaClinica());
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0);
    }
    std::unique_ptr<AmbienteTest> m_amb;
};

void TestTabelleStampaCartella::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
}

void TestTabelleStampaCartella::cleanup()
{
    // The global data module is deleted while the environment it was opened under still exists,
    // and its pointer is cleared so that it does not dangle until the next init().
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

void TestTabelleStampaCartella::struttura_data()
{
    QTest::addColumn<QString>("tabella");
    QTest::addColumn<QString>("chiave");
    QTest::addColumn<QString>("riga");  // columns and values of a row of patient 1
    QTest::newRow("Esenzioni") << "Esenzioni" << "IDRecord"
                               << "(IDPaziente, IDEsenzione, CodiceAssegnato, Numero, Limitata, DataScadenza,"
                                  " IDCodiceCIM) VALUES (1, 2, '048', 12, 1, '2025-12-31', 0)";
    QTest::newRow("AnamnesiAllergologica")
        << "AnamnesiAllergologica" << "ID"
        << "(IDPaziente, Allergia, IDCategoria, IDAllergene, ClasseATC, IDReazione, DataInsorgenza, DataFine, Note,"
           " AllergicoAlFarmaco) VALUES (1, 1, 3, NULL, 'J01CA', 1, '2010-01-01', NULL, 'Orticaria', 0)";
    QTest::newRow("Terapie") << "Terapie" << "IDTerapia"
                             << "(IDPaziente, IDFarmaco, DataInizio, nGiorni, Continuativa, DaStampare, Diagnosi,"
                                " Posologia, IDCodiceCIM, TestoAggiuntivo) VALUES (1, 12345, '2024-01-01', 10, 0, 0,"
                                " 'Cefalea', '1 cp', 0, 'Dopo i pasti')";
}

void TestTabelleStampaCartella::struttura()
{
    QFETCH(QString, tabella);
    QFETCH(QString, chiave);
    QFETCH(QString, riga);
    const QString sql = valore(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                                   .arg(tabella))
                            .toString();
    // SQLite keeps the text of the CREATE TABLE statement, so the match is literal, down to the
    // single spaces. AUTOINCREMENT makes it remember the greatest key ever used.
    QVERIFY2(sql.contains(chiave + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")), qPrintable(sql));
    // An index that leads with the patient.
    QVERIFY(valore(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'"
                                  " AND sql LIKE '%(IDPaziente%'")
                       .arg(tabella))
                .toInt()
            > 0);
    // A deleted greatest key is not handed out again.
    esegui(QStringLiteral("INSERT INTO %1 %2").arg(tabella, riga));
    esegui(QStringLiteral("INSERT INTO %1 %2").arg(tabella, riga));
    // The two inserts took keys 1 and 2, and this leaves 1 as the greatest. A plain INTEGER
    // PRIMARY KEY would give the next row 2 again; here it must get 3.
    esegui(QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(tabella, chiave));
    esegui(QStringLiteral("INSERT INTO %1 %2").arg(tabella, riga));
    QCOMPARE(valore(QStringLiteral("SELECT MAX(%1) FROM %2").arg(chiave, tabella)).toInt(), 3);
}

void TestTabelleStampaCartella::pazienteEliminato()
{
    esegui("INSERT INTO Anagrafica (Nome, Cognome) VALUES ('Mario', 'Rossi'), ('Anna', 'Bianchi')");
    // Two rows of patient 1 stand around one of patient 2, so the deletion has to take both and
    // nothing in between.
    for (const char *tabella : {"Esenzioni", "AnamnesiAllergologica", "Terapie"})
        esegui(QStringLiteral("INSERT INTO %1 (IDPaziente) VALUES (1), (2), (1)").arg(QLatin1String(tabella)));
    QString errore;
    QSqlDatabase archivio = frmDatiStile->cnCartellaClinica();
    Transazione t(archivio);
    // The && chain keeps the order: rows are deleted only inside a started transaction, and it is
    // committed only if the deletion succeeded.
    QVERIFY2(t.inizia(&errore) && EliminaRighePaziente(archivio, 1, t, &errore) && t.conferma(&errore),
             qPrintable(errore));
    // GROUP_CONCAT shows which rows are left: "1,2,1" if nothing was deleted, an empty string if
    // patient 2 went too, and "2" only when one row of his remains.
    for (const char *tabella : {"Esenzioni", "AnamnesiAllergologica", "Terapie"})
        QCOMPARE(valore(QStringLiteral("SELECT GROUP_CONCAT(IDPaziente) FROM %1").arg(QLatin1String(tabella))).toString(),
                 QStringLiteral("2"));
}

QTEST_MAIN(TestTabelleStampaCartella)
#include "tst_tabellestampacartella.moc"
