// The on-screen card view: fitting the card to the panel, the controls each
// layout line becomes, reading a layout once, the back side, the caller's own
// components, and filling the controls field by field.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include "common/text/check_digits.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/card_view.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/two_of_five.h"
#include "tests/layout_engine/barcode_test_support.h"
#include "tests/layout_engine/paint_test_support.h"
#include "tests/layout_engine/view_test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

// Sizes are in layout units with a decimal comma. At the natural size one unit is 4 pixels, so
// this card is 344 x 216 pixels before zooming; the expected numbers in the tests below follow
// from that.
const char kHeader[] = "typcsz|wid86,00|hei54,00";

// The picture on white with a margin, so that a reader finds its quiet zone.
QImage WithMargin(const QImage &picture) {
  QImage image(picture.size() + QSize(200, 80), QImage::Format_RGB32);
  // A new QImage has undefined pixels, and a barcode picture may be marked transparent, so the
  // white has to be laid down before the picture is drawn.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawImage(100, 40, picture);
  return image;
}

// Each test has a front and a back panel of 400 x 300 and a program folder.
class cardview : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LoadTestFonts();
    front_ = NewPanel(QSize(400, 300));
    back_ = NewPanel(QSize(400, 300));
  }

  QWidget *NewPanel(QSize size) {
    // The holder owns the panels and deletes them with itself; front_ and back_ are plain pointers
    // into it. Controls built on a panel are its children in turn and go with it.
    auto *panel = new QWidget(&holder_);
    panel->resize(size);
    FillWidget(*panel, Qt::white);
    return panel;
  }

  // A layout file of "|"-separated lines, UTF-8 with its byte-order mark.
  QString Write(const QString &name, const QStringList &lines) {
    // The byte-order mark comes first and every line ends in CR LF, the last one too. The returned
    // path is what a test hands to Show.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines) bytes += L(line).toUtf8() + "\r\n";
    return WriteBytes(program_.path() + '/' + name, bytes);
  }

  bool Show(const QString &file, bool withBack = true) {
    return ShowLayoutOnPanel(file, FrontPanel(front_), BackPanel(withBack ? back_ : nullptr));
  }

  template <typename T>
  QList<T *> All(QWidget *panel) const {
    // Looks at direct children only, in the order in which they were added. Tests that index the
    // result rely on this: controls stand in the order of their layout lines. The pointers are
    // valid only until the next successful show, which replaces the controls.
    QList<T *> found;
    for (QObject *child : panel->children())
      if (auto *control = dynamic_cast<T *>(child)) found.append(control);
    return found;
  }
  // The first label whose line holds the text.
  TzrRotateLabel *Label(QWidget *panel, const QString &part) const {
    // Searches the hint, which keeps the layout line, and not the caption. A data text is
    // therefore found while its caption is still empty, and even a key such as wwp1 can pick out a
    // label. The match is case-sensitive, and nullptr means that no such label was built.
    for (TzrRotateLabel *label : All<TzrRotateLabel>(panel))
      if (label->Hint.contains(part)) return label;
    return nullptr;
  }

  ScopedProgramFolder program_;
  QWidget holder_;
  QWidget *front_ = nullptr;
  QWidget *back_ = nullptr;
};

}  // namespace

// The zoom is the smaller of the two panel-to-card ratios in whole percent, and the spare room is
// halved. For 400 x 300: 400 / 344 gives 116 and 300 / 216 would give more, so the width binds;
// the card is then 251 high and (300 - 251) / 2 leaves 24 above. For 600 x 200: 200 / 216 gives
// 93, the card is 320 wide and 140 remains on the left.
TEST_F(cardview, FitsTheCardAndCentresIt) {
  struct Case {
    const char *what;
    QSize panel;
    const char *header;
    double zoom;
    int offsetLeft, offsetTop;
  } cases[] = {
      {"the width binds", {400, 300}, kHeader, 116, 0, 24},
      {"the height binds", {600, 200}, kHeader, 93, 140, 0},
      {"a header without width keeps the natural size", {400, 300}, "typcsz|wid0|hei54,00", 100, 0, 0},
      {"a panel without size keeps the natural size", {0, 0}, kHeader, 100, 0, 0},
  };
  for (const Case &c : cases) {
    front_->resize(c.panel);
    const QString file = Write("fit.vxa", {c.header, "typftx|lft10,00|top5,00|wid40,00|hei6,00|fsz4,00|datKort"});
    // Each case writes the same file name, and a rewrite that leaves size and file time alike goes
    // unnoticed. Clearing the key forces the read.
    Engine().LoadedLayoutKey.Front.clear();
    ASSERT_TRUE(Show(file)) << c.what;
    EXPECT_EQ(Engine().LayoutZoom, c.zoom) << c.what;
    EXPECT_EQ(Engine().ViewOffsetLeft, c.offsetLeft) << c.what;
    EXPECT_EQ(Engine().ViewOffsetTop, c.offsetTop) << c.what;
    EXPECT_EQ(front_->property("hint").toString(), L(c.header)) << c.what;
  }
  // The text at lft 10, top 5 of an 86 x 54 card on 400 x 300.
  front_->resize(400, 300);
  Engine().LoadedLayoutKey.Front.clear();
  ASSERT_TRUE(Show(FixturePath("layout/card86x54.vxa")));
  const QList<TzrRotateLabel *> labels = All<TzrRotateLabel>(front_);
  ASSERT_EQ(labels.size(), 1);
  // 10 units are 40 pixels, times 1,16 gives 46; 5 units give 23, and the 24 pixels above the
  // centred card make 47.
  EXPECT_EQ(labels[0]->pos(), QPoint(46, 47));
  EXPECT_EQ(labels[0]->font().pixelSize(), 19);  // p(4 x 1.16)
  SaveTestShot(front_);
}

