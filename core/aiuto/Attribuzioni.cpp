#include "core/aiuto/Attribuzioni.h"
#include "core/farmaci/ArchivioFarmaci.h"

#include <sqlite3.h>

QStringList AttribuzioniDati()
{
    // Kept word for word with the README (a test compares them): a new
    // data source is one more entry here and one more quote there.
    return {
        QStringLiteral("Dati geografici: elaborazione di dati ISTAT – Istituto nazionale di statistica "
                       "(CC BY 3.0 IT), ANPR – Ministero dell'Interno e Agenzia delle Entrate (CC BY 4.0). "
                       "I dati sono stati combinati e corretti (vedi data/README.md)."),
        AttribuzioneAifa(),
    };
}

QString TestoLibrerie()
{
    return QStringLiteral("Realizzato con Qt %1 (LGPL-3.0), SQLite %2 (pubblico dominio), "
                          "libzip (BSD-3-Clause) e SANE (GPL-2.0 con eccezione di collegamento).")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()));
}
