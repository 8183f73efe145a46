/*
 * Drives the telephone dialog through its widgets and checks what it leaves in its public fields.
 * Each test gets a newly opened archive and a message recorder, and builds the dialog on the
 * lookups connection. Values put in the fields before show() appear in the widgets; the confirm
 * button checks the type against the list and copies the widgets back, while cancelling leaves the
 * fields as they were.
 */
#include "core/archivi/DatiStile.h"
#include "platform/Messaggi.h"
#include "record/pazienti/FrmTelefono.h"
#include "AmbienteTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

class TestTelefono : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nuovoTelefono();
    void valoriPassati();
    void tipoNonInElenco_data();
    void tipoNonInElenco();
    void tipoAccettato_data();
    void tipoAccettato();
    void annulla();
    void lunghezze();

private:
    // Returns the dialog still hidden, because a test that passes values in must set the fields
    // before it calls show().
    std::unique_ptr<TfrmTelefono> apri();

    std::unique_ptr<AmbienteTest> m_amb;
    // Records the messages shown and gives the replies queued with accoda, so no test waits for a
    // person to answer.
    std::unique_ptr<MessaggiScriptati> m_msg;
};

void TestTelefono::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    QString errore;
    QVERIFY2(m_amb->apriArchivio(&errore), qPrintable(errore));
    m_msg = std::make_unique<MessaggiScriptati>();
}

void TestTelefono::cleanup()
{
    // Taken down in the reverse order of init, with the connections' owner deleted before the
    // environment under it.
    m_msg.reset();
    delete frmDatiStile;
    frmDatiStile = nullptr;
    m_amb.reset();
}

std::unique_ptr<TfrmTelefono> TestTelefono::apri()
{
    return std::make_unique<TfrmTelefono>(frmDatiStile->cnLookups());
}

void TestTelefono::nuovoTelefono()
{
    auto dlg = apri();
    dlg->show();
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Telefono"));
    QVERIFY(dlg->TENumero->text().isEmpty());
    QCOMPARE(dlg->CBTipo->currentText(), QStringLiteral("Casa"));
    QVERIFY(dlg->TEReperibile->text().isEmpty());
    QStringList tipi;
    for (int i = 0; i < dlg->CBTipo->count(); ++i)
        tipi << dlg->CBTipo->itemText(i);
    // The order matters as well as the content: the IDs checked in these tests follow it, from
    // Casa as 1 to Reperibilità as 6.
    QCOMPARE(tipi, QStringList({"Casa", "Cellulare", "Ufficio", "Fax", "Cellulare di lavoro", "Reperibilità"}));

    // Confirmed untouched, it is a home phone with no number.
    QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    QVERIFY(dlg->Confermato);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->Tipo, QStringLiteral("Casa"));
    QCOMPARE(dlg->IDTipo, 1);
    QVERIFY(m_msg->testi().isEmpty());
}

void TestTelefono::valoriPassati()
{
    auto dlg = apri();
    dlg->InModifica = true;
    dlg->Numero = QStringLiteral("333 1234567");
    dlg->Tipo = QStringLiteral("Cellulare");
    dlg->Reperibile = QStringLiteral("dopo le 18");
    dlg->show();
    QCOMPARE(dlg->TENumero->text(), QStringLiteral("333 1234567"));
    QCOMPARE(dlg->CBTipo->currentText(), QStringLiteral("Cellulare"));
    QCOMPARE(dlg->CBTipo->currentIndex(), 1);
    QCOMPARE(dlg->TEReperibile->text(), QStringLiteral("dopo le 18"));
}

void TestTelefono::tipoNonInElenco_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("sconosciuto") << "Cercapersone";
    QTest::newRow("vuoto") << "";
    QTest::newRow("solo spazi") << "   ";
    // The start of two entries, Cellulare and Cellulare di lavoro, yet it must be refused: only a
    // whole name is accepted.
    QTest::newRow("parte di un tipo") << "Cell";
}

