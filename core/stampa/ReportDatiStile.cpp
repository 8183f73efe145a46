#include "core/stampa/ReportDatiStile.h"
#include "core/stampa/FrmPreview.h"
#include "core/stampa/ReportWriter.h"
#include "platform/DialogoFile.h"
#include "platform/Messaggi.h"
#include "platform/Stampanti.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace {

const QString kProduttore = QStringLiteral("Clinora");

FabbricaStampante g_fabbrica;

std::unique_ptr<QPrinter> stampanteDiSistema(const QString &nome)
{
    auto stampante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    stampante->setPrinterName(nome);
    return stampante;
}

QString titoloDocumento(const TReportWriter &writer)
{
    return writer.titolo().isEmpty() ? kProduttore : writer.titolo();
}

QString percorsoVisibile(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

} // namespace

void ImpostaFabbricaStampante(FabbricaStampante fabbrica)
{
    g_fabbrica = std::move(fabbrica);
}

std::unique_ptr<QPrinter> CreaStampante(const QString &nomeStampante)
{
    return g_fabbrica ? g_fabbrica(nomeStampante) : stampanteDiSistema(nomeStampante);
}

bool StampaReport(const TReportWriter &writer, bool stampa, QString *errore)
{
    if (!stampa)
        return false;
    const QString nome = StampanteCorrente();
    if (nome.isEmpty()) {
        const QString testo = QStringLiteral("Nessuna stampante disponibile: la stampa non è stata eseguita.");
        if (errore)
            *errore = testo;
        else
            MessaggioDlg(testo, mtWarning, mbOK, 0);
        return false;
    }
    std::unique_ptr<QPrinter> stampante = CreaStampante(nome);
    bool riuscita = false;
    if (stampante) {
        // Positions are measured from the paper's corner, so the printer must
        // not shift the page by margins of its own.
        stampante->setPageSize(writer.layoutPagina().pageSize());
        stampante->setPageOrientation(writer.orientamento());
        stampante->setFullPage(true);
        stampante->setDocName(titoloDocumento(writer));
        stampante->setCreator(kProduttore);
        QPainter painter;
        if (painter.begin(stampante.get())) {
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            writer.RiproduciTutto(painter, *stampante);
            riuscita = painter.end();
        }
    }
    if (!riuscita) {
        const QString testo = QStringLiteral("Impossibile stampare sulla stampante \"%1\".").arg(nome);
        if (errore)
            *errore = testo;
        else
            MessaggioDlg(testo, mtError, mbOK, 0);
    }
    return riuscita;
}

bool SalvaReportPDF(const TReportWriter &writer, const QString &nomeFile, QString *errore)
{
    if (errore)
        errore->clear();
    QString nome = nomeFile;
    if (nome.isEmpty()) {
        RichiestaFile richiesta;
        richiesta.modo = RichiestaFile::Salva;
        richiesta.titolo = QStringLiteral("Salva in PDF");
        richiesta.filtro = QStringLiteral("Pdf file (*.Pdf *.pdf)");
        richiesta.suffissoPredefinito = QStringLiteral("Pdf");
        richiesta.cartellaDeveEsistere = true;
        nome = ScegliFile(richiesta);
        if (!nome.isEmpty() && QFileInfo::exists(nome)
            && MessaggioDlg(QStringLiteral("Il file esiste già. Vuoi sovrascriverlo ? "), mtConfirmation,
                            mbYes | mbNo, 0)
                   != mrYes)
            nome.clear();
    }
    if (nome.isEmpty())
        return false;

    // Written aside and renamed into place when complete: a failure halfway
    // leaves any earlier file as it was.
    QSaveFile file(nome);
    bool riuscita = file.open(QIODevice::WriteOnly);
    if (riuscita) {
        QPdfWriter pdf(&file);
        pdf.setCreator(kProduttore);
        pdf.setTitle(titoloDocumento(writer));
        pdf.setPageLayout(writer.layoutPagina());
        QPainter painter;
        riuscita = painter.begin(&pdf);
        if (riuscita) {
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            writer.RiproduciTutto(painter, pdf);
            riuscita = painter.end();
        }
    }
    if (riuscita)
        riuscita = file.commit();
    else
        file.cancelWriting();
    if (!riuscita) {
        const QString motivo = file.errorString();
        const QString testo = QStringLiteral("Impossibile salvare il report nel file \"%1\".%2")
                                  .arg(percorsoVisibile(nome),
                                       motivo.isEmpty() ? QString() : QStringLiteral("\n") + motivo);
        if (errore)
            *errore = testo;
        else
            MessaggioDlg(testo, mtError, mbOK, 0);
    }
    return riuscita;
}

void AnteprimaReport(const TReportWriter &writer)
{
    TfrmPreview anteprima(writer, QApplication::activeWindow());
    anteprima.exec();
}