// A field prefix counts only with a number after it: datafält12 gives tag 12 and an empty caption,
// a back-side prefix adds 1000, and upper case matches too, Ä included. Without the number the
// text is an ordinary one, with tag 101 and its wording kept. A typdtx line that names a field
// without such a prefix gets -1.
TEST_F(cardview, TagsFromTheTextPrefixes) {
  struct Case {
    const char *line;
    int tag;
    const char *text;
  } cases[] = {
      {"typftx|datdatafält12", 12, ""},
      {"typftx|datDATAFÄLT12", 12, ""},
      {"typftx|datdatabak3", 1003, ""},
      {"typftx|datbaksida3", 1003, ""},
      {"typftx|datbaksidan", 101, "baksidan"},
      {"typftx|datdatafältx", 101, "datafältx"},
      {"typftx|datmagkortfält spår 1", 9991, ""},
      {"typftx|dat!!special:Namn", 101, "!!special:Namn"},
      {"typdtx|datlöpnummer[DB]", 9991, ""},
      {"typdtx|datfält5[DB]6", 5, ""},
      {"typdtx|datNamn[DB]", -1, ""},
      {"typDTX|datNamn", -1, ""},
  };
  for (const Case &c : cases) {
    const QString file = Write("tags.vxa", {kHeader, c.line});
    Engine().LoadedLayoutKey.Front.clear();
    ASSERT_TRUE(Show(file));
    const QList<TzrRotateLabel *> labels = All<TzrRotateLabel>(front_);
    ASSERT_EQ(labels.size(), 1) << c.line;
    EXPECT_EQ(labels[0]->Tag, c.tag) << c.line;
    EXPECT_EQ(labels[0]->Caption(), QString::fromUtf8(c.text)) << c.line;
  }
}

