// The Access files of the tests, written by the test-only Jet 4 writer: the
// old database of the previous program generation ("MorvikEU.mdb") and a
// register of the Windows generation ("Morvik.mdb").
#pragma once

#include <QList>

#include "tests/support/jet4_writer.h"

// "morvikeu" (the card columns without Epost and DizozOvorEzuz, plus an old
// column GAMMALT: 300 cards of the 200 holders 1100-1299, then a row that
// repeats card 17's ID_KORT), "AntK" (3 card notes, one of 3,000
// characters), "AntP" (2 person notes) and "System" (LOPNR "00042").
QList<jet4::Table> OldDatabaseTables();

// "QzData" (300 cards), "Images" (a photo of 40 bytes, one of 2,000 and one
// of 10,240: inline, on one long-value page and on a chain), "Notes" (no key
// column), "Attachments" and "Log" (autonumbers with gaps) and "Settings".
QList<jet4::Table> WindowsRegisterTables();

// Bytes that look like nothing in particular, the same for the same seed.
QByteArray PatternBytes(int size, int seed);

// Where the first page of an Access file's first long-value chain (of the
// test writer's files) points on to: back to itself, or to a page past the
// end of the file.
enum class ChainDamage { BackToItself, PastTheFile };
// Changes that one 4-byte pointer in the file; false when the file holds no
// chain or cannot be rewritten.
bool DamageLongValueChain(const QString &file, ChainDamage damage);
