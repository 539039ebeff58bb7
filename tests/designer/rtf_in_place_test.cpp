// Rich text in the designer: the in-place editor of an rtf object (token
// selection, the font boxes, the data-field popup) and the picture and
// stored text made from it.
#include <gtest/gtest.h>
#include <QColor>
#include <QDialog>

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "common/text/value_format.h"
#include "designer/core/rich_text_values.h"
#include "designer/core/special_text.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/field_menu.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/rtf/rich_text.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

const QString kHeader = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t\r\n");

QString RtfLine(const QString &dat, const char *box = "lft5,00\ttop5,00\twid60,00\thei20,00") {
  return QStringLiteral("typrtf\t") + QLatin1String(box) + QStringLiteral("\tdat") + dat + QStringLiteral("\t\r\n");
}

// A designer window on a card layout of the given lines.
struct RtfWindow {
  explicit RtfWindow(const QString &lines) {
    file = program.path() + QStringLiteral("/rtf.vxa");
    WriteFileBytes(file, (kHeader + lines).toLatin1());
    opened = window.OpenLayout(file);
  }
  int rtfId(int nth = 0) {
    for (const auto &object : window.document().layout().objects)
      if (object->kind == DesignKind::RichText && nth-- == 0) return object->id;
    return 0;
  }
  TTransparentRichEdit *editor(int nth = 0) { return window.pCard->RtfEditorOf(rtfId(nth)); }
  ImageControl *picture(int nth = 0) { return static_cast<ImageControl *>(window.pCard->ControlOf(rtfId(nth))); }
  void showActive() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  UiRecorder ui;
  TMain window;
  QString file;
  bool opened = false;
};

// The dat values of the rtf lines of a saved layout, in order.
QStringList SavedRtfDats(const QString &path) {
  QStringList dats;
  for (const QString &line : QString::fromLatin1(ReadFileBytes(path)).split(QStringLiteral("\r\n"))) {
    if (!line.startsWith(QLatin1String("typrtf\t"))) continue;
    dats.append(line.mid(line.indexOf(QLatin1String("\tdat")) + 4).section(u'\t', 0, 0));
  }
  return dats;
}

void Select(QTextEdit &editor, int start, int length) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
}

