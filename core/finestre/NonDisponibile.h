#pragma once
#include "platform/Messaggi.h"

// What a command says when the window or device it needs is not part of
// this build (nothing registered to open it).
inline void FunzioneNonDisponibile()
{
    MessaggioDlg(QStringLiteral("La funzione non è ancora disponibile."), mtInformation, mbOK, 0);
}
