/*
 * Drives the dialog that asks for missing placeholder values, checking its layout, what it writes
 * back and where the focus starts. Each test builds a list of fields, gives the dialog a pointer
 * to it and a template name, and then calls InserisceControlli, which creates one label and one
 * editor per field. Tests that run the dialog modally register a callback first, which types and
 * presses buttons while exec waits. Results come back through the caller's own list, which changes
 * on confirmation alone.
 */
#include "record/certificati/FrmRichiestaCampiNonStandard.h"
#include "AmbienteTest.h"
#include "DialoghiModali.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// The dialog that asks for the placeholders no data source fills.
class TestCampiNonStandard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void didascaliaENomi();
    void altezze_data();
    void altezze();
    void confermaCopiaIValori();
    void annullaEChiusuraLascianoIValori_data();
    void annullaEChiusuraLascianoIValori();
    void fuocoSulPrimoCampo();

private:
    // Makes fields as a template would name them: "Motivo" becomes "«Motivo»", with an empty
    // value. Tests that need a starting value set it afterwards.
    static QList<TCampoNonStandard> lista(const QStringList &nomi);
    std::unique_ptr<AmbienteTest> m_amb;
};

QList<TCampoNonStandard> TestCampiNonStandard::lista(const QStringList &nomi)
{
    QList<TCampoNonStandard> campi;
    for (const QString &n : nomi)
        campi.append({QStringLiteral("«") + n + QStringLiteral("»"), QString(), 0});
    return campi;
}

void TestCampiNonStandard::init()
{
    m_amb = std::make_unique<AmbienteTest>();
    // The plain environment is enough here, as no test in this class opens an archive.
    QVERIFY(m_amb->avvia());
}

void TestCampiNonStandard::cleanup()
{
    m_amb.reset();
}

void TestCampiNonStandard::didascaliaENomi()
{
    QList<TCampoNonStandard> campi = lista({"Motivo", "Giorni di prognosi"});
    campi[1].Valore = QStringLiteral("7");
    TfrmRichiestaCampiNonStandard dlg;
    // The dialog keeps the address of the list, so the list is declared before the dialog and
    // outlives it.
    dlg.Campi = &campi;
    dlg.NomeModello = m_amb->radice() + QStringLiteral("/Certificati e Documenti Vari/Malattia.rvf");
    // Set to true beforehand to show that building the controls resets it. A dialog prepared again
    // must not start out as confirmed.
    dlg.Confermato = true;
    dlg.InserisceControlli();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Compilazione dei campi di \"Malattia\""));
    QVERIFY(!dlg.Confermato);
    QCOMPARE(dlg.gbVoci->title(), QStringLiteral("Voci da compilare"));

    const QStringList etichette = {"Motivo", "Giorni di prognosi"};
    QList<int> sinistre;
    for (int i = 0; i < 2; ++i) {
        // Controls are found by name and index, Campo0 with Etichetta0 and so on, in the order of
        // the list. Both are children of the widget inside the scroll box.
        auto *editor = dlg.ScrollBox->widget()->findChild<QLineEdit *>(QStringLiteral("Campo%1").arg(i));
        QVERIFY(editor);
        auto *etichetta = qobject_cast<QLabel *>(editor->parentWidget()->findChild<QLabel *>(QStringLiteral("Etichetta%1").arg(i)));
        QVERIFY(etichetta);
        QCOMPARE(etichetta->text(), etichette[i]);
        QCOMPARE(etichetta->buddy(), editor);
        // Each editor starts right after its own label, not in a column.
        QCOMPARE(editor->x(), etichetta->x() + etichetta->width() + 8);
        QCOMPARE(etichetta->x(), 0);
        // Rows are 26 pixels apart after a margin of 4: the labels lie at 4 and 30, and their
        // editors 2 higher, at 2 and 28.
        QCOMPARE(etichetta->y(), 4 + i * 26);
        QCOMPARE(editor->y(), etichetta->y() - 2);
        QCOMPARE(editor->height(), 20);
        // The right edges line up, 8 pixels short of the scroll box, so a longer label makes its
        // editor narrower.
        QCOMPARE(editor->x() + editor->width(), dlg.ScrollBox->width() - 8);
        sinistre << editor->x();
    }
    // The second label is the longer text, so its editor must start further right.
    QVERIFY(sinistre[0] < sinistre[1]);
    QCOMPARE(dlg.findChild<QLineEdit *>("Campo0")->text(), QString());
    QCOMPARE(dlg.findChild<QLineEdit *>("Campo1")->text(), QStringLiteral("7"));
    QVERIFY(!dlg.findChild<QLineEdit *>("Campo2"));
}

void TestCampiNonStandard::altezze_data()
{
    QTest::addColumn<int>("quanti");
    QTest::addColumn<int>("altezzaScorrimento");
    QTest::addColumn<bool>("scorre");
    // The box grows with its rows up to fifteen, 4 + 15 * 26 = 394. A sixteenth would need 420, so
    // the box is held at 390 and scrolls. The capped height is thus a little lower than the
    // tallest one without scrolling.
    QTest::newRow("uno") << 1 << 4 + 26 << false;
    QTest::newRow("quindici, tutti in vista") << 15 << 4 + 15 * 26 << false;
    QTest::newRow("sedici, scorrono") << 16 << 390 << true;
    QTest::newRow("quaranta") << 40 << 390 << true;
}

