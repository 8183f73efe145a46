#pragma once
#include <QString>

// An invented drug catalogue: fictitious products, producers, ingredients,
// notes, prescription kinds and regional, doping, daily-dose, general-note
// and monograph rows, enough to fill every page of the drug windows. Written
// as "Farmaci.mdb" into the folder (replacing the file there); false with the
// reason otherwise. Codes used by the tests:
//   1001 "XYZ500MG*10CPR"  drug, on the market, ATC C09AA01, ingredient 1
//        (Finzionolo), producer 1, prescription kind "RR", note "001";
//        regional rows for regions 3 (Lombardia) and 12 (Lazio), two doping
//        provisions, two daily doses (the first over three rows), a general
//        note, a monograph of two sections, a composition row, PAO.
//   1002 "XYZ1000MG"      drug, not on the market (InCommercio "N"), ATC C09AA01
//   1003 "ABC10 GOCCE"    drug, on the market, ATC C09BA02, kind "SR" (no prescription needed)
//   1004 "10% CREMA"      para-pharmaceutical, on the market, no ATC
//   1005 "OMEOFINTO 5CH"  homeopathic, on the market
//   1006 "  SPAZIO"       drug with leading blanks in its name, kind "ZZ" (not in the list)
//   1007 "NULLAFARMACO"   drug without any other data (no pages but the first)
//   1008 "GMPFARMACO"     drug under the GMP class 1AA
bool ScriviCatalogoProva(const QString &cartella, QString *errore = nullptr);