// One line for each kind of object, with keys whose effect can be read back from the control. The
// zoom is 116 and the card starts 24 pixels down, as for any 86 x 54 card on this panel.
TEST_F(cardview, ObjectsFromTheirKeys) {
  const QString file = Write(
      "keys.vxa",
      {kHeader,
       "typbar|lft10,00|top10,00|wid30,00|hei8,00|dig6|tin0,5|tic1,5|chk1|ang0|dat42",
       "typbar|lft10,00|top20,00|wid8,00|hei30,00|dig6|tin0,5|tic1,5|dat7",
       "typshp|lft10,00|top5,00|wid20,00|hei10,00|knd1|bcl255|pcl-1|psz0,5|opa40",
       "typftx|lft50,00|top5,00|wid5,00|hei30,00|fnmLiberation Sans|fsz3,00|fst3|col16711680|ang90|alicenter|"
       "valbottom|fxs20|opa70|datTurned",
       "typftx|lft50,00|top40,00|wid30,00|hei10,00|wwp1|datEttÿTvå",
       "typpho|lft60,00|top5,00|wid10,00|hei12,00|trp1",
       "typlob|lft0|top0|wid10|hei10",
       "typcrd|lft0|top0|wid10|hei10"});
  ASSERT_TRUE(Show(file));
  const QList<Tzr2of5 *> bars = All<Tzr2of5>(front_);
  // The typlob and typcrd lines must not turn up in any of the counts checked here: two bars, one
  // shape and one image.
  ASSERT_EQ(bars.size(), 2);
  // Bar widths unzoomed, the box zoomed.
  EXPECT_EQ(bars[0]->ThinBar(), 2);
  // 1,5 units times 4 is 6 pixels. With the zoom it would be 7, so this tells the two apart; the
  // box beside it is zoomed, 30 units becoming 139 pixels.
  EXPECT_EQ(bars[0]->ThickBar(), 6);
  EXPECT_EQ(bars[0]->Orientation(), bcHorizontal);
  EXPECT_EQ(bars[0]->geometry(), QRect(46, 46 + 24, 139, 37));
  // dig6 with chk1 leaves five places for the number and one for the check digit, so 42 is padded
  // to 00042.
  EXPECT_EQ(bars[0]->Text(), "00042");
  EXPECT_EQ(bars[0]->Tag, 103);
  EXPECT_EQ(bars[1]->Orientation(), bcVertical);
  EXPECT_FALSE(bars[1]->Check());

  const QList<TExShape *> shapes = All<TExShape>(front_);
  ASSERT_EQ(shapes.size(), 1);
  EXPECT_EQ(shapes[0]->geometry(), QRect(46, 23 + 24, 93, 46));  // 24 lower, like the texts
  EXPECT_EQ(shapes[0]->Shape(), stEllipse);
  // Colour numbers hold red in the lowest byte: 255 is pure red here, and 16711680, which is 255 x
  // 65536, is the blue of the turned text below.
  EXPECT_EQ(shapes[0]->Brush().color(), QColor(Qt::red));
  EXPECT_EQ(shapes[0]->Pen().style(), Qt::NoPen);
  // A pen colour of -1 turns the outline off, yet the width is still set: 0,5 x 4 = 2.
  EXPECT_EQ(shapes[0]->Pen().width(), 2);  // psz unzoomed
  EXPECT_EQ(shapes[0]->Opacity(), 40);
  EXPECT_EQ(shapes[0]->Tag, 106);

  TzrRotateLabel *turned = Label(front_, "Turned");
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->Angle(), ang90);
  EXPECT_EQ(turned->Alignment, taCenter);
  EXPECT_EQ(turned->Layout, tlBottom);
  EXPECT_EQ(turned->FontColor, QColor(Qt::blue));
  EXPECT_TRUE(turned->font().bold() && turned->font().italic());
  EXPECT_EQ(turned->font().pixelSize(), 14);  // p(3 x 1.16)
  EXPECT_EQ(turned->ExtraSpace, 20);
  EXPECT_EQ(turned->Opacity, 70);
  // The box is not swapped for a turned text: 5 units wide gives 23 pixels and 30 units high gives
  // 139, exactly as written in the line.
  EXPECT_EQ(turned->size(), QSize(23, 139));
  TzrRotateLabel *wrapped = Label(front_, "wwp1");
  ASSERT_NE(wrapped, nullptr);
  // In layout texts ÿ stands for a line break and becomes CR LF in the caption.
  EXPECT_EQ(wrapped->Caption(), "Ett\r\nTvå");

  const QList<ImageControl *> images = All<ImageControl>(front_);
  ASSERT_EQ(images.size(), 1);
  EXPECT_EQ(images[0]->picture().Tag, 105);
  EXPECT_TRUE(images[0]->picture().Transparent);
  EXPECT_TRUE(images[0]->picture().Stretch);
  SaveTestShot(front_);
}

TEST_F(cardview, BadLinesAreLeftOutAndTheRestBuilt) {
  ASSERT_TRUE(Show(FixturePath("layout/view_bad_lines.vxa")));
  EXPECT_NE(Label(front_, "Första"), nullptr);
  TzrRotateLabel *last = Label(front_, "fält7");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Tag, 7);
  EXPECT_EQ(Label(front_, "fältx"), nullptr);  // "fält" without a number
  EXPECT_TRUE(All<Tzr2of5>(front_).isEmpty());  // longer than its places
  // The shape is on the panel before its fill fails: it keeps its defaults.
  const QList<TExShape *> shapes = All<TExShape>(front_);
  ASSERT_EQ(shapes.size(), 1);
  EXPECT_EQ(shapes[0]->Brush().color(), QColor(Qt::white));
  EXPECT_EQ(shapes[0]->Tag, 0);
  // A missing image file gives an empty picture.
  const QList<ImageControl *> images = All<ImageControl>(front_);
  ASSERT_EQ(images.size(), 1);
  EXPECT_TRUE(images[0]->picture().isEmpty());
  SaveTestShot(front_);
}