void TestCampiNonStandard::altezze()
{
    QFETCH(int, quanti);
    QFETCH(int, altezzaScorrimento);
    QFETCH(bool, scorre);
    QStringList nomi;
    for (int i = 0; i < quanti; ++i)
        nomi << QStringLiteral("Voce %1").arg(i);
    QList<TCampoNonStandard> campi = lista(nomi);
    TfrmRichiestaCampiNonStandard dlg;
    dlg.Campi = &campi;
    dlg.NomeModello = QStringLiteral("Modello.rvf");
    dlg.InserisceControlli();
    dlg.show();
    QCOMPARE(dlg.ScrollBox->height(), altezzaScorrimento);
    QCOMPARE(dlg.gbVoci->height(), altezzaScorrimento + 20);
    // Below the group come a gap of 5, buttons of 25 and a margin of 8. With fifteen fields that
    // makes 394 + 20 + 5 + 25 + 8 = 452, with one field 88.
    QCOMPARE(dlg.height(), altezzaScorrimento + 20 + 5 + 25 + 8);
    // The buttons stay below the group, inside the dialog.
    QVERIFY(dlg.btConferma->y() >= dlg.gbVoci->geometry().bottom());
    QVERIFY(dlg.btConferma->geometry().bottom() < dlg.height());
    QCOMPARE(dlg.btAnnulla->y(), dlg.btConferma->y());
    // The inner widget keeps its full height even when the box is capped. With sixteen fields 420
    // pixels sit in 390, which leaves the scroll bar a range above zero.
    QCOMPARE(dlg.ScrollBox->widget()->height(), 4 + quanti * 26);
    QCOMPARE(dlg.ScrollBox->verticalScrollBar()->maximum() > 0, scorre);
    QCOMPARE(dlg.ScrollBox->findChildren<QLineEdit *>().size(), quanti);
}

void TestCampiNonStandard::confermaCopiaIValori()
{
    QList<TCampoNonStandard> campi = lista({"Motivo", "Giorni di prognosi", "Note"});
    campi[2].Valore = QStringLiteral("iniziale");
    TfrmRichiestaCampiNonStandard dlg;
    dlg.Campi = &campi;
    dlg.NomeModello = QStringLiteral("Certificato.rvf");
    dlg.InserisceControlli();
    // Registered before exec, which does not return until the dialog is closed. The callback has
    // to end by closing it, here with the confirm button.
    QuandoModale([](QWidget *d) {
        d->findChild<QLineEdit *>("Campo0")->setText(QStringLiteral("Influenza"));
        d->findChild<QLineEdit *>("Campo1")->setText(QStringLiteral("5"));
        d->findChild<QLineEdit *>("Campo2")->clear();
        QTest::mouseClick(d->findChild<QPushButton *>("btConferma"), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(dlg.Confermato);
    QCOMPARE(campi[0].Valore, QStringLiteral("Influenza"));
    QCOMPARE(campi[1].Valore, QStringLiteral("5"));
    // An emptied editor confirms an empty value.
    QCOMPARE(campi[2].Valore, QString());
    // Confirming changes the values and leaves the placeholder name with its marks, by which the
    // caller can find the field again.
    QCOMPARE(campi[0].Campo, QStringLiteral("«Motivo»"));
}

void TestCampiNonStandard::annullaEChiusuraLascianoIValori_data()
{
    QTest::addColumn<bool>("conAnnulla");
    QTest::newRow("Annulla") << true;
    QTest::newRow("chiusura della finestra") << false;
}

void TestCampiNonStandard::annullaEChiusuraLascianoIValori()
{
    QFETCH(bool, conAnnulla);
    QList<TCampoNonStandard> campi = lista({"Motivo", "Giorni di prognosi"});
    campi[1].Valore = QStringLiteral("3");
    TfrmRichiestaCampiNonStandard dlg;
    dlg.Campi = &campi;
    dlg.NomeModello = QStringLiteral("Certificato.rvf");
    dlg.InserisceControlli();
    // Both ways out type new texts first, so that there is something to discard. Closing the
    // window of a QDialog rejects it, just as the cancel button does.
    QuandoModale([conAnnulla](QWidget *d) {
        d->findChild<QLineEdit *>("Campo0")->setText(QStringLiteral("Influenza"));
        d->findChild<QLineEdit *>("Campo1")->setText(QStringLiteral("9"));
        if (conAnnulla)
            QTest::mouseClick(d->findChild<QPushButton *>("btAnnulla"), Qt::LeftButton);
        else
            d->close();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(!dlg.Confermato);
    // The typed "Influenza" and "9" are gone: the first value is still empty and the second still
    // "3". Editors must therefore not write to the list while the user types.
    QCOMPARE(campi[0].Valore, QString());
    QCOMPARE(campi[1].Valore, QStringLiteral("3"));
}

void TestCampiNonStandard::fuocoSulPrimoCampo()
{
    QList<TCampoNonStandard> campi = lista({"Motivo", "Giorni di prognosi"});
    TfrmRichiestaCampiNonStandard dlg;
    dlg.Campi = &campi;
    dlg.NomeModello = QStringLiteral("Certificato.rvf");
    dlg.InserisceControlli();
    QString conFuoco;
    QuandoModale([&conFuoco](QWidget *d) {
        // focusWidget gives the child that has or would get the focus, even if the window is not
        // the active one. If there is none, the name stays empty and the comparison fails.
        if (QWidget *f = d->focusWidget())
            conFuoco = f->objectName();
        d->close();
    });
    dlg.exec();
    QCOMPARE(conFuoco, QStringLiteral("Campo0"));
}

QTEST_MAIN(TestCampiNonStandard)
#include "tst_campinonstandard.moc"
