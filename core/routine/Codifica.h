#pragma once
#include <QByteArray>
#include <QString>
#include <array>

// The text reports of the outcomes are not kept readable on disk: every byte
// is shifted by a cyclic key of the program's own. Byte i (from 0) becomes
// (byte + key[i mod 20]) mod 256; the length never changes and nothing is
// added. Reports written with this key can only be read with it: the key
// must never change.
const std::array<quint8, 20> &ChiaveCodifica();

void CodificaTesto(QByteArray &testo);
// The exact inverse of CodificaTesto.
void DecodificaTesto(QByteArray &testo);

// Reads the whole source, scrambles (codifica true) or restores it, and writes
// the target atomically. False with an Italian message when the source cannot
// be read, source and target are the same file, or the target cannot be written
// (the target is then left as it was).
bool CodificaFile(const QString &sorgente, const QString &destinazione, bool codifica, QString *errore);
