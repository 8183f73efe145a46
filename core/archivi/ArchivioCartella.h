#pragma once
#include "core/archivi/DatiStile.h"

// The patients' archive of the open data module, as the record windows work
// on it (an empty connection while no data module is open).
inline QSqlDatabase ArchivioCartella()
{
    return frmDatiStile ? frmDatiStile->cnCartellaClinica() : QSqlDatabase();
}