TEST_F(cardview, ReadsOnceAndAgainAfterATouch) {
  // The bak key names the back file without folder or extension: bakbaksida is found as
  // baksida.vxc beside the front file.
  const QString file = Write("kort.vxa", {QString(kHeader) + "|bakbaksida", "typftx|lft1|top1|wid20|hei5|datFörst"});
  const QString backFile = Write("baksida.vxc", {kHeader, "typftx|lft1|top1|wid20|hei5|datBak ett"});
  ASSERT_TRUE(Show(file));
  EXPECT_NE(Label(front_, "Först"), nullptr);
  EXPECT_NE(Label(back_, "Bak ett"), nullptr);
  EXPECT_EQ(Engine().CurrentLayoutName, file);

  // New contents of the same size under the old file times: the lines
  // already read are shown.
  const auto rewrite = [](const QString &path, const QStringList &lines, const QDateTime &time) {
    // The time is set through the still open file, after the bytes are out. The ASSERT macros need
    // a function returning void, and a failure leaves only this lambda, not the test.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines) bytes += L(line).toUtf8() + "\r\n";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.flush();  // written before the time is set back
    ASSERT_TRUE(out.setFileTime(time, QFileDevice::FileModificationTime));
  };
  const QDateTime frontTime = QFileInfo(file).lastModified();
  const QDateTime backTime = QFileInfo(backFile).lastModified();
  // Först and Andrå are both six bytes in UTF-8, as ö and å take two each, so neither size nor
  // time gives the new contents away. The back texts match in length in the same way.
  rewrite(file, {QString(kHeader) + "|bakbaksida", "typftx|lft1|top1|wid20|hei5|datAndrå"}, frontTime);
  rewrite(backFile, {kHeader, "typftx|lft1|top1|wid20|hei5|datBak tva"}, backTime);
  ASSERT_TRUE(Show(file));
  EXPECT_NE(Label(front_, "Först"), nullptr);
  EXPECT_NE(Label(back_, "Bak ett"), nullptr);

  // A touched front is read again, and the back with it.
  QFile touched(file);
  // Opened without truncation, so that the contents written above stay and only the time changes.
  // The back file keeps its old time, which shows that reading the front again is enough to read
  // the back again.
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(frontTime.addSecs(5), QFileDevice::FileModificationTime));
  touched.close();
  ASSERT_TRUE(Show(file));
  EXPECT_NE(Label(front_, "Andrå"), nullptr);
  EXPECT_NE(Label(back_, "Bak tva"), nullptr);
  // The new label has replaced the old one and is not stacked on top of it.
  EXPECT_EQ(All<TzrRotateLabel>(front_).size(), 1);
}

TEST_F(cardview, BackPanelShownOnlyWithABackFile) {
  // A label from before, to show that a layout without a usable back leaves the back panel's
  // contents alone and merely hides the panel. A layout with a back replaces it.
  auto *old = new TzrRotateLabel(back_);
  old->Tag = 101;
  const QString withBack = Write("med.vxa", {QString(kHeader) + "|bakbak", "typftx|datFram"});
  Write("bak.vxc", {"typcsz|wid54,00|hei86,00", "typftx|lft2|top2|wid20|hei5|datBak"});
  struct Case {
    const char *what;
    QStringList lines;
  } cases[] = {
      {"no bak in the header", {kHeader, "typftx|datFram"}},
      {"a missing back file", {QString(kHeader) + "|bakfinnsinte", "typftx|datFram"}},
  };
  for (const Case &c : cases) {
    // The case before has hidden the panel, so it must be shown again for the check to mean
    // anything. isHidden is asked since it tells the panel's own state; isVisible would also
    // depend on the holder, which is not shown here.
    back_->show();
    ASSERT_TRUE(Show(Write("utan.vxa", c.lines))) << c.what;
    EXPECT_TRUE(back_->isHidden()) << c.what;
    EXPECT_EQ(All<TzrRotateLabel>(back_), QList<TzrRotateLabel *>{old}) << c.what;
    EXPECT_NE(Label(front_, "Fram"), nullptr) << c.what;
  }
  ASSERT_TRUE(Show(withBack));
  EXPECT_FALSE(back_->isHidden());
  ASSERT_EQ(All<TzrRotateLabel>(back_).size(), 1);
  EXPECT_NE(Label(back_, "datBak"), nullptr);
  // The back side was fitted last: a standing card, the height binds.
  EXPECT_EQ(Engine().LayoutZoom, 87);      // round(300 / 344 x 100)
  EXPECT_EQ(Engine().ViewOffsetLeft, 106);  // (400 - round(216 x 0,87)) / 2
  EXPECT_EQ(back_->property("hint").toString(), L("typcsz|wid54,00|hei86,00"));
}

