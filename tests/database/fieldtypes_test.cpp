// Field type names and field descriptions: the kinds' four names, and the
// card table described alike on both engines.
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "common/text/tagged_records.h"
#include "database/dataset_utils.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "tests/support/test_support.h"

namespace {

class fieldtypes : public BackendTest {};

// The description of every QzData field, names and the table in lower case
// (PostgreSQL folds unquoted names).
QStringList Described(DbConnection &db) {
  // Gives one entry per field followed by two type lists, so the lists are found from the end
  // whatever the number of fields.
  RecordSet set(&db);
  set.SetSql(QStringLiteral("select * from QzData"));
  set.Open();
  // The sort shows in the result: enamn is described with FieldIsIndexField=1, while id_kort has
  // 0.
  set.SetSort(QStringLiteral("ENAMN"));
  QStringList described;
  for (int i = 0; i < set.FieldCount(); ++i) {
    // Passing false asks for the full tagged description; true would give the type name alone.
    QString info = GetFieldInfo(set.Field(i), false);
    // Only these three values are folded. The type names keep their case, so a difference there
    // between the engines still shows.
    for (const char *key : {"FieldName", "FieldDisplayLabel", "FieldTable"})
      info = SetTagValue(QString::fromLatin1(key), GetTagValue(QString::fromLatin1(key), info).toLower(), info);
    described.append(info);
  }
  // The order of these two appends matters: the card table test reads the full type list as the
  // second entry from the end.
  described.append(GetFieldTypeList(&set).toLower());
  described.append(GetFieldTypeList(&set, QStringLiteral("mode=SimpleEng")).toLower());
  return described;
}

}  // namespace

TEST_P(fieldtypes, KindNames) {
  struct Row {
    // The four names stand in the order full English, simple English, full Swedish, simple
    // Swedish, the order in which the loop asks for them.
    FieldKind kind;
    const char *names[4];
  };
  // An empty text means that the kind has no simple name, as for Cursor or Reference. Some kinds
  // share names: FixedWideChar reads as WideString and WideMemo as Memo, so a name does not always
  // lead back to one kind. Case matters too: DBaseOle becomes DbaseOle in the simple forms.
  const Row rows[] = {
      {FieldKind::Unknown, {"Unknown", "", "Okänt", ""}},
      {FieldKind::String, {"String", "String", "Enkel text", "Text"}},
      {FieldKind::SmallInt, {"Smallint", "Integer", "Kort heltal", "Heltal"}},
      {FieldKind::Integer, {"Integer", "Integer", "Heltal", "Heltal"}},
      {FieldKind::Word, {"Word", "Integer", "Positivt heltal", "Heltal"}},
      {FieldKind::Boolean, {"Boolean", "Bit", "Logiskt", "Logiskt"}},
      {FieldKind::Float, {"Float", "Float", "Decimaltal", "Decimaltal"}},
      {FieldKind::Currency, {"Currency", "Float", "Valuta", "Decimaltal"}},
      {FieldKind::BCD, {"BCD", "Float", "BCD", "Decimaltal"}},
      {FieldKind::Date, {"Date", "DateTime", "Datum", "Datum/Tid"}},
      {FieldKind::Time, {"Time", "DateTime", "Tid", "Datum/Tid"}},
      {FieldKind::DateTime, {"DateTime", "DateTime", "Datum/Tid", "Datum/Tid"}},
      {FieldKind::Bytes, {"Bytes", "Bytes", "Binärt", "Binärt"}},
      {FieldKind::VarBytes, {"VarBytes", "Bytes", "Binärt variabel", "Binärt"}},
      {FieldKind::AutoInc, {"AutoInc", "AutoInc", "Räknare", "Räknare"}},
      {FieldKind::Blob, {"Blob", "Blob", "Objekt", "Objekt"}},
      {FieldKind::Memo, {"Memo", "Text", "PM", "PM"}},
      {FieldKind::Graphic, {"Graphic", "Blob", "Grafik", "Objekt"}},
      {FieldKind::FmtMemo, {"FmtMemo", "Text", "Formaterat PM", "PM"}},
      {FieldKind::ParadoxOle, {"ParadoxOle", "ParadoxOle", "ParadoxOle", "ParadoxOle"}},
      {FieldKind::DBaseOle, {"DBaseOle", "DbaseOle", "DBaseOle", "DbaseOle"}},
      {FieldKind::TypedBinary, {"TypedBinary", "Blob", "Binärt typbestämd", "Objekt"}},
      {FieldKind::Cursor, {"Cursor", "", "Markör", ""}},
      {FieldKind::FixedChar, {"FixedChar", "String", "Tecken", "Text"}},
      {FieldKind::WideString, {"WideString", "String", "Text", "Text"}},
      {FieldKind::LargeInt, {"LargeInt", "Integer", "Stort heltal", "Heltal"}},
      {FieldKind::ADT, {"ADT", "", "ADT", ""}},
      {FieldKind::Array, {"Array", "String", "Samling", "Samling"}},
      {FieldKind::Reference, {"Reference", "", "Referens", ""}},
      {FieldKind::DataSet, {"DataSet", "", "Datauppsättning", ""}},
      {FieldKind::FixedWideChar, {"WideString", "String", "Text", "Text"}},
      {FieldKind::WideMemo, {"Memo", "Text", "PM", "PM"}},
  };
  for (const Row &row : rows) {
    // The English name marks the failing row, though WideString and Memo each stand for two rows.
    SCOPED_TRACE(row.names[0]);
    EXPECT_EQ(GetFieldTypeName(row.kind), QString::fromUtf8(row.names[0]));
    EXPECT_EQ(GetSimpleFieldTypeName(row.kind), QString::fromUtf8(row.names[1]));
    EXPECT_EQ(GetFieldTypeNameSv(row.kind), QString::fromUtf8(row.names[2]));
    EXPECT_EQ(GetSimpleFieldTypeNameSv(row.kind), QString::fromUtf8(row.names[3]));
  }
  // A value outside the known kinds reads as unknown.
  EXPECT_EQ(GetFieldTypeNameSv(static_cast<FieldKind>(999)), QStringLiteral("Okänt"));
  // The full name falls back to a word, but the simple name to an empty text, as in the row for
  // Unknown.
  EXPECT_EQ(GetSimpleFieldTypeName(static_cast<FieldKind>(999)), QString());
  // A null field is accepted and described as an empty text.
  EXPECT_EQ(GetFieldInfo(nullptr, false), QString());
}

