// The data fields a layout offers the designer: the field tables, the
// customer's own captions of the extra fields "Fält 1", "Fält 2", ..., and
// the list the editors show.
#pragma once

#include <QString>
#include <QStringList>

class DataFieldList;

// Each entry's caption (before its first "=", or the whole entry) + "[DB]"
// + TAB, joined.
QString GetDataFields(const DataFieldList &fields);

// The customer's captions (a TAB after each, position k naming "Fält k")
// put first as "caption=Fält k", then the entries but the fields "Fält 1"
// to "Fält 9" themselves.
QStringList ApplyCustomFieldNames(const QStringList &entries, const QString &customCaptions);

// The entries of a data-field table file, one per line (Windows-1252, a
// byte-order mark recognised); none when it cannot be read.
QStringList ReadDataFieldTable(const QString &fileName);

// The file "<table>.tab" in the program folder or its folder "Sys", found
// without regard to case; empty when there is none.
QString DataFieldTablePath(const QString &table);

// The part of the file name (without folder and extension) before its first
// "-"; empty when it has none.
QString CustomerFilePrefix(const QString &fileName);

// The captions of customer number's extra fields from "Kundfält.ini" in the
// folder (any letter case), section the number, keys "Fält 1", "Fält 2", ...:
// each caption followed by a TAB, position k for "Fält k". Empty without
// the file, the section or a caption.
QString CustomerFieldCaptions(const QString &number, const QString &folder);