std::pair<int, int> Selection(const QTextEdit &editor) {
  const QTextCursor cursor = editor.textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

// The box of the dark pixels of an image (the edges left out), or a null
// rectangle when there are none.
QRect DarkBox(const QImage &image) {
  QRect box;
  for (int y = 1; y < image.height() - 1; ++y)
    for (int x = 1; x < image.width() - 1; ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

// --- Font sizes and field names between the stored text and the editor ----

TEST(rtfpicture, FontSizesScaleBothWays) {
  struct Case {
    const char *in;
    bool enlarge;
    const char *out;
  };
  const Case cases[] = {
      {"\\fs24 x", false, "\\fs23 x"},
      {"\\fs23 x", true, "\\fs24 x"},
      {"\\fs20 x", true, "\\fs21 x"},
      {"\\fs21 x", false, "\\fs20 x"},
      {"{\\b\\fs24 a}\\fs20 b", false, "{\\b\\fs23 a}\\fs19 b"},
      // Left alone: size 0, no blank after the size, another control word
      // before the blank.
      {"\\fs0 x", true, "\\fs0 x"},
      {"\\fs0 x", false, "\\fs0 x"},
      {"x\\fs24", true, "x\\fs24"},
      {"x\\fs24", false, "x\\fs24"},
      {"\\fs24\\b x", true, "\\fs24\\b x"},
      {"\\fs24\\b x", false, "\\fs24\\b x"},
  };
  for (const Case &c : cases) {
    QString text = QString::fromLatin1(c.in);
    c.enlarge ? EnlargeRtfFontSizes(text) : ReduceRtfFontSizes(text);
    EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in << (c.enlarge ? " enlarged" : " reduced");
  }
  for (int size = 1; size <= 400; ++size) {
    QString text = QStringLiteral("\\fs%1 x").arg(size);
    EnlargeRtfFontSizes(text);
    ReduceRtfFontSizes(text);
    EXPECT_EQ(text, QStringLiteral("\\fs%1 x").arg(size));
  }
  // The whole way through the editor and back, with the codec (whose
  // smallest size is one point).
  const DataFieldList none;
  for (int size = 2; size <= 400; ++size) {
    QString editorText = QStringLiteral("{\\rtf1\\ansi\\f0\\fs%1 x\\par}").arg(size);
    EnlargeRtfFontSizes(editorText);
    const QString stored = RichTextDatOf(editorText, none);
    ASSERT_TRUE(stored.contains(QStringLiteral("\\fs%1 ").arg(size))) << stored.toStdString();
    EXPECT_EQ(RichTextDatOf(RichTextForEditor(stored, none), none), stored) << size;
  }
}

TEST(rtfpicture, FieldCaptionsBecomeNamesAndBack) {
  const DataFieldList fields({QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Ort=ORT"), QStringLiteral("Namn")});
  struct Case {
    const char *captions;  // the editor's text
    const char *names;     // the stored text
  };
  const Case cases[] = {
      {"Till {Förnamn[db]uc} i {Ort}", "Till {FNAMN[DB]uc} i {ORT}"},
      {"{Okänd} och {Namn[DB]}", "{Okänd} och {Namn[DB]}"},
      {"{} sedan {Ort}", "{} sedan {ORT}"},
      {"{Ort} sen {Ort utan slut", "{ORT} sen {Ort utan slut"},
      {"rad ett\n{Ort}", "rad ett\n{ORT}"},
  };
  for (const Case &c : cases) {
    QTextDocument document;
    document.setPlainText(QString::fromUtf8(c.captions));
    QString rtf = GetRichText(document);
    RtfFieldCaptionsToNames(rtf, fields);
    LoadRichText(document, rtf);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.names)) << c.captions;
  }
  // Back to captions; the marker is written in capitals.
  QTextDocument document;
  document.setPlainText(QStringLiteral("{FNAMN[db]uc} {ORT} {Okänd}"));
  QString rtf = GetRichText(document);
  RtfFieldNamesToCaptions(rtf, fields);
  LoadRichText(document, rtf);
  EXPECT_EQ(document.toPlainText(), QStringLiteral("{Förnamn[DB]uc} {Ort} {Okänd}"));

  // A replaced token keeps the format of its first character.
  QTextDocument styled;
  QTextCursor cursor(&styled);
  cursor.insertText(QStringLiteral("Till "));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(QStringLiteral("{Förnamn[db]uc}"), bold);
  cursor.insertText(QStringLiteral(" slut"), QTextCharFormat());
  rtf = GetRichText(styled);
  RtfFieldCaptionsToNames(rtf, fields);
  LoadRichText(styled, rtf);
  ASSERT_EQ(styled.toPlainText(), QStringLiteral("Till {FNAMN[DB]uc} slut"));
  for (int position = 6; position <= 18; ++position) {
    QTextCursor at(&styled);
    at.setPosition(position);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold) << position;
  }
  QTextCursor after(&styled);
  after.setPosition(21);
  EXPECT_NE(after.charFormat().fontWeight(), QFont::Bold);
}

// --- The picture of an rtf object ------------------------------------------

TEST(rtfpicture, PictureShowsTheTextOnePixelRightOrOnlyTheFrame) {
  RtfWindow w(RtfLine(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs40 Kortinnehavare\\par}")));
  ASSERT_TRUE(w.opened);
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  TTransparentRichEdit *editor = w.editor();
  ImageControl *image = w.picture();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(w.window.pCard->RtfEditorOfImage(image), editor);
  EXPECT_EQ(w.window.pCard->RtfImageOfEditor(editor), image);
  EXPECT_EQ(w.window.pCard->RtfEditorOfImage(editor), nullptr);
  EXPECT_EQ(w.window.pCard->RtfImageOfEditor(w.window.pCard->imBG), nullptr);

  // Hidden editor: the picture holds the text, one pixel to the right of
  // where the editor draws it.
  w.window.pCard->RefreshRtfPicture(image);
  const QImage shown = image->picture().image();
  ASSERT_EQ(shown.size(), editor->size());
  EXPECT_EQ(image->size(), editor->size());
  EXPECT_EQ(image->picture().TransparentColor, kRichTextKeyColour);
  QImage edited(editor->size(), QImage::Format_RGB32);
  edited.fill(Qt::white);
  editor->render(&edited, QPoint(), QRegion(), QWidget::DrawChildren);
  const QRect inPicture = DarkBox(shown);
  const QRect inEditor = DarkBox(edited);
  ASSERT_FALSE(inEditor.isNull());
  EXPECT_EQ(inPicture.left(), inEditor.left() + 1);
  EXPECT_EQ(inPicture.top(), inEditor.top());
  EXPECT_EQ(inPicture.right(), inEditor.right() + 1);
  SaveTestShot(shown, QStringLiteral("_hidden"));

  // Visible editor: an empty dotted silver frame.
  w.window.pCard->PlaceRtfEditor(w.rtfId(), true);
  w.window.pCard->RefreshRtfPicture(editor);
  const QImage frame = image->picture().image();
  SaveTestShot(frame, QStringLiteral("_frame"));
  int silver = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb pixel = frame.pixel(x, y) & 0xFFFFFF;
      const bool edge = x == 0 || y == 0 || x == frame.width() - 1 || y == frame.height() - 1;
      if (!edge) {
        ASSERT_EQ(pixel, kRichTextKeyColour) << x << "," << y;
      } else if (pixel == 0xC0C0C0u) {
        ++silver;
      } else {
        ASSERT_EQ(pixel, kRichTextKeyColour) << x << "," << y;
      }
    }
  }
  const int edgePixels = 2 * (frame.width() + frame.height()) - 4;
  EXPECT_GT(silver, edgePixels / 5);
  EXPECT_LT(silver, edgePixels * 2 / 3);  // dotted, not solid
  SaveTestShot(&w.window);
}

TEST(rtfpicture, UntouchedTextIsStoredAsReadAndPicturesAreWarnedOfOnce) {
  // A picture group, a text whose braces do not close, a truncated text
  // with a huge \bin, and a text with a field name and line breaks.
  const QString withPicture = QStringLiteral(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Bild: {\\pict\\pngblip 89504e470d0a}\\par}");
  const QString unbalanced = QStringLiteral("{\\rtf1\\ansi\\f0\\fs20 halv {\\b text {{\\i mer");
  const QString truncated = QStringLiteral("{\\rtf1\\ansi\\f0\\fs2");
  const QString hugeBin = QStringLiteral("{\\rtf1\\ansi x\\bin999999999 ab}");
  const QString named = QStringLiteral("{\\rtf1\\ansi\\f0\\fs24 Namn: \\{FNAMN[DB]\\}\\par") + QChar(0xFF) +
                        QStringLiteral("[TAB]\\par}");
  const QStringList dats = {withPicture, unbalanced, truncated, hugeBin, named};
  QString lines;
  for (const QString &dat : dats) lines += RtfLine(dat);
  RtfWindow w(lines);
  ASSERT_TRUE(w.opened);
  const QString saved = w.program.path() + QStringLiteral("/saved.vxa");
  ASSERT_TRUE(w.window.saveToFile(saved));
  EXPECT_EQ(SavedRtfDats(saved), dats);
  for (int i = 0; i < dats.size(); ++i) EXPECT_FALSE(w.window.pCard->IsRtfEdited(w.rtfId(i)));
  EXPECT_TRUE(w.ui.boxes().empty());

  // The first change to the text with the picture warns once; the change
  // goes ahead and the editor's text is stored from then on.
  TTransparentRichEdit *editor = w.editor(0);
  w.ui.answerBox(IDOK);
  QTextCursor cursor(editor->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QStringLiteral(" ny"));
  ASSERT_EQ(w.ui.boxes().size(), 1u);
  EXPECT_EQ(w.ui.boxes()[0].text,
            QStringLiteral("Texten innehåller bilder som inte kan visas här. De försvinner när texten sparas."));
  EXPECT_TRUE(w.window.pCard->IsRtfEdited(w.rtfId(0)));
  cursor.insertText(QStringLiteral("a"));
  EXPECT_EQ(w.ui.boxes().size(), 1u);
  ASSERT_TRUE(w.window.saveToFile(saved));
  const QStringList after = SavedRtfDats(saved);
  ASSERT_EQ(after.size(), dats.size());
  EXPECT_FALSE(after[0].contains(QLatin1String("\\pict")));
  EXPECT_TRUE(after[0].contains(QLatin1String(" nya"))) << after[0].toStdString();
  EXPECT_FALSE(after[0].contains(u'\r'));
  EXPECT_TRUE(after[0].contains(QChar(0xFF)));
  EXPECT_EQ(after.mid(1), dats.mid(1));

  // The field name shows as its caption in the editor, and a change stores
  // the name again at the stored font size.
  w.window.document().layout().fields.setEntries({QStringLiteral("Förnamn=FNAMN")});
  w.window.pCard->LoadRtfObject(w.rtfId(4));
  TTransparentRichEdit *namedEditor = w.editor(4);
  EXPECT_EQ(namedEditor->toPlainText(), QStringLiteral("Namn: {Förnamn[DB]}\n\t"));
  QTextCursor end(namedEditor->document());
  end.movePosition(QTextCursor::End);
  end.insertText(QStringLiteral("!"));
  ASSERT_TRUE(w.window.saveToFile(saved));
  const QString stored = SavedRtfDats(saved).value(4);
  EXPECT_TRUE(stored.contains(QLatin1String("\\{FNAMN[DB]\\}"))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QLatin1String("\\fs24 "))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QLatin1String("\\tab"))) << stored.toStdString();
  EXPECT_EQ(w.ui.boxes().size(), 1u);
}