TEST_F(cardview, RefusedShowsChangeNothing) {
  const QString file = Write("kort.vxa", {QString(kHeader) + "|bakbak", "typftx|datKort"});
  Write("bak.vxc", {kHeader, "typftx|datBak"});
  auto *own = new QWidget(front_);
  // The tag property marks a widget as the caller's own. A show clears the controls it built
  // earlier but must leave this one in place, still first among the children.
  own->setProperty("tag", kCallerTag);
  ASSERT_TRUE(Show(file));
  ASSERT_TRUE(Show(file));  // the caller's widget survives every show
  // The caller's widget and the one label of the layout; a second show that failed to clear would
  // leave three.
  EXPECT_EQ(front_->children().size(), 2);
  EXPECT_EQ(front_->children().first(), own);

  const QObjectList frontBefore = front_->children(), backBefore = back_->children();
  // A copy of the whole engine state, to compare with after each refused show. The child lists
  // above compare pointers, so even controls rebuilt alike would count as a change.
  const LayoutEngine saved = Engine();
  const auto unchanged = [&](const char *what) {
    EXPECT_EQ(front_->children(), frontBefore) << what;
    EXPECT_EQ(back_->children(), backBefore) << what;
    EXPECT_EQ(Engine().LayoutLines, saved.LayoutLines) << what;
    EXPECT_EQ(Engine().BackLayoutLines, saved.BackLayoutLines) << what;
    EXPECT_EQ(Engine().LoadedLayoutKey.Front, saved.LoadedLayoutKey.Front) << what;
    EXPECT_EQ(Engine().LoadedLayoutKey.Back, saved.LoadedLayoutKey.Back) << what;
    EXPECT_FALSE(back_->isHidden()) << what;
  };
  Engine().PrintBusy = true;
  // With the key cleared the refusal cannot come from the layout being already loaded.
  Engine().LoadedLayoutKey.Front.clear();  // would force a read
  const QString keyCleared = Engine().LoadedLayoutKey.Front;
  EXPECT_FALSE(Show(Write("annan.vxa", {kHeader, "typftx|datAnnan"})));
  EXPECT_EQ(Engine().LoadedLayoutKey.Front, keyCleared);
  // Put back by hand, because the comparison that follows expects the key from before.
  Engine().LoadedLayoutKey.Front = saved.LoadedLayoutKey.Front;
  EXPECT_EQ(Engine().LayoutZoom, saved.LayoutZoom);
  unchanged("while a print job runs");
  Engine().PrintBusy = false;

  EXPECT_FALSE(Show(program_.path() + "/finns_inte.vxa"));
  unchanged("a missing file");
}

// At zoom 100 pixels are units times 4, which keeps the expected boxes easy to follow.
TEST_F(cardview, DataTextsTakeTheirFieldsValues) {
  const QString file = Write(
      "data.vxa",
      {"typcsz|wid100,00|hei75,00",  // zoom 100 on the 400 x 300 panel
       "typdtx|lft10,00|top5,00|wid30,00|hei5,00|fsz4,00|datTillstnr[DB]6",
       "typdtx|lft10,00|top15,00|wid30,00|hei5,00|fsz4,00|datNamn[DB]",
       "typdtx|lft10,00|top25,00|wid30,00|hei5,00|fsz4,00|wwp1|datAdress[DB]",
       "typdtx|lft60,00|top30,00|wid5,00|hei30,00|fsz4,00|ang270|wwp1|datAdress[DB]"});
  ASSERT_TRUE(Show(file));
  ASSERT_EQ(Engine().LayoutZoom, 100);
  TzrRotateLabel *number = Label(front_, "Tillstnr");
  struct Case {
    // The 6 after [DB] is a width for numbers: shorter ones get leading zeros and longer ones keep
    // their first six digits. A value that is not a number passes unchanged, and an empty one
    // stays empty instead of becoming zeros.
    const char *value, *shown;
  } cases[] = {{"42", "000042"}, {"7654321", "765432"}, {"A1", "A1"}, {"", ""}};
  for (const Case &c : cases) {
    // Field names match regardless of case: TILLSTNR here finds Tillstnr in the layout line.
    UpdateDataTextsAll(c.value, FieldName("TILLSTNR"), FrontPanel(front_), BackPanel());
    EXPECT_EQ(number->Caption(), c.shown) << c.value;
  }
  UpdateDataTexts("Anna", FieldName("namn"), *front_);
  EXPECT_EQ(Label(front_, "Namn")->Caption(), "Anna");
  EXPECT_EQ(number->Caption(), "");  // other fields untouched

  // Several lines grow the box: down at ang0, to the left at ang270.
  UpdateDataTexts(QString::fromUtf8("GatanÿStaden"), FieldName("Adress"), *front_);
  const QList<TzrRotateLabel *> labels = All<TzrRotateLabel>(front_);
  TzrRotateLabel *across = labels[2], *down = labels[3];
  const int line = across->GetTxHeight();
  EXPECT_EQ(across->Caption(), "Gatan\r\nStaden");
  EXPECT_EQ(across->geometry(), QRect(40, 100, 120, 2 * line));
  // Each line after the first moves the left edge one line height to the left. With a line of 19
  // pixels the box goes from x 240 to 221 and becomes 38 wide; top and height stay.
  EXPECT_EQ(down->geometry(), QRect(240 - 2 * line + line, 120, 2 * line, 120));
  SaveTestShot(front_);
}

