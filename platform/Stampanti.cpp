#include "platform/Stampanti.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
bool g_stampantiSimulate = false;
QStringList g_elencoSimulato;
QString g_predefinitaSimulata;
QString g_corrente;
bool g_correnteImpostata = false;
QString g_stampanteRichiesta;
QString g_tipoRichiesto;
std::function<void(const QString &)> g_memorizzaScelta;
QList<StampaRicevuta> g_ricevute;
std::unique_ptr<QTemporaryDir> g_cartellaRicevute;
int g_lavoriSimulati = 0;

// A scripted printer is a PDF writer under the printer's name; the job is
// recorded once the printer is done with it, so its name is the final one.
class StampanteSimulata final : public QPrinter
{
public:
    StampanteSimulata(const QString &nome, const QString &file)
        : QPrinter(QPrinter::HighResolution)
        , m_nome(nome)
    {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(file);
    }
    ~StampanteSimulata() override
    {
        if (g_stampantiSimulate)
            g_ricevute.append({m_nome, docName(), outputFileName()});
    }

private:
    QString m_nome;
};

bool stampanteInstallata(const QString &nome)
{
    return !nome.isEmpty() && ElencoStampanti().contains(nome);
}
} // namespace

QStringList ElencoStampanti()
{
    if (g_stampantiSimulate)
        return g_elencoSimulato;
    return QPrinterInfo::availablePrinterNames();
}

QString StampantePredefinita()
{
    if (g_stampantiSimulate)
        return g_predefinitaSimulata;
    return QPrinterInfo::defaultPrinterName();
}

QString StampanteCorrente()
{
    if (g_correnteImpostata && stampanteInstallata(g_corrente))
        return g_corrente;
    const QString predefinita = StampantePredefinita();
    if (stampanteInstallata(predefinita))
        return predefinita;
    return ElencoStampanti().value(0);
}

void ImpostaStampanteCorrente(const QString &nome)
{
    g_corrente = nome;
    g_correnteImpostata = true;
    g_stampanteRichiesta.clear();
    g_tipoRichiesto.clear();
    g_memorizzaScelta = nullptr;
}

void RichiediStampante(const QString &nome, const QString &tipo, std::function<void(const QString &)> memorizza)
{
    for (const QString &s : ElencoStampanti())
        if (s.trimmed().compare(nome.trimmed(), Qt::CaseInsensitive) == 0) {
            ImpostaStampanteCorrente(s);
            return;
        }
    g_stampanteRichiesta = nome.trimmed();
    g_tipoRichiesto = tipo;
    g_memorizzaScelta = std::move(memorizza);
}

QString StampantePerLavoro(bool *annullata)
{
    if (annullata)
        *annullata = false;
    const QStringList elenco = ElencoStampanti();
    if (g_stampanteRichiesta.isEmpty() || elenco.isEmpty() || stampanteInstallata(StampantePredefinita()))
        return StampanteCorrente();

    QDialog dialogo(QApplication::activeWindow());
    dialogo.setObjectName(QStringLiteral("dlgSceltaStampante"));
    dialogo.setWindowTitle(QStringLiteral("Stampa"));
    auto *layout = new QVBoxLayout(&dialogo);
    const QString richiesta = g_tipoRichiesto.isEmpty()
        ? QStringLiteral("La stampante \"%1\" non è installata e non c'è una stampante predefinita.\nScegli la stampante:")
              .arg(g_stampanteRichiesta)
        : QStringLiteral("La stampante %2, \"%1\", non è installata e non c'è una stampante predefinita.\n"
                         "Scegli la stampante: sarà memorizzata come stampante %2 e non verrà più chiesta.")
              .arg(g_stampanteRichiesta, g_tipoRichiesto);
    auto *testo = new QLabel(richiesta, &dialogo);
    testo->setObjectName(QStringLiteral("lbRichiesta"));
    layout->addWidget(testo);
    auto *stampanti = new QComboBox(&dialogo);
    stampanti->setObjectName(QStringLiteral("cbStampanti"));
    stampanti->addItems(elenco);
    stampanti->setCurrentText(StampanteCorrente());
    layout->addWidget(stampanti);
    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    pulsanti->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Stampa"));
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    QObject::connect(pulsanti, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(pulsanti, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(pulsanti);
    if (dialogo.exec() != QDialog::Accepted) {
        if (annullata)
            *annullata = true;
        return QString();
    }
    // Asked once: the choice holds for the following jobs as well, and the
    // kind keeps it for the next runs.
    const QString scelta = stampanti->currentText();
    const auto memorizza = std::move(g_memorizzaScelta);
    ImpostaStampanteCorrente(scelta);
    if (memorizza)
        memorizza(scelta);
    return scelta;
}

std::unique_ptr<QPrinter> ApriStampante(const QString &nome)
{
    if (g_stampantiSimulate) {
        if (!stampanteInstallata(nome))
            return nullptr;
        if (!g_cartellaRicevute)
            g_cartellaRicevute = std::make_unique<QTemporaryDir>();
        const QString file = g_cartellaRicevute->filePath(QStringLiteral("lavoro-%1.pdf").arg(++g_lavoriSimulati));
        return std::make_unique<StampanteSimulata>(nome, file);
    }
    auto stampante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    stampante->setPrinterName(nome);
    return stampante;
}

void SimulaStampanti(const QStringList &nomi)
{
    SimulaStampanti(nomi, nomi.value(0));
}

void SimulaStampanti(const QStringList &nomi, const QString &predefinita)
{
    g_stampantiSimulate = true;
    g_elencoSimulato = nomi;
    g_predefinitaSimulata = predefinita;
    g_correnteImpostata = false;
    g_stampanteRichiesta.clear();
    g_tipoRichiesto.clear();
    g_memorizzaScelta = nullptr;
    g_ricevute.clear();
}

void RipristinaStampantiDiSistema()
{
    g_stampantiSimulate = false;
    g_elencoSimulato.clear();
    g_predefinitaSimulata.clear();
    g_correnteImpostata = false;
    g_stampanteRichiesta.clear();
    g_tipoRichiesto.clear();
    g_memorizzaScelta = nullptr;
    g_ricevute.clear();
}

QList<StampaRicevuta> StampeRicevute()
{
    return g_ricevute;
}
