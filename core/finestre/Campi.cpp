/*
 * Builds an editor's text fields, with a name and a length limit, and their captions; the given
 * parent owns each widget.
 */
#include "core/finestre/Campi.h"

#include <QLabel>
#include <QLineEdit>

QLineEdit *creaEdit(QWidget *genitore, const char *nome, int lunghezzaMassima)
{
    auto *e = new QLineEdit(genitore);
    e->setObjectName(QLatin1String(nome));
    e->setMaxLength(lunghezzaMassima);
    return e;
}

QLabel *etichetta(const QString &testo, QWidget *compagno, QWidget *genitore)
{
    auto *l = new QLabel(testo, genitore);
    l->setBuddy(compagno);
    return l;
}
