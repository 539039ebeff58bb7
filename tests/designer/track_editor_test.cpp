// The magnetic track texts: carried unchanged from an opened layout to the
// saved one, and edited in "Kodning".
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "common/ui/field_tokens.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/field_menu.h"
#include "designer/ui/track_editor.h"
#include "layout_engine/reader/layout_files.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The round-trip test compares these four header entries. The editing test changes only the first
// and expects the other three to stay as they were.
const char *const kTrackKeys[] = {"mt1", "mt2", "mt3", "che"};

// The entry of a key in a header line, key included; empty when absent.
QString Entry(const QString &line, const char *key) {
  // Returns the first tab-separated piece that begins with the key, case-sensitively. For "mt2"
  // the fixture header gives mt2!!special:kd"PNR"!. An earlier piece that merely starts with the
  // same letters would win, so fixture headers must avoid that.
  for (const QString &entry : line.split(u'\t'))
    if (entry.startsWith(QLatin1String(key))) return entry;
  return QString();
}

// The members are constructed before the constructor body runs, so program.path() is usable there
// although program is declared below it. Being declared first, program is also destroyed last,
// after engine.
struct TrackFiles {
  TrackFiles() {
    // Track 1 mixes three pieces and tracks 2 and 3 hold one each, while the che entry is plain
    // text without the "!!special:" prefix, so both forms are carried through the tests.
    header = QStringLiteral(
        "typcsz\tver4.20\twid85,60\thei54,00\tmt1!!special:ft\"%B\"!kd\"PNR\"!ft\"^\"!\t"
        "mt2!!special:kd\"PNR\"!\tmt3!!special:ft\"123\"!\tcheKortchip\t");
    text = program.path() + QStringLiteral("/spar.vxa");
    // The header must be the first line, ended by CRLF, because the tests read the entries back
    // from line one. Latin-1 makes the "å" in "Spår" a single byte.
    WriteFileBytes(text, (header + QStringLiteral("\r\ntypftx\tlft2,00\ttop2,00\twid30,00\thei5,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol0\tdatSpår\t\r\n"))
                             .toLatin1());
  }
  ScopedProgramFolder program;
  FreshDesignerState engine;
  QString header;
  QString text;
};

// Two passes are made: the text layout is saved as a.vxb, then a.vxb is opened and saved as b.vxb.
// The second pass shows that what the designer writes is also read back without loss. Each window
// lives in its own block, so the first is gone before the second opens.
TEST(tracks, CarriedUnchangedThroughOpenAndSave) {
  TrackFiles files;
  UiRecorder ui;
  const QString first = files.program.path() + QStringLiteral("/a.vxb");
  const QString second = files.program.path() + QStringLiteral("/b.vxb");
  {
    TMain window;
    ASSERT_TRUE(window.OpenLayout(files.text));
    ASSERT_TRUE(window.saveToFile(first));
  }
  {
    TMain window;
    ASSERT_TRUE(window.OpenLayout(first));
    ASSERT_TRUE(window.saveToFile(second));
  }
  for (const QString &file : {first, second}) {
    const QString line = ReadLayoutFirstLine(file);
    for (const char *key : kTrackKeys) {
      // Entry returns an empty string for an absent key, and two absent entries would compare
      // equal, so presence is checked separately.
      EXPECT_FALSE(Entry(line, key).isEmpty()) << key;
      EXPECT_EQ(Entry(line, key), Entry(files.header, key)) << key << " in " << file.toStdString();
    }
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// The field names of a track as they were written: "tillstnr" stays lower
// case although the field list names the field "TILLSTNR" (its caption
// "TillstNr" is found in any case), through the designer and OK.
TEST(tracks, FieldNamesKeptAsRead) {
  TrackFiles files;
  UiRecorder ui;
  const QString file = files.program.path() + QStringLiteral("/kort.vxb");
  const QString header = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tmt1!!special:kd\"tillstnr\"!\t");
  WriteFileBytes(file, (header + QStringLiteral("\r\n")).toLatin1());
  // The answer must be registered before EditLayoutEx runs, since that call opens the dialog and
  // returns only once it is answered. The static_cast is unchecked and relies on the dialog being
  // a TMain.
  ui.answerDialog([](QDialog *d) {
    d->show();
    static_cast<TMain *>(d)->btOK->click();
    return d->result();
  });
  // The same path is passed twice, and the result is read back from it. The list maps captions to
  // field names, one "caption=NAME" pair per line, so the lower-case "tillstnr" matches neither
  // side exactly.
  ASSERT_TRUE(EditLayoutEx(file, file, QString(), QStringLiteral("TillstNr=TILLSTNR\r\nEfternamn=ENAMN\r\n"), QString(),
                           nullptr, nullptr, QString()));
  EXPECT_EQ(Entry(ReadLayoutFirstLine(file), "mt1"), QStringLiteral("mt1!!special:kd\"tillstnr\"!"));
}

TEST(tracks, OkSavesTheEditedTrack) {
  TrackFiles files;
  UiRecorder ui;
  DesignerDocument document;
  ASSERT_EQ(document.Open(files.text).result, OpenOutcome::Opened);
  // This is a copy, so it keeps the old text when the dialog changes the layout in place.
  const QString before = document.layout().tracks[0];
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgMag *>(d);
    // Editor 0 belongs to tracks[0], which is saved as the mt1 entry; the checks below follow the
    // text along that path.
    dialog->edTr[0]->setPlainText(QStringLiteral("{Kortnr[DB]}"));
    SaveTestShot(dialog);
    dialog->btOK->click();
    return dialog->result();
  });
  ASSERT_TRUE(EditMagneticTracks(document.layout()));
  EXPECT_EQ(document.layout().tracks[0], QStringLiteral("{Kortnr[DB]}"));
  EXPECT_NE(document.layout().tracks[0], before);

  const QString saved = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/designer.tracks.edited_and_saved.vxb");
  // The target is a fixed path outside the temporary program folder, so a file left by an earlier
  // run is removed first. Otherwise the checks could read old contents.
  QFile::remove(saved);
  ASSERT_TRUE(document.Save(saved).saved);
  const QString line = ReadLayoutFirstLine(saved);
  EXPECT_NE(Entry(line, "mt1"), Entry(files.header, "mt1"));
  EXPECT_TRUE(Entry(line, "mt1").contains(QStringLiteral("Kortnr"))) << line.toStdString();
  // Editing one track must leave the other header entries exactly as they were opened.
  for (const char *key : {"mt2", "mt3", "che"}) EXPECT_EQ(Entry(line, key), Entry(files.header, key)) << key;

  // Read back, the new track opens as it was typed.
  DesignerDocument again;
  ASSERT_EQ(again.Open(saved).result, OpenOutcome::Opened);
  EXPECT_EQ(again.layout().tracks[0], QStringLiteral("{Kortnr[DB]}"));
}