// --- Selections that keep tokens whole -------------------------------------

TEST(rtfedit, SelectionsKeepTokensWhole) {
  struct Case {
    const char *text;
    int start, length;        // the selection as the mouse left it
    int wantStart, wantLength;
  };
  const Case cases[] = {
      // A click anywhere inside a token of four letters.
      {"ab {Namn} cd", 4, 0, 3, 6},
      {"ab {Namn} cd", 6, 0, 3, 6},
      {"ab {Namn} cd", 8, 0, 3, 6},
      {"{Namn} cd", 1, 0, 0, 6},
      {"{Namn} cd", 5, 0, 0, 6},
      // Outside a token, or on its braces from outside: nothing.
      {"ab {Namn} cd", 3, 0, 3, 0},
      {"ab {Namn} cd", 9, 0, 9, 0},
      // Seven characters ending two letters into a token: its first four.
      {"abc {Namn} xyz", 0, 7, 0, 4},
      // Beginning two letters before a closing brace: its last four.
      {"abc {Namn} xyz", 7, 7, 10, 4},
      // Cutting two tokens: the part between them.
      {"{Namn} x {Ort}", 3, 9, 6, 3},
      // A selection without braces inside a token takes the token; one
      // outside any token stays.
      {"ab {Namn} cd", 5, 2, 3, 6},
      {"ab {Namn} cd", 0, 2, 0, 2},
      // Whole tokens stay; a selection from a token's "{" takes the token.
      {"ab {Namn} cd", 2, 8, 2, 8},
      {"ab {Namn} cd", 3, 3, 3, 6},
      // A line break counts one position.
      {"x\n{Ort}", 4, 0, 2, 5},
  };
  RtfWindow w(RtfLine(QStringLiteral("{\\rtf1 x\\par}")));
  ASSERT_TRUE(w.opened);
  TTransparentRichEdit *editor = w.editor();
  ASSERT_NE(editor, nullptr);
  for (const Case &c : cases) {
    editor->setPlainText(QString::fromLatin1(c.text));
    Select(*editor, c.start, c.length);
    w.window.pCard->tpreDummyMouseUp(editor);
    EXPECT_EQ(Selection(*editor), std::make_pair(c.wantStart, c.wantLength))
        << c.text << " " << c.start << "+" << c.length;
  }
}

