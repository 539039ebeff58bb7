// The card order file: one enciphered file per card ordered from the card
// producer, holding the holder's data line, photo and signature, written
// into the process's private temporary folder.
#pragma once

#include <QString>
#include <QStringList>

class RecordSet;

// The permit number as the file name and order key hold it: padded on the
// left with "0" to 5 characters, a longer one cut to its first 5.
QString OrderPermitPart(const QString &permitNumber);
// "qz" + customer number + "-" + OrderPermitPart + "fp.prn".
QString CardOrderFileName(const QString &customerNumber, const QString &permitNumber);
// The two-digit birth year of an identity number: with every "-" removed, a
// rest of 4, 8 or more than 11 characters gives its characters 3 and 4,
// any other its first two; empty for an empty number.
QString OrderBirthYear(const QString &personnr);

// Sets the record file's cipher for the issuer (check text the customer
// number, key text the municipality code) when its check text differs.
void PrepareCardOrderCipher();

// Writes the order file of the current card of Cards and returns its path;
// empty, after a box, when the card is refused (no permit number, no birth
// year, no pictures, a file name another card of this run already has:
// UsedNames holds the names written so far in the run) or the file cannot be
// written.
QString MakeCardOrderFile(const RecordSet &cards, QStringList &usedNames);
