// Routines that work on record sets rather than on SQL: field type names,
// the description of a field, a record as a tagged record, copying field
// values between sets, counting matching records, and filling a text with a
// record's values.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "database/field_kind.h"

class RecordField;
class RecordSet;

// The four names of a field kind: English and Swedish, full and simple.
QString GetFieldTypeName(FieldKind kind);
QString GetSimpleFieldTypeName(FieldKind kind);
QString GetFieldTypeNameSv(FieldKind kind);
QString GetSimpleFieldTypeNameSv(FieldKind kind);

// The field's description record ("FieldName", "FieldType", ...,
// "FieldTable"; entries with empty values left out), or with SimpleOnly just
// its English simple type name. Empty for no field.
QString GetFieldInfo(const RecordField *field, bool simpleOnly);
// Field name = English simple type name for every field of the set. The
// options text ("mode=SimpleEng") gives the same list.
QString GetFieldTypeList(const RecordSet *dataSet);
QString GetFieldTypeList(const RecordSet *dataSet, const QString &options);

// The current record as field name = field text; empty for a missing or
// closed set. KeepEmpty keeps "name=" entries of empty fields.
QString RecordToTagString(const RecordSet *dataSet, bool keepEmpty);

// Copies into each field of Target that can be changed, that the include
// list names (or that list is empty) and the exclude list does not (TAB
// lists, ignoring case), the value of Source's field of the same name. A
// date or date-time field takes only a text that reads as one. Target must
// be in the edit or insert state. True when a value was copied. A value that
// does not fit its field throws DbError.
bool CopyFieldValues(const RecordSet &source, RecordSet &target, const QString &include,
                     const QString &exclude);

// For each name of Fields (parallel to Values), how many records have that
// field's text equal to the value (ignoring case); an empty or unknown name
// counts nothing. The set keeps its position.
void CountMatchingRecords(const QStringList &fields, const QStringList &values, QList<int> &counts,
                          RecordSet &dataSet);

// Text with each {name}, {name:format} or {name[comment]format} replaced by
// the current record's field text, formatted by the value-format rules (the
// case prefixes "uc" and "lc" are not known here); braces in a value become
// square brackets; "{{" and "}}" stay as they are. Without a set the text
// comes back unchanged.
QString ExpandFieldPlaceholders(const QString &text, const RecordSet *dataSet);
