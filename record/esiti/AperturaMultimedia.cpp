#include "record/esiti/AperturaMultimedia.h"
#include "platform/Messaggi.h"

namespace {
AcquisizioneMM &acquisizione()
{
    static AcquisizioneMM f;
    return f;
}

EditorImmagineMM &editor()
{
    static EditorImmagineMM f;
    return f;
}

LettoreMM &lettore()
{
    static LettoreMM f;
    return f;
}

void nonDisponibile()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
}
} // namespace

void RegistraAcquisizioneMM(AcquisizioneMM f)
{
    acquisizione() = std::move(f);
}

void AcquisisciMM(QWidget *genitore, const std::function<qint64()> &prossimoID, QList<NuovoElementoMM> &nuovi)
{
    if (!acquisizione()) {
        nonDisponibile();
        return;
    }
    acquisizione()(genitore, prossimoID, nuovi);
}

void RegistraEditorImmagineMM(EditorImmagineMM f)
{
    editor() = std::move(f);
}

bool ModificaImmagineMM(QWidget *genitore, const QString &file)
{
    if (!editor()) {
        nonDisponibile();
        return false;
    }
    return editor()(genitore, file);
}

void RegistraLettoreMM(LettoreMM f)
{
    lettore() = std::move(f);
}

void RiproduciMM(QWidget *genitore, const QString &file)
{
    if (!lettore()) {
        nonDisponibile();
        return;
    }
    lettore()(genitore, file);
}
