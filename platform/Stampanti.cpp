#include "platform/Stampanti.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {
bool g_stampantiSimulate = false;
QStringList g_elencoSimulato;
QString g_predefinitaSimulata;
QString g_corrente;
bool g_correnteImpostata = false;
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
    if (nome.isEmpty())
        return false;
    for (const QString &s : ElencoStampanti())
        if (s == nome)
            return true;
    return false;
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
    g_ricevute.clear();
}

void RipristinaStampantiDiSistema()
{
    g_stampantiSimulate = false;
    g_elencoSimulato.clear();
    g_predefinitaSimulata.clear();
    g_correnteImpostata = false;
    g_ricevute.clear();
}

QList<StampaRicevuta> StampeRicevute()
{
    return g_ricevute;
}