// The box is measured from the font itself, so that the expected sizes hold whatever the exact
// glyph widths are.
TEST_F(cardview, FitLabelFontShrinksAndRestores) {
  const QString longText = QStringLiteral("Ett mycket långt efternamn");
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(20);
  const int width20 = QFontMetrics(font).horizontalAdvance(longText);
  font.setPixelSize(15);
  const int box = QFontMetrics(font).horizontalAdvance(longText) + 2;  // fits at 15
  const double ratio = double(width20) / box;
  // Above 1,25 the quotient 20 / ratio is below 16, and below 20 / 15 it is above 15, so rounding
  // down can only give 15. If the font's widths fall outside this range, the test stops here
  // instead of failing further on.
  ASSERT_TRUE(ratio > 1.25 && ratio < 20.0 / 15) << ratio;  // floor(20 / ratio) = 15
  // Back from pixels to units at zoom 100. Quarters need two decimals at most, so the label's
  // width comes out as exactly box.
  const QString wid = QString::number(box / 4.0, 'f', 2).replace('.', ',');
  ASSERT_TRUE(Show(Write("fit.vxa", {"typcsz|wid100,00|hei75,00",
                                     "typdtx|lft1|top1|wid" + wid + "|hei8|fnmLiberation Sans|fsz5|afs1|datEnamn[DB]"})));
  TzrRotateLabel *label = All<TzrRotateLabel>(front_).value(0);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->width(), box);
  // Heights in pixels are negative, so a shrinking font moves towards zero: -20, then -15.
  ASSERT_EQ(label->FontHeight(), -20);

  UpdateDataTexts(longText, FieldName("Enamn"), *front_);
  EXPECT_EQ(label->FontHeight(), -15);
  EXPECT_EQ(label->Layout, tlCenter);
  SaveTestShot(front_, "_shrunk");

  UpdateDataTexts(QStringLiteral("Kort"), FieldName("Enamn"), *front_);
  EXPECT_EQ(label->FontHeight(), -20);
  // Once the full size is back, no note of the original height may stay behind in the hint.
  EXPECT_FALSE(label->Hint.contains("RealFontHeight"));

  // Still too wide after the first shrink: at most three pixels more.
  const int narrow = box / 3;
  label->resize(narrow, label->height());
  label->setCaption(longText);
  FitLabelFont(*label, nullptr);
  // The same sum as for the box above, rounded down. If the text is 3,8 times too wide, 20 / 3,8
  // gives 5, so first is -5 and the further shrinking must stop at -2 at the latest.
  const int first = -int(20 / (double(width20) / narrow));  // the first shrink
  const int height = label->FontHeight();
  EXPECT_TRUE(height >= first && height <= first + 3) << height << " after " << first;
  const bool fits = QFontMetrics(label->font()).horizontalAdvance(longText) <= narrow;
  // Stopping is allowed for two reasons only: the text fits, or all three extra pixels are used
  // up.
  EXPECT_TRUE(fits || height == first + 3) << height;
}