TEST(rtfedit, ClickInTokenSelectsItInTheEditor) {
  RtfWindow w(RtfLine(QStringLiteral("{\\rtf1\\ansi\\f0\\fs24 ab \\{Namn\\} cd\\par}")));
  ASSERT_TRUE(w.opened);
  w.showActive();
  TTransparentRichEdit *editor = w.editor();
  w.window.pCard->PlaceRtfEditor(w.rtfId(), true);
  editor->setFocus();
  for (int position : {4, 6, 8}) {
    QTextCursor at(editor->document());
    at.setPosition(position);
    const QPoint point = editor->cursorRect(at).center();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(Selection(*editor), std::make_pair(3, 6)) << position;
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("{Namn}"));
  }
  // A second click inside the selected token selects it again.
  QTextCursor at(editor->document());
  at.setPosition(5);
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, editor->cursorRect(at).center());
  EXPECT_EQ(Selection(*editor), std::make_pair(3, 6));
  EXPECT_FALSE(w.window.pCard->IsRtfEdited(w.rtfId()));
  SaveTestShot(&w.window);
}

// --- Leaving the editor -----------------------------------------------------

TEST(rtfedit, FontBoxKeepsTheEditorOpenAndShowsScaledSizes) {
  RtfWindow w(RtfLine(QStringLiteral(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\cf1\\fs24 "
      "Kortinnehavare\\par}")));
  ASSERT_TRUE(w.opened);
  QComboBox *sizeBox = w.window.nbObjVal->cbRtfFontSize;
  w.showActive();
  const int id = w.rtfId();
  w.window.document().ClearObjectRegistry();
  w.window.document().SelectObject(id);
  w.window.document().Fcomponent = id;
  w.window.nbObjVal->SetObjInfo();
  ASSERT_EQ(w.window.nbObjVal->currentIndex(), 9);
  TTransparentRichEdit *editor = w.editor();
  ImageControl *image = w.picture();
  w.window.pCard->PlaceRtfEditor(id, true);
  editor->setFocus();
  ASSERT_TRUE(editor->hasFocus());
  // Entering: the picture is only the frame under the editor.
  EXPECT_TRUE(DarkBox(image->picture().image()).isNull());

  // The stored \fs24 is 12,5 points in the editor, shown as 12.
  Select(*editor, 0, 4);
  EXPECT_EQ(sizeBox->currentText(), QStringLiteral("12"));
  EXPECT_TRUE(sizeBox->isEnabled());

  sizeBox->setFocus();
  ASSERT_TRUE(sizeBox->hasFocus());
  EXPECT_TRUE(editor->isVisible());
  // 10 chosen in the tool bar gives the characters round(10 / 0,945) = 11
  // points.
  const int ten = sizeBox->findText(QStringLiteral("10"));
  ASSERT_GE(ten, 0);
  sizeBox->setCurrentIndex(ten);
  emit sizeBox->activated(ten);
  QTextCursor at(editor->document());
  at.setPosition(2);
  EXPECT_EQ(at.charFormat().fontPointSize(), 11.0);
  Select(*editor, 1, 2);
  EXPECT_EQ(sizeBox->currentText(), QStringLiteral("10"));

  // "Välj..." of the colour menu, cancelled: the characters stay red.
  Select(*editor, 0, 4);
  w.ui.answerDialog(QDialog::Rejected);
  for (QAction *item : w.window.nbObjVal->pmFontColor->actions())
    if (item->data().toInt() == 17) item->trigger();
  EXPECT_EQ(at.charFormat().foreground().color(), QColor(255, 0, 0));
  Select(*editor, 6, 2);
  EXPECT_EQ(sizeBox->currentText(), QStringLiteral("12"));

  // Going elsewhere hides the editor and draws the text into the picture.
  editor->setFocus();
  w.window.eTrap->setFocus();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(DarkBox(image->picture().image()).isNull());
  EXPECT_TRUE(w.window.pCard->IsRtfEdited(id));
  SaveTestShot(&w.window);
}

