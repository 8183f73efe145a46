#pragma once
#include <QString>

// A drug's name as the catalogue stores it, in the form every window and the
// printout show it: "*" become blanks, a blank goes between letters and the
// digits that follow or precede them ("XYZ500MG" -> "XYZ 500 MG"), and a pair
// of blanks becomes one. Right after a blank it put in, the next boundary is
// left as it is ("A5B" -> "A 5B"), the way users have always seen these names.
QString FormattaDescrizioneFarmaco(const QString &descrizione);