// Two labels in each of two groups, on fields filled in turn. A follower is placed from its
// predecessor's text at the moment its own field is filled, so the order of the updates matters.
TEST_F(cardview, GroupMembersFollowTheirPredecessor) {
  ASSERT_TRUE(Show(Write(
      "grp.vxa", {"typcsz|wid100,00|hei75,00",
                  "typdtx|lft40,00|top5,00|wid30,00|hei5,00|fnmLiberation Sans|fsz4|alirIGHT|grp1|datEnamn[DB]",
                  "typdtx|lft10,00|top5,00|wid20,00|hei5,00|fnmLiberation Sans|fsz4|aliright|grp1|datFnamn[DB]",
                  "typdtx|lft10,00|top15,00|wid30,00|hei5,00|fnmLiberation Sans|fsz4|grp2|datFnamn[DB]",
                  "typdtx|lft10,00|top15,00|wid30,00|hei5,00|fnmLiberation Sans|fsz4|grp2|datEnamn[DB]"})));
  const QList<TzrRotateLabel *> labels = All<TzrRotateLabel>(front_);
  ASSERT_EQ(labels.size(), 4);
  UpdateDataTexts(QStringLiteral("Andersson"), FieldName("Enamn"), *front_);
  UpdateDataTexts(QStringLiteral("Anna "), FieldName("Fnamn"), *front_);
  // The first Enamn update reached labels[3] while labels[2] was still empty. Only this second one
  // can place it behind "Anna ".
  UpdateDataTexts(QStringLiteral("Andersson"), FieldName("Enamn"), *front_);  // after its predecessor's text
  const QFontMetrics metrics(labels[0]->font());
  // Right-justified: the second ends where the first one's text begins.
  EXPECT_EQ(labels[1]->x() + labels[1]->width(),
            labels[0]->x() + labels[0]->width() - metrics.horizontalAdvance("Andersson"));
  EXPECT_EQ(labels[1]->Alignment, taRightJustify);
  // Left-justified: the second begins where the first one's text ends.
  EXPECT_EQ(labels[3]->x(), labels[2]->x() + metrics.horizontalAdvance("Anna "));
  EXPECT_EQ(FindGroupPredecessor(*labels[0], *front_), nullptr);
  // The predecessor is the earlier label with the same grp number; labels[1], of the other group,
  // does not count.
  EXPECT_EQ(FindGroupPredecessor(*labels[3], *front_), labels[2]);
  SaveTestShot(front_);
}

// The first argument of the fill picks the kind of picture: 34 is what a typpho line without knd
// answers to, 41 the signature, and DB a file from the dblogo folder. Barcodes are image controls
// as well, hence six, but carry tag 113 and not 105.
TEST_F(cardview, PicturesFilledByKindAndField) {
  QDir().mkpath(program_.path() + "/dblogo");
  QFile::copy(FixturePath("img/logo.jpg"), program_.path() + "/dblogo/kommun.jpg");
  ASSERT_TRUE(Show(Write(
      "bilder.vxa",
      {"typcsz|wid100,00|hei75,00", "typpho|lft1|top1|wid20|hei25", "typpho|lft1|top30|wid20|hei8|knd41",
       "typpho|lft30|top1|wid20|hei20|kndDB|datLogo[DB]", "typpho|lft30|top30|wid20|hei20|kndDB|datBild[DB]",
       "typbam|lft2|top54|wid85|hei20|btpcode128|chk1|tdt246801|datTillstnr[DB]5",
       "typbam|lft55|top20|wid25|hei25|btpqrcode|lbkCrLf|tdtQR|datQr[DB]"})));
  const QList<ImageControl *> images = All<ImageControl>(front_);
  ASSERT_EQ(images.size(), 6);
  ImageControl *photo = images[0], *signature = images[1], *logo = images[2], *missing = images[3];
  ImageControl *barcode = images[4], *qr = images[5];
  EXPECT_EQ(barcode->picture().Tag, 113);
  EXPECT_TRUE(barcode->picture().Transparent);
  // Until a field value arrives, the tdt text is drawn just as it stands, without padding or check
  // digit.
  EXPECT_EQ(ZbarRead(WithMargin(barcode->picture().toImage())), "CODE-128:246801");

  Picture photoPicture, signaturePicture;
  photoPicture.setImage(QImage(FixturePath("img/photo.jpg")));
  signaturePicture.setImage(QImage(FixturePath("img/signature.png")));
  ASSERT_FALSE(photoPicture.isEmpty() || signaturePicture.isEmpty());
  FillLayoutControlsAll("34", 105, FrontPanel(front_), BackPanel(), &photoPicture);
  FillLayoutControlsAll("41", 105, FrontPanel(front_), BackPanel(), &signaturePicture);
  EXPECT_EQ(photo->picture().size(), photoPicture.size());
  EXPECT_EQ(signature->picture().size(), signaturePicture.size());
  EXPECT_TRUE(logo->picture().isEmpty());
  // The photo keeps its aspect inside its box.
  EXPECT_LE(photo->width(), 80);
  EXPECT_LE(photo->height(), 100);
  // The box is 20 x 25 units, thus 80 x 100 pixels. One side must reach its limit, or the photo
  // would be smaller than it could be.
  EXPECT_TRUE(photo->width() == 80 || photo->height() == 100);

  SetPrintVariable("Logo", "kommun");
  SetPrintVariable("Bild", "saknas");
  // Filled beforehand, so that the empty picture below proves that a missing file clears it, not
  // that nothing happened.
  missing->picture().setImage(QImage(FixturePath("img/logo.jpg")));
  FillLayoutControlsAll("DB", 105, FrontPanel(front_), BackPanel(), nullptr);
  EXPECT_FALSE(logo->picture().isEmpty());
  EXPECT_TRUE(missing->picture().isEmpty());
  FillLayoutControlsAll("34", 105, FrontPanel(front_), BackPanel(), nullptr);  // no photo: cleared
  EXPECT_TRUE(photo->picture().isEmpty());
  FillLayoutControlsAll("34", 105, FrontPanel(front_), BackPanel(), &photoPicture);

  // A field value redraws the barcode: the value at its width, then its
  // check digit.
  UpdateDataTexts("4711", FieldName("tillstnr"), *front_);
  // 4711 is padded to the five places of the line. By the Luhn rule 04711 takes the digit 8.
  EXPECT_EQ(ZbarRead(WithMargin(barcode->picture().toImage())), "CODE-128:04711" + LuhnCheckDigit("04711"));
  UpdateDataTexts(QString::fromUtf8("RadÿTvå"), FieldName("qr"), *front_);
  EXPECT_EQ(ZbarRead(qr->picture().toImage()), QString::fromUtf8("QR-Code:Rad\r\nTvå"));
  // A database image by field value: found, then missing.
  UpdateDataTexts("saknas", FieldName("logo"), *front_);
  EXPECT_TRUE(logo->picture().isEmpty());
  UpdateDataTexts("kommun", FieldName("logo"), *front_);
  EXPECT_FALSE(logo->picture().isEmpty());
  SaveTestShot(front_);
}