// --- Typing a text with a data field and saving it -------------------------

TEST(rtfedit, TypedTextWithFieldFromPopupIsSaved) {
  RtfWindow w(RtfLine(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Rtf-text\\par}"),
                      "lft3,00\ttop5,00\twid80,00\thei12,00"));
  ASSERT_TRUE(w.opened);
  w.window.document().layout().fields.setEntries({QStringLiteral("Efternamn"), QStringLiteral("Namn")});
  w.showActive();
  TInsertFieldMenu *menu = w.window.findChild<TInsertFieldMenu *>(QStringLiteral("pmInsertField"));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->miDataFields, nullptr);
  // The start timer fills the submenu: "(Inget)" and the fields.
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->miDataFields->actions().size() > 1; }, ScaledMs(60000)));
  QStringList items;
  for (QAction *item : menu->miDataFields->actions()) items.append(item->text());
  EXPECT_EQ(items, QStringList({QStringLiteral("(Inget)"), QStringLiteral("Efternamn[DB]"), QStringLiteral("Namn[DB]")}));

  const int id = w.rtfId();
  TTransparentRichEdit *editor = w.editor();
  w.window.pCard->PlaceRtfEditor(id, true);
  editor->setFocus();
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Kortinnehavare: "));
  // The popup of the editor, its field item chosen.
  emit editor->customContextMenuRequested(QPoint(4, 4));
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->Target(), editor);
  EXPECT_TRUE(editor->isVisible());  // the popup leaves the editor open
  QAction *field = nullptr;
  for (QAction *item : menu->miDataFields->actions())
    if (item->text() == QLatin1String("Namn[DB]")) field = item;
  ASSERT_NE(field, nullptr);
  field->trigger();
  menu->hide();
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Kortinnehavare: {Namn[DB]}"));
  w.window.eTrap->setFocus();
  SaveTestShot(&w.window);

  const QString saved = QStringLiteral(MORVIK_TEST_SHOTS_DIR) + QStringLiteral("/designer.rtfedit.typed_text_saved.vxa");
  ASSERT_TRUE(w.window.saveToFile(saved));
  const QString dat = SavedRtfDats(saved).value(0);
  EXPECT_TRUE(dat.contains(QLatin1String("Kortinnehavare: \\{Namn[DB]\\}"))) << dat.toStdString();
  // What the engine makes of it with the card's values.
  QTextDocument printed;
  LoadRichText(printed, ExpandRtfPlaceholders(dat, QStringLiteral("Namn=Anna Andersson\t")));
  EXPECT_EQ(printed.toPlainText().trimmed(), QStringLiteral("Kortinnehavare: Anna Andersson"));
}

