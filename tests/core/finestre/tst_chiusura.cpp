#include "core/finestre/Chiusura.h"

#include <QDialog>
#include <QShowEvent>
#include <QtTest>

namespace {
// A dialog that, while being shown, finds it has nothing to show; an
// override of done() must not be what closes it.
class DialogoVuoto : public QDialog
{
public:
    int chiamateDone = 0;
    void done(int esito) override
    {
        ++chiamateDone;
        QDialog::done(esito);
    }

protected:
    void showEvent(QShowEvent *evento) override
    {
        QDialog::showEvent(evento);
        RifiutaAppenaMostrata(this);
    }
};
}

class TestChiusura : public QObject
{
    Q_OBJECT
private slots:
    void rifiutataDopoLaComparsa();
    void giaChiusaResta();
};

void TestChiusura::rifiutataDopoLaComparsa()
{
    DialogoVuoto dialogo;
    dialogo.setResult(QDialog::Accepted);
    QCOMPARE(dialogo.exec(), int(QDialog::Rejected));
    QVERIFY(!dialogo.isVisible());
    QCOMPARE(dialogo.chiamateDone, 0);
}

void TestChiusura::giaChiusaResta()
{
    // Closed by other means before the queued call comes: it stays as it was.
    DialogoVuoto dialogo;
    dialogo.show();
    dialogo.hide();
    dialogo.setResult(QDialog::Accepted);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(dialogo.result(), int(QDialog::Accepted));
    QVERIFY(!dialogo.isVisible());
}

QTEST_MAIN(TestChiusura)
#include "tst_chiusura.moc"
