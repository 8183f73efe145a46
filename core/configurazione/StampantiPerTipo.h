#pragma once
#include <QString>

// The kinds of document that have a printer of their own in the settings.
// Lists and reports printed straight away go with the certificates: that
// printer serves "the certificates and the other documents printed directly".
enum class TipoStampante {
    Certificati,
    RicettarioPersonale,
    RicettarioSSN,
    RicettarioINPS,
    RicettarioINAIL,
};

// The kind's printer becomes the one the next job prints on (ImpostaStampante).
// When it is not installed and the system has no default printer, the print
// asks which one; the answer becomes the kind's printer at once (settings
// and ini file), so that the next document of the kind does not ask again.
void ImpostaStampantePer(TipoStampante tipo);

// How the dialog names the kind: "dei certificati e dei documenti"...
QString DescrizioneTipoStampante(TipoStampante tipo);
// The settings' key of the kind's printer.
QString ChiaveTipoStampante(TipoStampante tipo);
