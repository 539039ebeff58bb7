// Field captions and names, and the special form of mixed texts.
#include <gtest/gtest.h>

#include "designer/core/special_text.h"
#include "tests/support/test_support.h"

namespace {

// Checks the translation between field captions and names, and the coding of mixed texts into
// tokens and back, against this one field list. An entry is caption=name, and one without "=" uses
// the same word for both. Encoding turns captions into names and display turns them back, so the
// round trips rely on both mappings agreeing.
const DataFieldList kFields({QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Efternamn"),
                             QStringLiteral("Ort=ORT")});

struct Pair {
  const char *in;
  const char *out;
};

}  // namespace

TEST(fieldnames, CaptionsAndNamesMapBothWays) {
  // The [DB] mark is kept only if the input has it, in upper case, and what follows it, such as
  // uc, is untouched. Unknown captions pass through.
  const Pair toName[] = {
      {"Förnamn[DB]", "FNAMN[DB]"}, {"Förnamn", "FNAMN"},       {"förnamn[db]uc", "FNAMN[DB]uc"},
      {"Okänd", "Okänd"},           {"Okänd[DB]", "Okänd[DB]"}, {"Efternamn", "Efternamn"},
  };
  for (const Pair &p : toName)
    EXPECT_EQ(FieldCaptionToName(QString::fromUtf8(p.in), kFields), QString::fromUtf8(p.out)) << p.in;

  // This direction adds [DB] even when the input lacks it, so Förnamn becomes FNAMN but returns as
  // Förnamn[DB].
  const Pair toCaption[] = {
      {"FNAMN", "Förnamn[DB]"},       {"fnamn", "Förnamn[DB]"}, {"XYZ", "XYZ[DB]"},
      {"FNAMN[DB]uc", "Förnamn[DB]uc"}, {"ORT[db]", "Ort[DB]"},  {"Efternamn", "Efternamn[DB]"},
  };
  for (const Pair &p : toCaption)
    EXPECT_EQ(FieldNameToCaption(QString::fromUtf8(p.in), kFields), QString::fromUtf8(p.out)) << p.in;
}

TEST(specialtext, EncodeWritesTokens) {
  // Literals are written as ft"..."! and fields as kd"..."!, with any option between kd and the
  // quote. A width takes two characters: 5 becomes 05, while -4 already fills them.
  const Pair cases[] = {
      {"Namn: {Förnamn[DB]}", "!!special:ft\"Namn: \"!kd\"FNAMN\"!"},
      {"{Förnamn[DB]5}", "!!special:kd05\"FNAMN\"!"},
      {"{Förnamn[DB]-4}", "!!special:kd-4\"FNAMN\"!"},
      {"{Ort[DB]uc} och {Efternamn}", "!!special:kduc\"ORT\"!ft\" och \"!kd\"Efternamn\"!"},
      {"", "!!special:"},
      {"Bara text", "!!special:ft\"Bara text\"!"},
      // A "{" that nothing closes starts a literal holding the rest.
      {"Namn {Förn", "!!special:ft\"Namn \"!ft\"{Förn\"!"},
      {"Slut{", "!!special:ft\"Slut\"!ft\"{\"!"},
      {"}{", "!!special:ft\"}\"!ft\"{\"!"},
      {"{}", "!!special:kd\"\"!"},
  };
  for (const Pair &p : cases)
    EXPECT_EQ(EncodeSpecialText(QString::fromUtf8(p.in), kFields), QString::fromUtf8(p.out)) << p.in;
}

TEST(specialtext, DisplayReadsWhatEncodeWrote) {
  // The width is written 05 here because a plain 5 would come back as 05. Quotes inside a literal
  // survive since only a quote followed by "!" ends it.
  const char *roundTrips[] = {"Namn: {Förnamn[DB]}", "{Förnamn[DB]05} x", "Namn {Förn", "Slut{", "}{",
                              "Säg \"hej\" {Ort[DB]}", "Rad 1\xC3\xBFRad 2", ""};
  for (const char *text : roundTrips) {
    const QString original = QString::fromUtf8(text);
    EXPECT_EQ(SpecialToDisplay(EncodeSpecialText(original, kFields), kFields), original) << text;
  }
  // Text without the prefix is returned as it is, and prefix and tokens are read regardless of
  // case.
  const Pair cases[] = {
      {"Vanlig text", "Vanlig text"},
      {"!!SPECIAL:FT\"a\"!KD\"FNAMN\"!", "a{Förnamn[DB]}"},
      {"!!special:ft\"a\"!xx\"b\"!ft\"c\"!", "a"},        // an unknown token drops the rest
      {"!!special:ft\"utan slut", "utan slut"},            // a literal without its end
      {"!!special:kdlc\"XYZ\"!", "{XYZ[DB]lc}"},
  };
  for (const Pair &p : cases)
    EXPECT_EQ(SpecialToDisplay(QString::fromUtf8(p.in), kFields), QString::fromUtf8(p.out)) << p.in;
}

TEST(specialtext, AppendTagIfPresent) {
  const QString keyText = QStringLiteral("gry1\tImFx=\tang90\t");
  const QString line = QStringLiteral("typfim\t");
  EXPECT_EQ(AppendTagIfPresent(QStringLiteral("gry"), keyText, line, false), QStringLiteral("typfim\tgry1\t"));
  EXPECT_EQ(AppendTagIfPresent(QStringLiteral("rat"), keyText, line, false), line);
  // The last argument decides what a missing tag does: false leaves the line alone, true appends
  // the bare tag with an empty value.
  EXPECT_EQ(AppendTagIfPresent(QStringLiteral("rat"), keyText, line, true), QStringLiteral("typfim\trat\t"));
}