TEST(rtfedit, RichTextMadeWithItsToolHasItsEditor) {
  RtfWindow w{QString()};
  w.showActive();
  w.window.tbRtf->click();
  ASSERT_EQ(w.window.document().FToolType, 117);
  const int id = w.window.document().Fcomponent;
  ASSERT_NE(id, 0);
  QTest::mouseMove(w.window.pCard, QPoint(60, 60));
  QTest::mouseMove(w.window.pCard, QPoint(120, 80));
  QWidget *control = w.window.pCard->ControlOf(id);
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  TTransparentRichEdit *editor = w.window.pCard->RtfEditorOf(id);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->contextMenuPolicy(), Qt::CustomContextMenu);  // the data-field popup
  const DesignObject &made = *FindDesignObject(w.window.document().layout(), id);
  EXPECT_FALSE(made.bounds.isEmpty());
  w.window.pCard->PlaceRtfEditor(id, true);
  EXPECT_EQ(editor->geometry(), made.bounds);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("Rtf-text"));
  // Saved and read back, it is the same text.
  const QString line = ObjectToText(w.window.document().layout(), made);
  DesignLayout other;
  const DesignObject *read = TextToObject(other, line);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->richText, made.richText);
  EXPECT_TRUE(made.richText.startsWith(QStringLiteral("{\\rtf"))) << made.richText.toStdString();
}

// A rich text made with its tool, its width typed into the B box, then its
// text typed, a word made bold and coloured: no measure changes by itself,
// and the font box names the font its text has.
TEST(rtfedit, NewRichTextKeepsItsMeasuresWhileEditedAndNamesItsFont) {
  RtfWindow w{QString()};
  w.showActive();
  w.window.tbRtf->click();
  const int id = w.window.document().Fcomponent;
  ASSERT_NE(id, 0);
  const QPoint at(170, 110);
  QTest::mouseClick(w.window.pCard, Qt::LeftButton, Qt::NoModifier, at);
  DesignObject &made = *FindDesignObject(w.window.document().layout(), id);
  ASSERT_TRUE(w.window.pCard->ControlOf(id)->isVisible());
  // The box: 34,00 mm wide.
  w.window.document().ClearObjectRegistry();
  w.window.document().SelectObject(id);
  w.window.document().Fcomponent = id;
  w.window.nbObjVal->SetObjInfo();
  w.window.eWidth->setFocus();
  w.window.eWidth->setText(QStringLiteral("34,00"));
  QTest::keyClick(w.window.eWidth, Qt::Key_Return);
  ASSERT_EQ(made.bounds.width(), 136);
  const QRect bounds = made.bounds;
  // A click on its handle opens the editor.
  QWidget *handle = w.window.pCard->HandleControls().value(0);
  ASSERT_NE(handle, nullptr);
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  TTransparentRichEdit *editor = w.window.pCard->RtfEditorOf(id);
  ASSERT_TRUE(editor->isVisible());
  editor->setFocus();
  // The text the tool made is in the last font used, as its RTF names it.
  EXPECT_EQ(w.window.nbObjVal->cbRtfFontName->currentText(), w.window.document().layout().lastFont.name);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Kontorskort i kommunen"));
  // Words chosen with the keys (Ctrl+Shift+arrows, Shift+arrows) are the
  // text's; the object neither moves nor grows.
  QTest::keyClick(editor, Qt::Key_Home);
  QTest::keyClick(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(made.bounds, bounds);
  Select(*editor, 0, 11);
  w.window.nbObjVal->tbRtfBold->click();
  w.window.eTrap->setFocus();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(made.bounds, bounds);
  EXPECT_EQ(w.window.pCard->ControlOf(id)->geometry(), bounds);
  EXPECT_EQ(FindTagValueExact(QStringLiteral("wid"), ObjectToText(w.window.document().layout(), made)),
            QStringLiteral("34,00"));
  EXPECT_EQ(w.window.eWidth->text(), QStringLiteral("34,00"));
}
