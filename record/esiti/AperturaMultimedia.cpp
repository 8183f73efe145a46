#include "record/esiti/AperturaMultimedia.h"
#include "core/finestre/NonDisponibile.h"
#include "platform/Messaggi.h"

// The acquisition window, the image editor and the player are built in other
// parts of the program; they register here so that the outcome editor needs
// none of them to link.
namespace {
AcquisizioneMM &acquisizione()
{
    static AcquisizioneMM f;
    return f;
}

EditorImmagineMM &editorImmagine()
{
    static EditorImmagineMM f;
    return f;
}

LettoreMM &lettore()
{
    static LettoreMM f;
    return f;
}

} // namespace

void RegistraAcquisizioneMM(AcquisizioneMM f)
{
    acquisizione() = std::move(f);
}

void AcquisisciMM(QWidget *genitore, const std::function<qint64()> &prossimoID, QList<NuovoElementoMM> &nuovi)
{
    if (!acquisizione()) {
        FunzioneNonDisponibile();
        return;
    }
    acquisizione()(genitore, prossimoID, nuovi);
}

void RegistraEditorImmagineMM(EditorImmagineMM f)
{
    editorImmagine() = std::move(f);
}

bool ModificaImmagineMM(QWidget *genitore, const QString &file, QString *descrizione)
{
    if (!editorImmagine()) {
        FunzioneNonDisponibile();
        return false;
    }
    return editorImmagine()(genitore, file, descrizione);
}

void RegistraLettoreMM(LettoreMM f)
{
    lettore() = std::move(f);
}

void RiproduciMM(QWidget *genitore, const QString &file)
{
    if (!lettore()) {
        FunzioneNonDisponibile();
        return;
    }
    lettore()(genitore, file);
}
