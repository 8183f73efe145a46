#pragma once
#include <QString>
#include <QStringList>

// The attributions the licences of our data sources ask for, worded as in
// the README's "Data and licences": one entry per source, in the README's
// order. The about box shows them.
QStringList AttribuzioniDati();

// One line naming the libraries the program is linked with and their
// licences.
QString TestoLibrerie();