TEST_P(fieldtypes, CardTableDescribedAlikeOnBothEngines) {
  if (!ready()) return;
  ASSERT_TRUE(CreateRegister(*db_));
  const QStringList described = Described(*db_);

  // The reference: a fresh SQLite register.
  QTemporaryDir other;
  // Declared after its folder, so the connection is destroyed before the folder that holds its
  // file.
  DbConnection reference;
  reference.open(BuildConnectionString(other.filePath(QStringLiteral("Ref.sqlite")), {}, {}, {}),
                 DbConnection::OpenMode::Create);
  ASSERT_TRUE(CreateRegister(reference));
  // In the PostgreSQL run this sets the two engines side by side; in the SQLite run it shows that
  // two fresh registers are described the same.
  EXPECT_EQ(described, Described(reference));

  // Second from the end is the list of full type names; the last entry is the simple English one.
  const QString types = described.at(described.size() - 2);
  // The list is made of name=type pairs, each closed by a tab, the last one included. Checking the
  // start, a middle part and the end fixes the field order at those places without spelling out
  // the whole list.
  EXPECT_TRUE(types.startsWith(QStringLiteral("id_kort=integer\tid_person=integer\t")));
  EXPECT_TRUE(types.contains(QStringLiteral("\ttillstnr=string\tenamn=string\t")));
  EXPECT_TRUE(types.endsWith(QStringLiteral("\tepost=string\tdizozovorezuz=integer\t")));
  // The counts catch a column that changes type, or is added or dropped, outside the places
  // checked above. A deliberate change to the card table's text or integer fields has to update
  // them.
  EXPECT_EQ(types.count(QStringLiteral("=string")), 20);
  EXPECT_EQ(types.count(QStringLiteral("=integer")), 8);

  // Index 8 is the ninth field, as FieldNo counts from 1. The whole text is compared, so the order
  // of the tags and the closing tab are part of what is checked, and the Swedish and English type
  // names must both be right.
  EXPECT_EQ(described.at(8),
            QStringLiteral("FieldName=enamn\tFieldType=Text\tFieldTypeSimple=Text\tFieldTypeEng=WideString\t"
                           "FieldTypeSimpleEng=String\tFieldSize=30\tFieldDataSize=62\tFieldDisplayLabel=enamn\t"
                           "FieldNo=9\tFieldCalculated=0\tFieldCanModify=1\tFieldIsIndexField=1\tFieldVisible=1\t"
                           "FieldTable=qzdata\t"));
  // An integer field carries no FieldSize tag, only FieldDataSize=4, unlike the text field above.
  EXPECT_EQ(described.at(0),
            QStringLiteral("FieldName=id_kort\tFieldType=Heltal\tFieldTypeSimple=Heltal\tFieldTypeEng=Integer\t"
                           "FieldTypeSimpleEng=Integer\tFieldDataSize=4\tFieldDisplayLabel=id_kort\tFieldNo=1\t"
                           "FieldCalculated=0\tFieldCanModify=1\tFieldIsIndexField=0\tFieldVisible=1\t"
                           "FieldTable=qzdata\t"));
}

// An expression has no table and cannot be changed; the simple form gives
// the type name alone.
TEST_P(fieldtypes, ExpressionFields) {
  if (!ready()) return;
  ASSERT_TRUE(CreateRegister(*db_));
  RecordSet set(db_);
  // Both columns are computed, so neither is a stored column of QzData; the aliases are what
  // FindField looks them up by.
  set.SetSql(QStringLiteral("select count(*) as antal, max(ENAMN) as namn from QzData"));
  set.Open();
  const QString info = GetFieldInfo(set.FindField(QStringLiteral("namn")), false);
  EXPECT_EQ(GetTagValue(QStringLiteral("FieldCanModify"), info), QStringLiteral("0"));
  // The tag itself must be missing, which is more than having an empty value.
  EXPECT_FALSE(HasTag(QStringLiteral("FieldTable"), info));
  // The column ENAMN reports a size of 30, but max(ENAMN) is an expression and gives none.
  EXPECT_FALSE(HasTag(QStringLiteral("FieldSize"), info));
  // PostgreSQL counts in a 64-bit integer, yet the simple form has to read Integer on both
  // engines, with no tags around it.
  EXPECT_EQ(GetFieldInfo(set.FindField(QStringLiteral("antal")), true), QStringLiteral("Integer"));
}

// Runs each test above once per engine, KindNames included, although its body uses no connection.
INSTANTIATE_TEST_SUITE_P(, fieldtypes, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);
