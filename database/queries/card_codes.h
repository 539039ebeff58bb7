// The fixed conditions of the card list's status tabs and the captions of
// the coded card columns that the filter boxes show.
#pragma once

#include <QString>

// The condition of the first status tab whose caption equals Caption
// (ignoring case), today written as a date literal (Jet: "#...#"); empty for
// "Alla" and for a caption that is no tab's.
QString StatusTabCondition(const QString &caption, bool jet);

// For the coded columns "Kon", "Status", "Passage", "Layout" and "LogType"
// (ignoring case): replaces the codes in Text (one value per line) by their
// captions and returns true; false, Text untouched, for any other column.
// Kon, Status and Passage replace plainly (a code inside a longer number
// too); Layout and LogType only whole lines. Log type 4 reads "Skickat" in
// order mode, else "Utskrivet".
bool CodesToCaptions(const QString &column, QString &text);
// The caption of one whole code of a coded column (as CodesToCaptions
// names them); a null text for a code or column without one.
QString CodeCaption(const QString &column, const QString &code);
// The other way, plain replacement for all five.
bool CaptionsToCodes(const QString &column, QString &text);
