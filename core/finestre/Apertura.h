#pragma once
#include <QString>
#include <functional>

class TfrmDatiStile;

// Openers that windows of different areas share: each shows its window
// modally and hands back what was chosen.

// The preferences dialog; true when the user confirmed an archive folder.
// dati: the data module, null or not connected at start-up.
bool ApriPreferenze(TfrmDatiStile *dati);

// Picks an ICD-9-CM code. In: the ID of PatologieCIM to preselect (0 for
// none). Confirmed: the chosen ID, its Cod_CIM and Descrizione, and true.
// Otherwise the three arguments are left exactly as they were.
bool SelezionaPatologiaCIM(int &idCodiceCim, QString &codice, QString &descrizione);

// Picks one of the current patient's problems, the same way. In: the
// IDCodiceCIM to preselect. Out: the chosen problem's ID, code and
// description.
bool SelezionaProblema(int &idCodiceCim, QString &codice, QString &descrizione);

// The window behind each picker registers itself here when it is built;
// until one does, the picker tells the user it is not available yet and
// returns false. An empty function unregisters.
using SelettoreCIM = std::function<bool(int &id, QString &codice, QString &descrizione)>;
void RegistraSelettorePatologiaCIM(SelettoreCIM selettore);
void RegistraSelettoreProblema(SelettoreCIM selettore);

// Texts of an ICD-9-CM code, read from the open archives (frmDatiStile):
// problema is " (" + code + ") " + description. False, with all three
// empty, for id 0, a code that is no longer there, or archives not open.
bool InfoPatologiaCIM(int idCodiceCim, QString &problema, QString &codice, QString &descrizione);
