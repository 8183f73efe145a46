/*
 * Builds the default layouts of three pre-printed forms from constant tables and lets an ini file
 * adjust them. Constructing a TModulo picks a row of kModuli by kind and turns the field rows it
 * points to into TCampo objects. Carica then lays a file over that object: it checks the kind,
 * reads the form's margins and size, and has each field read its own sections, LeggiFont taking
 * care of the font. The values already held serve as defaults for missing keys, so a second file
 * loaded into the same object builds on what the first one left.
 */
#include "core/stampa/ModuloStampa.h"
#include "platform/IniFile.h"

#include <QLocale>

namespace {

// Sample texts standing for real data. Every person, code and address is
// made up.
constexpr const char *kCfPaziente = "BNCGPP65C12F205S";
constexpr const char *kPaziente = "Giuseppe Bianchi";
constexpr const char *kPazienteCognomeNome = "Bianchi Giuseppe";
constexpr const char *kIndirizzoPaziente = "Via dei Tigli 14 - 20121 Milano (MI)";
// These four medico texts fill the fields "Timbro del Medico 1" to "Timbro del Medico 4" in all
// three tables, so a change here shows on every form.
constexpr const char *kMedico = "Dott. Luigi Verdi";
constexpr const char *kIndirizzoMedico = "Via Garibaldi 8";
constexpr const char *kCittaMedico = "20121 Milano (MI)";
// The "CF. " prefix is part of the printed text: this goes into a free-text stamp line, not into
// character boxes as kCfPaziente does.
constexpr const char *kCfMedico = "CF. VRDLGU58M20F205P";

// One row of a default table. The tables fill it by position, so reordering these members would
// silently swap numbers of the same type: {"Codice Fiscale", 10.45, 3.05, 8.4, 0.6, 16, ...} means
// left margin 10.45, top margin 3.05, width 8.4, height 0.6 and 16 boxes.
struct CampoPredefinito {
    const char *nome;
    double margineSx;
    double margineSup;
    double larghezza;
    double altezza;
    // The sample text may be shorter than this count: "Confezioni o Prestazioni" has 3 boxes and
    // the sample "2".
    int numQuadretti;
    // Turned into a QFont by fontPerLettera.
    char font;  // 'A', 'B' or 'C'
    const char *testodiProva;
};

// The defaults of one kind of form. It does not own the field rows: campi points to one of the
// static tables above.
struct ModuloPredefinito {
    double margineSx;
    double margineSup;
    double larghezza;
    double altezza;
    const CampoPredefinito *campi;
    // The pointer carries no length, so the count travels with it and must match the table; conta
    // supplies it from the array itself.
    int numeroCampi;
};

// The prescription pad of the national health service.
const CampoPredefinito kCampiSSN[] = {
    {"Stampa PC", 18.7, 0.4, 0.6, 0.6, 1, 'A', "X"},
    {"Codice Fiscale", 10.45, 3.05, 8.4, 0.6, 16, 'A', kCfPaziente},
    {"Codice a Barre CF", 10.45, 2, 8.4, 0.7, 1, 'A', "CODICE A BARRE C.F."},
    {"Assistito", 0.5, 0.5, 8, 0.5, 1, 'C', kPaziente},
    {"Indirizzo", 0.5, 1.4, 8, 0.5, 1, 'B', kIndirizzoPaziente},
    {"Provincia ASL", 11, 4.05, 2.6, 0.6, 5, 'A', "MI301"},
    {"Suggerita", 16.1, 5.05, 0.6, 0.6, 1, 'A', "X"},
    {"Ricovero", 17.3, 5.05, 0.6, 0.6, 1, 'A', "X"},
    {"Tipo Altro", 18.5, 5.05, 0.6, 0.6, 1, 'A', "X"},
    {"Non Esente", 0.7, 4, 0.6, 0.6, 1, 'A', "X"},
    {"Reddito", 5.4, 4, 0.6, 0.6, 1, 'A', "X"},
    {"Codice Esenzione", 1.7, 4, 3.4, 0.6, 6, 'A', "0A0480"},
    {"Confezioni o Prestazioni", 1.75, 8.7, 1.7, 0.6, 3, 'A', "2"},
    {"Tipo Ricetta", 6.2, 8.7, 1.2, 0.6, 2, 'A', "TR"},
    {"Data", 10.1, 8.7, 3.35, 0.6, 6, 'A', "131004"},
    {"Prestazione 1", 0.6, 10.1, 2.6, 0.6, 1, 'B', "Prestazione 1"},
    {"Prestazione 2", 0.6, 11.1, 2.6, 0.6, 1, 'B', "Prestazione 2"},
    {"Prestazione 3", 5, 10.1, 2.6, 0.6, 1, 'B', "Prestazione 3"},
    {"Prestazione 4", 5, 11.1, 2.6, 0.6, 1, 'B', "Prestazione 4"},
    {"Prestazione 5", 9.4, 10.1, 2.6, 0.6, 1, 'B', "Prestazione 5"},
    {"Prestazione 6", 9.4, 11.1, 2.6, 0.6, 1, 'B', "Prestazione 6"},
    {"Prestazione 7", 0.6, 12.7, 2.6, 0.6, 1, 'B', "Prestazione 7"},
    {"Prestazione 8", 0.6, 13.7, 2.6, 0.6, 1, 'B', "Prestazione 8"},
    {"Prestazione 9", 5, 12.7, 2.6, 0.6, 1, 'B', "Prestazione 9"},
    {"Prestazione 10", 5, 13.7, 2.6, 0.6, 1, 'B', "Prestazione 10"},
    {"Prestazione 11", 9.4, 12.7, 2.6, 0.6, 1, 'B', "Prestazione 11"},
    {"Prestazione 12", 9.4, 13.7, 2.6, 0.6, 1, 'B', "Prestazione 12"},
    {"Nota AIFA 1", 13.95, 5.15, 1.7, 0.6, 3, 'A', "1"},
    {"Nota AIFA 2", 13.95, 6, 1.7, 0.6, 3, 'A', "2"},
    {"Priorita U", 16.1, 6, 0.6, 0.6, 1, 'A', "X"},
    {"Priorita B", 16.87, 6, 0.6, 0.6, 1, 'A', "X"},
    {"Priorita D", 17.65, 6, 0.6, 0.6, 1, 'A', "X"},
    {"Priorita P", 18.45, 6, 0.6, 0.6, 1, 'A', "X"},
    {"Timbro del Medico 1", 14, 7, 4, 0.6, 1, 'B', kMedico},
    {"Timbro del Medico 2", 14, 7.6, 4, 0.6, 1, 'B', kIndirizzoMedico},
    {"Timbro del Medico 3", 14, 8.2, 4, 0.6, 1, 'B', kCittaMedico},
    {"Timbro del Medico 4", 14, 8.8, 4, 0.6, 1, 'B', kCfMedico},
    {"Prescrizione Linea 1", 0.8, 5.1, 12.7, 0.7, 1, 'B', "Prima riga della prescizione"},
    {"Prescrizione Linea 2", 0.8, 5.8, 12.7, 0.7, 1, 'B', "Seconda riga della prescizione"},
    {"Prescrizione Linea 3", 0.8, 6.5, 12.7, 0.7, 1, 'B', "Terza riga della prescizione"},
    {"Prescrizione Linea 4", 0.8, 7.2, 12.7, 0.7, 1, 'B', "Quarta riga della prescizione"},
    {"Prescrizione Linea 5", 0.8, 7.9, 12.7, 0.7, 1, 'B', "Quinta riga della prescizione"},
};

// The INPS sick-leave certificate.
const CampoPredefinito kCampiINPS[] = {
    {"Cognome e Nome", 0.8, 2.6, 10, 0.5, 1, 'A', kPazienteCognomeNome},
    {"Data Prognosi GG", 0.8, 4.5, 1, 0.6, 2, 'A', "13"},
    {"Data Prognosi MM", 2.1, 4.5, 1, 0.6, 2, 'A', "10"},
    {"Data Prognosi AA", 3.35, 4.5, 1, 0.6, 2, 'A', "05"},
    {"Data Inizio Malattia GG", 4.9, 4.5, 1, 0.6, 2, 'A', "02"},
    {"Data Inizio Malattia MM", 6.15, 4.5, 1, 0.6, 2, 'A', "10"},
    {"Data Inizio Malattia AA", 7.4, 4.5, 1, 0.6, 2, 'A', "05"},
    {"Turno", 9.9, 4.6, 0.5, 0.4, 1, 'A', "X"},
    {"Data Rilascio GG", 0.8, 5.8, 1, 0.6, 2, 'A', "11"},
    {"Data Rilascio MM", 2.1, 5.8, 1, 0.6, 2, 'A', "10"},
    {"Data Rilascio AA", 3.35, 5.8, 1, 0.6, 2, 'A', "05"},
    {"Inizio", 4.9, 6, 0.5, 0.4, 1, 'A', "X"},
    {"Continuazione", 6.4, 6, 0.5, 0.4, 1, 'A', "X"},
    {"Ricaduta", 7.95, 6, 0.5, 0.4, 1, 'A', "X"},
    {"Codice Nosologico 12", 8.95, 5.8, 1, 0.6, 2, 'A', "02"},
    {"Codice Nosologico 3", 10.25, 5.8, 0.5, 0.6, 1, 'A', "7"},
    {"Diagnosi Linea 1", 11.3, 2.6, 9.1, 0.6, 1, 'B', "Prima riga della diagnosi"},
    {"Diagnosi Linea 2", 11.3, 3.23, 9.1, 0.6, 1, 'B', "Seconda riga della diagnosi"},
    {"Diagnosi Linea 3", 11.3, 3.86, 9.1, 0.6, 1, 'B', "Terza riga della diagnosi"},
    {"Diagnosi Linea 4", 11.3, 4.49, 4, 0.6, 1, 'B', "Quarta riga della diagnosi"},
    {"Diagnosi Linea 5", 11.3, 5.12, 4, 0.6, 1, 'B', "Quinta riga della diagnosi"},
    {"Diagnosi Linea 6", 11.3, 5.75, 4, 0.7, 1, 'B', "Sesta riga della diagnosi"},
    {"Timbro del Medico 1", 16, 4.7, 4.5, 0.6, 1, 'B', kMedico},
    {"Timbro del Medico 2", 16, 5.3, 4.5, 0.6, 1, 'B', kIndirizzoMedico},
    {"Timbro del Medico 3", 16, 5.9, 4.5, 0.6, 1, 'B', kCittaMedico},
    {"Timbro del Medico 4", 16, 6.5, 4.5, 0.6, 1, 'B', kCfMedico},
};

// The INAIL work-accident certificate.
const CampoPredefinito kCampiINAIL[] = {
    {"Cognome e Nome", 0.2, 1.22, 10.6, 0.55, 1, 'A', kPazienteCognomeNome},
    {"Codice Fiscale", 11.3, 1.22, 8.1, 0.6, 16, 'A', kCfPaziente},
    {"Primo", 10.75, 0.55, 0.5, 0.4, 1, 'A', "X"},
    {"Continuativo", 15.35, 0.55, 0.5, 0.4, 1, 'A', "X"},
    {"Definitivo", 18.85, 0.55, 0.5, 0.4, 1, 'A', "X"},
    {"Data Abbandono GG", 5.7, 2.05, 1, 0.6, 2, 'A', "02"},
    {"Data Abbandono MM", 7.25, 2.05, 1, 0.6, 2, 'A', "10"},
    {"Data Abbandono AA", 8.75, 2.05, 1, 0.6, 2, 'A', "05"},
    {"Ora Abbandono", 11.8, 2.05, 1, 0.6, 2, 'A', "12"},
    {"Postumi Linea 1", 0.2, 3, 19, 0.5, 1, 'B', "Prima riga postumi o malattie"},
    {"Postumi Linea 2", 0.2, 3.5, 19, 0.5, 1, 'B', "Seconda riga postumi o malattie"},
    {"Esame obiettivo Linea 1", 4.4, 4.05, 14.8, 0.6, 1, 'B', "Prima riga esame obiettivo"},
    {"Esame obiettivo Linea 2", 0.2, 4.6, 19, 0.6, 1, 'B', "Seconda riga esame obiettivo"},
    {"Esame obiettivo Linea 3", 0.2, 5.1, 19, 0.6, 1, 'B', "Terzariga esame obiettivo"},
    {"Referti Linea 1", 7, 5.7, 12.2, 0.6, 1, 'B', "Prima riga referti"},
    {"Referti Linea 2", 0.2, 6.25, 19, 0.6, 1, 'B', "Seconda riga referti"},
    {"Prognosi Giorni", 2.15, 7.3, 1, 0.6, 2, 'A', "06"},
    {"Data Ripresa GG", 4.7, 7.3, 1, 0.6, 2, 'A', "13"},
    {"Data Ripresa MM", 6.2, 7.3, 1, 0.6, 2, 'A', "10"},
    {"Data Ripresa AA", 7.75, 7.3, 1, 0.6, 2, 'A', "05"},
    {"Pericolo Vita SI", 10.75, 7.45, 0.5, 0.4, 1, 'A', "X"},
    {"Pericolo Vita NO", 12.3, 7.45, 0.5, 0.4, 1, 'A', "X"},
    {"Presunta Invalidità SI", 15.8, 7.45, 0.5, 0.4, 1, 'A', "X"},
    {"Presunta Invalidità NO", 17.85, 7.45, 0.5, 0.4, 1, 'A', "X"},
    {"Osservazioni Linea 1", 0.2, 8.6, 19, 0.6, 1, 'B', "Prima riga osservazioni"},
    {"Osservazioni Linea 2", 0.2, 9.15, 19, 0.6, 1, 'B', "Seconda riga osservazioni"},
    {"Ricovero SI", 3.2, 10.4, 0.5, 0.4, 1, 'A', "X"},
    {"Ricovero NO", 4.7, 10.4, 0.5, 0.4, 1, 'A', "X"},
    {"Luogo Ricovero", 7.5, 10, 4.2, 0.6, 1, 'B', "Luogo ricovero"},
    {"Esami Specialistici Linea 1", 0.2, 11.1, 11.5, 0.5, 1, 'B', "Prima riga esami specialistici"},
    {"Esami Specialistici Linea 2", 0.2, 11.5, 11.5, 0.5, 1, 'B', "Seconda riga esami specialistici"},
    {"Codice del Medico", 0.15, 12.75, 2.5, 0.6, 6, 'A', "123456"},
    {"Luogo e data rilascio", 3.2, 12.75, 8, 0.6, 1, 'B', "Milano, 11/10/2005"},
    {"Timbro del Medico 1", 13, 10, 6, 0.8, 1, 'B', kMedico},
    {"Timbro del Medico 2", 13, 10.8, 6, 0.8, 1, 'B', kIndirizzoMedico},
    {"Timbro del Medico 3", 13, 11.6, 6, 0.8, 1, 'B', kCittaMedico},
    {"Timbro del Medico 4", 13, 12.4, 6, 0.8, 1, 'B', kCfMedico},
};

// Gives the length of an array at compile time, so adding or removing a table row needs no count
// to be updated. Taking the array by reference keeps its length in the type, and a plain pointer
// is refused by the compiler. N is an int, so the result compares with int indexes without mixing
// signedness.
template <typename T, int N>
constexpr int conta(const T (&)[N])
{
    return N;
}

// Indexed by kind.
const ModuloPredefinito kModuli[] = {
    {0, 0, 19.7, 15.2, kCampiSSN, conta(kCampiSSN)},
    {4.3, 0, 21.0, 15.2, kCampiINPS, conta(kCampiINPS)},
    {1.55, 13.45, 19.8, 13.8, kCampiINAIL, conta(kCampiINAIL)},
};

// The one family behind the three default fonts; a layout file can replace it field by field
// through "Font Name".
const QString kNomeFont = QStringLiteral("Times new Roman");

QFont fontModulo(int punti, bool grassetto)
{
    QFont f(kNomeFont, punti, grassetto ? QFont::Bold : QFont::Normal);
    return f;
}

// Maps the letter of a table row to its default font. A letter other than 'A' or 'C' ends in the
// default branch and gets font B.
QFont fontPerLettera(char lettera)
{
    switch (lettera) {
    case 'A':
        return FontModuloA();
    case 'C':
        return FontModuloC();
    default:
        return FontModuloB();
    }
}

// The layout files come from Italian installations, which write decimals
// with a comma; a value written otherwise (a dot, text) keeps the current
// one. A dot is no thousands separator here: "18.7" must not read as 187.
double leggiNumero(const IniFile &ini, const QString &sezione, const QString &chiave, double corrente)
{
    // A missing key is settled here, before any parsing.
    if (!ini.haValore(sezione, chiave))
        return corrente;
    QLocale italiano(QLocale::Italian, QLocale::Italy);
    italiano.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valore = italiano.toDouble(ini.leggiStringa(sezione, chiave, QString()).trimmed(), &ok);
    return ok ? valore : corrente;
}

// Packs a colour into the integer form used by "Font Color", the reverse of the unpacking in
// LeggiFont. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is not kept.
int coloreWindows(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

}  // namespace

QFont FontModuloA()
{
    return fontModulo(12, true);
}

QFont FontModuloB()
{
    return fontModulo(8, false);
}

QFont FontModuloC()
{
    return fontModulo(9, true);
}

// Changes the font and colour in place, one property at a time, so the caller must pass them
// already holding the values to fall back on.
void LeggiFont(const IniFile &ini, const QString &sezione, QFont &font, QColor &colore)
{
    font.setFamily(ini.leggiStringa(sezione, QStringLiteral("Font Name"), font.family()));

    // The current colour is packed to serve as the default, so with the key missing it goes
    // through the same unpacking below and comes back with the same red, green and blue.
    const int valoreColore = ini.leggiIntero(sezione, QStringLiteral("Font Color"), coloreWindows(colore));
    // Only 0 to 0xFFFFFF is a plain colour: 33023 unpacks to red 255, green 128, blue 0. A
    // negative number or one with bits above the low 24 turns black, whatever the colour was
    // before.
    if (valoreColore >= 0 && valoreColore <= 0xFFFFFF)
        colore = QColor(valoreColore & 0xFF, (valoreColore >> 8) & 0xFF, (valoreColore >> 16) & 0xFF);
    else
        colore = Qt::black;

    // A size of zero or less cannot be drawn: it keeps the current one.
    const int punti = ini.leggiIntero(sezione, QStringLiteral("Font Size"), font.pointSize());
    // The test also covers a font sized in pixels: its pointSize() is -1, so with the key missing
    // its size is left alone.
    if (punti > 0)
        font.setPointSize(punti);

    // Bold is read as yes or no, so the weight ends up as either normal or bold. The default fonts
    // use just these two weights and come through unchanged when the key is missing.
    font.setBold(ini.leggiBooleano(sezione, QStringLiteral("Font Bold"), font.bold()));
    font.setItalic(ini.leggiBooleano(sezione, QStringLiteral("Font Italic"), font.italic()));
    font.setUnderline(ini.leggiBooleano(sezione, QStringLiteral("Font Underline"), font.underline()));
    font.setStrikeOut(ini.leggiBooleano(sezione, QStringLiteral("Font StrikeOut"), font.strikeOut()));
}

// Overlays the file on the field by passing each member as its own default. Nome is not read from
// the file: it is the key to the field's two sections, so it must be set before this call.
void TCampo::Carica(const IniFile &ini)
{
    MargineSx = leggiNumero(ini, Nome, QStringLiteral("MargineSx"), MargineSx);
    MargineSup = leggiNumero(ini, Nome, QStringLiteral("MargineSup"), MargineSup);
    Larghezza = leggiNumero(ini, Nome, QStringLiteral("Larghezza"), Larghezza);
    Altezza = leggiNumero(ini, Nome, QStringLiteral("Altezza"), Altezza);
    Visibile = ini.leggiBooleano(Nome, QStringLiteral("Visibile"), Visibile);
    NumQuadretti = ini.leggiIntero(Nome, QStringLiteral("NumQuadretti"), NumQuadretti);
    TestodiProva = ini.leggiStringa(Nome, QStringLiteral("TestodiProva"), TestodiProva);
    // For the field "Assistito" the geometry comes from the section "Assistito" and the font from
    // "Font Assistito".
    LeggiFont(ini, QStringLiteral("Font ") + Nome, Font, ColoreFont);
}

TModulo::TModulo(int tipoModulo)
    : TipoModulo(tipoModulo)
{
    // An unknown kind leaves an empty layout: TipoModulo keeps the number given, Campi stays empty
    // and margins and sizes stay 0. With three rows in kModuli, 0 to 2 pass. A new kind needs its
    // row at the position equal to its enum value.
    if (tipoModulo < 0 || tipoModulo >= conta(kModuli))
        return;
    const ModuloPredefinito &m = kModuli[tipoModulo];
    MargineSx = m.margineSx;
    MargineSup = m.margineSup;
    Larghezza = m.larghezza;
    Altezza = m.altezza;
    // Makes room once for all the default fields, so the list does not grow step by step in the
    // loop.
    Campi.reserve(m.numeroCampi);
    for (int i = 0; i < m.numeroCampi; ++i) {
        const CampoPredefinito &c = m.campi[i];
        // The names must be decoded as UTF-8 because some hold accented letters, as in "Presunta
        // Invalidità SI"; a wrong decoding would alter the section name and the name that Campo
        // looks for. The fields are added in table order, and all start visible.
        AggiungiCampo(QString::fromUtf8(c.nome), true, QString::fromUtf8(c.testodiProva), fontPerLettera(c.font),
                      c.numQuadretti, c.margineSx, c.margineSup, c.larghezza, c.altezza);
    }
}

// Duplicate names are not refused; Campo would then find just the first. The colour is no
// parameter, so a new field starts with the black of TCampo.
TCampo &TModulo::AggiungiCampo(const QString &nome, bool visibile, const QString &testodiProva, const QFont &font,
                               int numQuadretti, double margineSx, double margineSup, double larghezza, double altezza)
{
    TCampo campo;
    // The cut counts QChar units, so an accented letter such as "à" counts as one, not as its two
    // UTF-8 bytes.
    campo.Nome = nome.left(TCampo::LunghezzaNome);
    campo.Visibile = visibile;
    campo.TestodiProva = testodiProva;
    campo.Font = font;
    campo.NumQuadretti = numQuadretti;
    campo.MargineSx = margineSx;
    campo.MargineSup = margineSup;
    campo.Larghezza = larghezza;
    campo.Altezza = altezza;
    Campi.append(campo);
    // The reference points into Campi. Use it before the next field is added, since growing the
    // list may move its elements.
    return Campi.last();
}

bool TModulo::Carica(const QString &percorso)
{
    const IniFile ini(percorso);
    const QString tipo = QStringLiteral("Tipo Modulo");
    // The same text names both the section and the key. The test has to stay ahead of the
    // assignments below, so that a refused file leaves the layout whole: for an INPS layout (1), a
    // file without the key reads as 0 and is turned away here.
    if (ini.leggiIntero(tipo, tipo, 0) != TipoModulo)
        return false;
    const QString margini = QStringLiteral("Margini Modulo");
    const QString dimensioni = QStringLiteral("Dimensioni Modulo");
    // The form's left margin is asked for as "Marginesx", while a field's is asked for as
    // "MargineSx".
    MargineSx = leggiNumero(ini, margini, QStringLiteral("Marginesx"), MargineSx);
    MargineSup = leggiNumero(ini, margini, QStringLiteral("MargineSup"), MargineSup);
    Larghezza = leggiNumero(ini, dimensioni, QStringLiteral("Larghezza"), Larghezza);
    Altezza = leggiNumero(ini, dimensioni, QStringLiteral("Altezza"), Altezza);
    // The loop runs over the fields already present and not over the file's sections, so a section
    // that matches no field is ignored and the order of Campi stays the same. Iterating by
    // reference is needed for the values to reach the list.
    for (TCampo &campo : Campi)
        campo.Carica(ini);
    return true;
}

// Searches from the first field on and returns the address of the element in Campi, not of a copy.
// The pointer holds only while the list is neither changed nor destroyed. The name asked for is
// not shortened, so one longer than TCampo::LunghezzaNome does not match a field stored by
// AggiungiCampo.
const TCampo *TModulo::Campo(const QString &nome) const
{
    for (const TCampo &campo : Campi)
        if (campo.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &campo;
    return nullptr;
}