TEST(tracks, CancelEmptyTracksAndLineBreaks) {
  UiRecorder ui;
  QString tracks[3] = {QStringLiteral("ett"), QStringLiteral("två"), QStringLiteral("tre")};
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgMag *>(d);
    // All three editors are changed, so a Cancel that let even one of them through would alter the
    // joined text checked below.
    for (QTextEdit *edit : dialog->edTr) edit->setPlainText(QStringLiteral("ändrat"));
    dialog->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(EditMagneticTracks(tracks, QString()));
  EXPECT_EQ(tracks[0] + tracks[1] + tracks[2], QStringLiteral("etttvåtre"));

  QString empty[3];
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgMag *>(d);
    // Empty tracks must open as empty editors, and pressing OK without typing still counts as
    // accepted while leaving them empty.
    for (QTextEdit *edit : dialog->edTr) EXPECT_TRUE(edit->toPlainText().isEmpty());
    dialog->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(EditMagneticTracks(empty, QString()));
  EXPECT_TRUE(empty[0].isEmpty() && empty[1].isEmpty() && empty[2].isEmpty());

  // A TAB or a line break would split or end the layout's header line.
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgMag *>(d);
    // The cancelled run left tracks[1] as "två". The new editor's cursor stands at the start, so
    // the insertion gives "a", TAB, "btvå", which must come back as "a btvå".
    dialog->edTr[1]->textCursor().insertText(QStringLiteral("a\tb"));
    dialog->edTr[2]->setPlainText(QStringLiteral("c\r\nd\ne"));
    dialog->btOK->click();
    return dialog->result();
  });
  EXPECT_TRUE(EditMagneticTracks(tracks, QString()));
  EXPECT_EQ(tracks[1], QStringLiteral("a\tbtvå").replace(u'\t', u' '));
  // The checks leave open whether CRLF becomes one space or two: "c d e" would pass with either
  // spacing after the "c". What matters is that no CR, LF or TAB remains.
  EXPECT_FALSE(tracks[2].contains(u'\n') || tracks[2].contains(u'\r') || tracks[2].contains(u'\t'));
  EXPECT_TRUE(tracks[2].startsWith(QStringLiteral("c ")) && tracks[2].endsWith(QStringLiteral("d e")));
}

TEST(tracks, TokensAreBlueAndThePopupFollowsTheCaret) {
  // The token covers positions 2 to 13 of this text. Position 5 is therefore inside it, while 0 is
  // the "%" before it.
  const QString tracks[3] = {QStringLiteral("%B{Kortnr[DB]}^"), QString(), QString()};
  TdlgMag dialog(tracks, QStringLiteral("Kortnr[DB]\tNamn[DB]\t"));
  QTextEdit *edit = dialog.edTr[0];
  EXPECT_EQ(FieldTokenColourAt(edit, 5), QColor(0, 0, 255));
  EXPECT_NE(FieldTokenColourAt(edit, 0), QColor(0, 0, 255));
  EXPECT_EQ(dialog.pmInsertField->miDataFields, nullptr);

  struct Case {
    int caret;
    bool inToken;
  } cases[] = {{5, true}, {1, false}};
  // The popup handler is called directly instead of opening a menu. It works out the enabled
  // states from the target's caret, so the caret and target must be set first. Inserting is
  // offered only outside a token, editing and deleting only inside one.
  for (const Case &c : cases) {
    PlaceCaret(*edit, c.caret);
    dialog.pmInsertField->SetTarget(edit);
    dialog.pmInsertField->pmInsertFieldPopup();
    EXPECT_EQ(dialog.pmInsertField->miInsertField->isEnabled(), !c.inToken) << c.caret;
    EXPECT_EQ(dialog.pmInsertField->miEditField->isEnabled(), c.inToken) << c.caret;
    EXPECT_EQ(dialog.pmInsertField->miDeleteField->isEnabled(), c.inToken) << c.caret;
  }
  // "Ta bort datafält" removes the token at the caret.
  PlaceCaret(*edit, 5);
  dialog.pmInsertField->pmInsertFieldPopup();
  dialog.pmInsertField->miDeleteField->trigger();
  EXPECT_EQ(dialog.TrackText(0), QStringLiteral("%B^"));
}

}  // namespace
