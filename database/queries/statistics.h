// The counts of the statistics panel: cards and holders by kind and state,
// and for one year the applications, rejections, approvals, manufactured
// cards and the permits valid on its last day. Counted afresh on every call
// on the register's connection; dates compare as stored "yyyy-mm-dd" texts.
#pragma once

#include <QString>

class DbConnection;

// Tagged record of decimal counts: "Kort", "Personer", "Kvinnor", "Män",
// "Passagerare", "Förare", "Giltiga", "Klara", "Spärrade", "Makulerade",
// "Ansökningar", "Avslag", "Utgångna", then the largest "Diarienr" of the
// cards created up to today (left out when empty). A count that fails is 0.
QString CountCards();
QString CountCards(DbConnection &connection, bool jet);
// The same with "today" given (a day count), for counting on another thread.
QString CountCards(DbConnection &connection, bool jet, double today);

// Tagged record for the year: "AnsThisYear", "AvsThisYear", "GodThisYear",
// "TillThisYear" and "LastNewYearEve", each followed by its breakdowns F
// (drivers), P (passengers), K (women) and M (men), then
// "LastNewYearEveSparr" and "LastNewYearEveMak". A count that fails is -1.
QString GetYearStatistics(int year);
QString GetYearStatistics(DbConnection &connection, bool jet, int year);

// The diary number when the maximum cannot be read: the last row of the
// cards with a diary number created up to today, walking backwards to one
// whose number is an integer text (the first row is not looked at); "0" when
// there is none or the query fails too.
QString FallbackDiaryNumber(DbConnection &connection, bool jet);