// Runs the tool's view command in-process: once as JSON for a layout with bad lines, once as a
// picture of both sides, then twice with arguments it has to refuse.
TEST_F(cardview, LayoutctlViewListsAndShowsTheControls) {
  const auto run = [](const QStringList &arguments, QString *output) {
    QString errors;
    QTextStream out(output), err(&errors);
    const int code = RunLayoutctl(arguments, out, err);
    // The stream buffers, so the string is complete only after this flush.
    out.flush();
    return code;
  };
  QString json;
  ASSERT_EQ(run({"view", "--panel", "400x300", "--json", "-", FixturePath("layout/view_bad_lines.vxa")}, &json), 0);
  const QStringList lines = json.split('\n', Qt::SkipEmptyParts);
  // One line for the fit and one for each of the four controls built: two labels, a shape and an
  // image.
  ASSERT_EQ(lines.size(), 5) << json.toStdString();
  EXPECT_EQ(lines[0], R"({"layoutZoom":116,"viewOffsetLeft":0,"viewOffsetTop":24})");
  EXPECT_EQ(lines[1], QString::fromUtf8(
                          R"({"class":"TzrRotateLabel","h":28,"panel":"front","tag":101,"text":"Första","w":186,"x":46,"y":47})"));
  EXPECT_TRUE(lines[4].contains(R"("tag":7)"));

  // Filled from the variables, the photo and the signature, with the back
  // side beside the front.
  const QString shot = program_.path() + "/shot.png";
  QString none;
  ASSERT_EQ(run({"view", "--panel", "400x300", "--back-panel", "300x300", "--vars",
                 FixturePath("layout/card.vars"), "--photo", FixturePath("img/photo.jpg"), "--signature",
                 FixturePath("img/signature.png"), "--shot", shot, FixturePath("layout/card_full.vxb")},
                &none),
            0);
  const QImage image(shot);
  // The two panels side by side with a gap of 8 pixels between them.
  ASSERT_EQ(image.size(), QSize(400 + 8 + 300, 300));
  SaveTestShot(image);
  EXPECT_EQ(run({"view", "--panel", "400x300", program_.path() + "/finns_inte.vxa"}, &none), kExitUsage);
  // A panel without width is a usage error for the tool, whereas the engine accepts one without
  // size and shows the card at its natural size.
  EXPECT_EQ(run({"view", "--panel", "0x300", FixturePath("layout/card86x54.vxa")}, &none), kExitUsage);
}
