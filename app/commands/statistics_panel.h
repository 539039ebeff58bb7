// The texts of the statistics panel on the info page: the counts of the
// cards and holders, the current state of the cards (known only for today),
// and the figures of one year.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Label name and the text it shows.
using LabelTexts = QList<QPair<QString, QString>>;

// The labels of CountCards' record, each count "#,##0" in the current
// locale (0 for a value that is no whole number). With IsToday false the
// seven labels of the current state show "?".
LabelTexts CardCountTexts(const QString &counts, bool isToday);

// The labels of GetYearStatistics' record, each value as it stands, then the
// captions "laTillLastYearLabel" and "laLastNewYearEveLabel" and, under the
// name "laGiltSparrMakInfo", that label's hint. YearText is the year box's
// text. An empty record gives no texts at all.
LabelTexts YearStatisticsTexts(const QString &record, const QString &yearText);
