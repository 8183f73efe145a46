#pragma once
#include <QIcon>
#include <QString>

// The toolbar icon of a command (by the action's object name): the desktop
// theme's when it has one, otherwise a small drawing of our own, so that the
// bars stay narrow on a desktop without an icon theme.
QIcon IconaComando(const QString &azione);
