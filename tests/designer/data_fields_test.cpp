// The data fields offered to the designer: tables, customer captions, lists.
#include <gtest/gtest.h>

#include "designer/core/data_fields.h"
#include "designer/core/special_text.h"
#include "platform/codecs.h"
#include "tests/layout_engine/engine_test_support.h"

// Follows a customer's own field captions from the layout file name to the field list offered in
// the designer. The digits before the dash name a section of the captions file, its captions
// become one tab-separated string, and that string is merged into the entries read from the field
// table.
TEST(fieldlists, CustomerCaptionsNameTheExtraFields) {
  ScopedProgramFolder program;
  WriteBytes(program.path() + QStringLiteral("/SYS/tessarkn.TAB"),
             platform::EncodeCp1252(QStringLiteral("Fält 1\r\nFält 12\r\n\r\n")));
  WriteBytes(program.path() + QStringLiteral("/lay/KUNDFÄLT.ini"),
             "[1234]\r\nF\xC3\xA4lt 1=Namn2\r\nF\xC3\xA4lt 3=Namn3\r\n[99]\r\nF\xC3\xA4lt 1=Annat\r\n");

  const QString file = program.path() + QStringLiteral("/lay/1234-kort.vxb");
  EXPECT_EQ(CustomerFilePrefix(file), QStringLiteral("1234"));
  EXPECT_EQ(CustomerFilePrefix(QStringLiteral("C:\\lay\\1234-kort.vxb")), QStringLiteral("1234"));
  EXPECT_EQ(CustomerFilePrefix(QStringLiteral("kort.vxb")), QString());

  const QString captions = CustomerFieldCaptions(QStringLiteral("1234"), program.path() + QStringLiteral("/lay"));
  // Position carries the field number: field 2 has no caption, so its place stays empty between
  // two tabs. Section 99 adds nothing.
  EXPECT_EQ(captions, QStringLiteral("Namn2\t\tNamn3\t"));
  EXPECT_EQ(CustomerFieldCaptions(QStringLiteral("555"), program.path() + QStringLiteral("/lay")), QString());
  EXPECT_EQ(CustomerFieldCaptions(QStringLiteral("1234"), program.path()), QString());

  const QString table = DataFieldTablePath(QStringLiteral("TessarkN"));
  ASSERT_FALSE(table.isEmpty());
  const QStringList entries = ApplyCustomFieldNames(ReadDataFieldTable(table), captions);
  // Field 3 is missing from the table but gets an entry through its caption. "Fält 12" stays
  // plain, so "Fält 1" must match whole names, and the table's blank line is dropped.
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Namn2=Fält 1"), QStringLiteral("Namn3=Fält 3"), QStringLiteral("Fält 12")}));
  EXPECT_TRUE(DataFieldTablePath(QStringLiteral("Saknas")).isEmpty());
  EXPECT_TRUE(ReadDataFieldTable(program.path() + QStringLiteral("/none.tab")).isEmpty());
}

TEST(fieldlists, EditorsListCaptionsWithTheMarker) {
  const DataFieldList fields({QStringLiteral("Efternamn"), QStringLiteral("Namn=Fält 1")});
  // An entry "caption=name" is listed by its caption alone.
  EXPECT_EQ(GetDataFields(fields), QStringLiteral("Efternamn[DB]\tNamn[DB]\t"));
  EXPECT_EQ(GetDataFields(DataFieldList()), QString());
}