void TestTelefono::tipoNonInElenco()
{
    QFETCH(QString, tipo);
    auto dlg = apri();
    dlg->Numero = QStringLiteral("049 123456");
    dlg->show();
    dlg->CBTipo->setEditText(tipo);
    // The reply is queued before the click because the warning comes up while the click is being
    // handled.
    m_msg->accoda(mrOk);
    QTest::mouseClick(dlg->btConferma, Qt::LeftButton);

    // The message quotes the trimmed text, so three blanks appear as empty quotes, while the box
    // below keeps them as typed.
    QCOMPARE(m_msg->testi(),
             QStringList(QStringLiteral("Il tipo di telefono \"%1\" non è nell'elenco dei tipi.").arg(tipo.trimmed())));
    QCOMPARE(m_msg->mostrati().first().tipo, mtWarning);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Confermato);
    // A refused type leaves the ID at 0, which is none of the list's IDs.
    QCOMPARE(dlg->IDTipo, 0);
    // The typed text stays for correction, and nothing was added to the list.
    QCOMPARE(dlg->CBTipo->currentText(), tipo);
    QCOMPARE(dlg->CBTipo->count(), 6);
    QCOMPARE(dlg->Numero, QStringLiteral("049 123456"));

    // Corrected, it is accepted.
    dlg->CBTipo->setEditText(QStringLiteral("Ufficio"));
    QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    QVERIFY(dlg->Confermato);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->IDTipo, 3);
}

void TestTelefono::tipoAccettato_data()
{
    QTest::addColumn<QString>("digitato");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("idTipo");
    QTest::newRow("minuscolo") << "cellulare" << "Cellulare" << 2;
    QTest::newRow("maiuscolo con spazi") << "  FAX " << "Fax" << 4;
    QTest::newRow("senza accento") << "reperibilita" << "Reperibilità" << 6;
    QTest::newRow("più parole") << "CELLULARE DI LAVORO" << "Cellulare di lavoro" << 5;
}

void TestTelefono::tipoAccettato()
{
    QFETCH(QString, digitato);
    QFETCH(QString, tipo);
    QFETCH(int, idTipo);
    auto dlg = apri();
    dlg->show();
    dlg->TENumero->setText(QStringLiteral("02 998877"));
    // The match ignores case, outer blanks and accents, and the result takes the list's spelling:
    // "  FAX " comes back as "Fax" with ID 4.
    dlg->CBTipo->setEditText(digitato);
    dlg->TEReperibile->setText(QStringLiteral("mattina"));
    QTest::mouseClick(dlg->btConferma, Qt::LeftButton);

    QVERIFY(m_msg->testi().isEmpty());
    QVERIFY(dlg->Confermato);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dlg->Numero, QStringLiteral("02 998877"));
    QCOMPARE(dlg->Tipo, tipo);
    QCOMPARE(dlg->IDTipo, idTipo);
    QCOMPARE(dlg->Reperibile, QStringLiteral("mattina"));
}

void TestTelefono::annulla()
{
    auto dlg = apri();
    dlg->Numero = QStringLiteral("011 5556677");
    dlg->show();
    dlg->TENumero->setText(QStringLiteral("000"));
    dlg->CBTipo->setEditText(QStringLiteral("Fax"));
    QTest::mouseClick(dlg->btAnnulla, Qt::LeftButton);
    QVERIFY(!dlg->Confermato);
    QVERIFY(!dlg->isVisible());
    // The number typed over it stayed in the widget; the field still holds what the caller passed.
    QCOMPARE(dlg->Numero, QStringLiteral("011 5556677"));
    QCOMPARE(dlg->Tipo, QStringLiteral("Casa"));
    // Fax was in the box, but an ID is assigned only on confirmation, so it is still 0.
    QCOMPARE(dlg->IDTipo, 0);

    // Esc is "Annulla" too, even after an earlier confirmation.
    dlg->Confermato = true;
    dlg->show();
    // The flag was set by hand above, so this fails if Esc closes the window without resetting it.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QVERIFY(!dlg->Confermato);
    QVERIFY(!dlg->isVisible());
}

void TestTelefono::lunghezze()
{
    auto dlg = apri();
    dlg->show();
    dlg->TENumero->setText(QString(80, QLatin1Char('1')));
    dlg->TEReperibile->setText(QString(300, QLatin1Char('r')));
    QTest::mouseClick(dlg->btConferma, Qt::LeftButton);
    QVERIFY(dlg->Confermato);
    // Text beyond the limit is cut and the confirmation still goes through: 80 digits become 50,
    // and 300 letters become 255.
    QCOMPARE(dlg->Numero.size(), 50);
    QCOMPARE(dlg->Reperibile.size(), 255);
}

QTEST_MAIN(TestTelefono)
#include "tst_telefono.moc"
