#pragma once
#include "core/archivi/Archivio.h"

// The planner owns no table of its own (appointments and resources live with
// the patients), only the indexes its reads and the reminders' poll need.
QList<Migrazione> TabellePlanner();
// The step that brings the mark of new appointments not yet confirmed
// (core/archivi/RigheDaConfermare.h).
constexpr int kPassoAppuntamentiDaConfermare = 26;
