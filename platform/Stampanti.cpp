#include "platform/Stampanti.h"

#include <QPrinterInfo>

namespace {
bool g_simulate = false;
QStringList g_elenco;
QString g_corrente;
bool g_correnteImpostata = false;
}

QStringList ElencoStampanti()
{
    if (g_simulate)
        return g_elenco;
    return QPrinterInfo::availablePrinterNames();
}

QString StampanteCorrente()
{
    if (g_correnteImpostata)
        return g_corrente;
    if (g_simulate)
        return g_elenco.value(0);
    return QPrinterInfo::defaultPrinterName();
}

void ImpostaStampanteCorrente(const QString &nome)
{
    g_corrente = nome;
    g_correnteImpostata = true;
}

void SimulaStampanti(const QStringList &nomi)
{
    g_simulate = true;
    g_elenco = nomi;
    g_correnteImpostata = false;
}

void RipristinaStampantiDiSistema()
{
    g_simulate = false;
    g_elenco.clear();
    g_correnteImpostata = false;
}
