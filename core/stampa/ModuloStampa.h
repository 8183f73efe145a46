#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class IniFile;

// Print layouts of the pre-printed forms: where each field lies on the
// paper and in which font it is written. Each kind of form has built-in
// defaults; a layout file (ini text, ".Scm") may override the form's
// margins and size and the position, size, visibility, box count, sample
// text and font of each default field, but never adds, removes or reorders
// fields. Positions and sizes are in centimetres.

// The kinds of form.
enum TipoModuloStampa {
    tmRicettarioSSN = 0,  // prescription pad of the national health service
    tmModuloINPS = 1,     // sick-leave certificate
    tmModuloINAIL = 2,    // work-accident certificate
};

class TCampo
{
public:
    // A field name, and so its ini sections, is at most this long.
    static constexpr int LunghezzaNome = 30;

    // Reads the field from its section (named after it) and its font from
    // "Font " + name; a missing key keeps the current value.
    void Carica(const IniFile &ini);

    QString Nome;
    double MargineSx = 0;
    double MargineSup = 0;
    double Larghezza = 0;
    double Altezza = 0;
    bool Visibile = false;
    int NumQuadretti = 1;  // character boxes on the form; 1 for free text
    QString TestodiProva;
    QFont Font;
    // QFont carries no colour: the layout's font colour lives beside it.
    QColor ColoreFont = Qt::black;
};

// Reads "Font Name", "Font Color", "Font Size", "Font Bold", "Font Italic",
// "Font Underline" and "Font StrikeOut" of the section into the font and
// its colour; each missing or unreadable key keeps the current value.
// The colour is an integer with red in the low byte, then green, then
// blue; a Windows system colour (high byte set) is the window text, black.
void LeggiFont(const IniFile &ini, const QString &sezione, QFont &font, QColor &colore);

class TModulo
{
public:
    // Builds the default layout of the kind.
    explicit TModulo(int tipoModulo);

    // Appends a field made from the values given, the name cut to
    // TCampo::LunghezzaNome characters and the font copied.
    TCampo &AggiungiCampo(const QString &nome, bool visibile, const QString &testodiProva, const QFont &font,
                          int numQuadretti, double margineSx, double margineSup, double larghezza, double altezza);

    // Loads the layout file when it is of this layout's kind ("Tipo
    // Modulo", 0 when missing: a missing file is a prescription-pad file
    // with nothing to change). False, and nothing changed, otherwise.
    bool Carica(const QString &percorso);

    // The field of that name (as stored, compared without regard to case,
    // as the ini sections are), nullptr when there is none.
    const TCampo *Campo(const QString &nome) const;

    QList<TCampo> Campi;
    double MargineSx = 0;
    double MargineSup = 0;
    double Larghezza = 0;
    double Altezza = 0;
    int TipoModulo = tmRicettarioSSN;
};

// The default fonts of the forms' fields.
QFont FontModuloA();  // "Times new Roman" 12 points bold
QFont FontModuloB();  // "Times new Roman" 8 points
QFont FontModuloC();  // "Times new Roman" 9 points bold
