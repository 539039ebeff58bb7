// New layouts and the layout properties in the designer window: the
// properties dialogs answered as a user would, the window that follows,
// what it saves and what the print engine makes of it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QListWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "designer/core/label_sheet.h"
#include "designer/core/layout_document.h"
#include "designer/core/new_layout.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/layout_commands.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/layout_previews.h"
#include "designer/ui/track_editor.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/label_sheet_dialog.h"
#include "designer/ui/layout_props_dialog.h"
#include "designer/ui/linjalx.h"
#include "designer/ui/list_props_dialog.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/jobs/list_job.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/designer/layout_props_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/print_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/report_print.h"

namespace {

// The engine's header of a saved layout.
QString SavedHeader(const QString &file) {
  QStringList lines;
  // A file that cannot be read gives an empty header, so the caller's contains() checks fail
  // instead of first() being called on an empty list.
  if (!OpenLayoutFile(file, lines) || lines.isEmpty()) return QString();
  QString header = lines.first();
  // Text before the 0xFE character is not part of the header fields and is cut off together with
  // the mark. A first line without the mark is returned whole.
  const qsizetype mark = header.indexOf(QChar(0xFE));
  return mark >= 0 ? header.mid(mark + 1) : header;
}

// Answers the card properties dialog with a size and orientation.
std::function<int(QDialog *)> CardSizeAnswer(int preset, bool landscape) {
  // Captures by value, since the answer runs after this function has returned.
  return [preset, landscape](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    dialog->cbSize->setCurrentIndex(preset);
    (landscape ? dialog->rbLand : dialog->rbPort)->click();
    dialog->btOK->click();
    return dialog->result();
  };
}

// One text object as a layout file stores it: tab-separated fields, each a three-letter key
// followed directly by its value. It names the database column FNAMN, so the caption shown depends
// on the table in use.
const QString kDataText = QStringLiteral("typdtx\tlft5,00\ttop5,00\twid50,00\thei6,00\tfnmArial\tfsp10\tfst0\tcol0\tdatFNAMN[DB]\t");

}  // namespace

TEST(layoutprops, NewCardLayoutTakesTheChosenSize) {
  PropsFiles files;
  UiRecorder ui;
  const QString kort = files.File(QStringLiteral("kort.vxb"));
  QSize card;
  double top = 0, left = 0;
  // Answers are used in the order they are queued: first the properties dialog, then the designer
  // window that opens once the properties are confirmed.
  ui.answerDialog([](QDialog *d) {
    Lay(d);
    SaveTestShot(d, QStringLiteral("dialog"));
    return CardSizeAnswer(2, true)(d);
  });
  ui.answerDialog([&](QDialog *d) {
    auto *window = As<TMain>(d);
    Lay(d);
    // Measured while the window is open; the expectations run after EditLayoutEx has closed it.
    card = window->pCard->size();
    top = window->rulers->Linjalx2->ActiveSz();
    left = window->rulers->Linjalx1->ActiveSz();
    SaveTestShot(d, QStringLiteral("window"));
    window->btOK->click();
    return window->result();
  });
  ASSERT_TRUE(EditLayoutEx(QString(), kort, QString(), QString(), QString(), nullptr, nullptr, QString()));
  // The surface has 4 pixels to the millimetre: 85.5 x 4 = 342 and 54 x 4 = 216. The rulers and
  // the saved header give the same size in millimetres.
  EXPECT_EQ(card, QSize(342, 216));
  EXPECT_DOUBLE_EQ(top, 85.5);
  EXPECT_DOUBLE_EQ(left, 54.0);
  const QString header = SavedHeader(kort);
  EXPECT_TRUE(header.contains(QStringLiteral("wid85,50\t"))) << header.toStdString();
  EXPECT_TRUE(header.contains(QStringLiteral("hei54,00\t")));
  EXPECT_DOUBLE_EQ(GetLayFloat(QStringLiteral("wid"), header), 85.5);

  // Cancelled: false, no window, no file.
  ui.clear();
  const QString other = files.File(QStringLiteral("annat.vxb"));
  ui.answerDialog(int(QDialog::Rejected));
  EXPECT_FALSE(EditLayoutEx(QString(), other, QString(), QString(), QString(), nullptr, nullptr, QString()));
  // The single call is the properties dialog; a designer window would have made it two.
  EXPECT_EQ(ui.calls().size(), 1u);
  EXPECT_FALSE(QFile::exists(other));
}

// "Ny" of every kind: once the properties are confirmed the designer shows
// the layout page (rulers and card) with its tools and commands enabled.
TEST(layoutprops, NewLayoutOfEveryKindShowsItsPage) {
  // Card sizes in pixels at 4 to the millimetre. The page kinds are 210 x 297 mm, that is 840 x
  // 1188, and the card kinds 85.6 x 54 mm, where 342.4 becomes 342.
  const struct {
    const char *file;
    QSize card;
  } kinds[] = {{"kontorskort.vxb", QSize(342, 216)}, {"mall.vxm", QSize(840, 1188)},
               {"lista.vxl", QSize(840, 1188)},      {"etiketter.vxe", QSize(840, 1188)},
               {"formular.vxi", QSize(342, 216)}};
  for (const auto &kind : kinds) {
    SCOPED_TRACE(kind.file);
    // Made anew for each kind, so that no file, designer state or unused answer carries over to
    // the next.
    PropsFiles files;
    UiRecorder ui;
    const QString file = files.File(QLatin1String(kind.file));
    // The suffix decides which properties dialog comes first. A .vxm has none, so nothing is
    // queued for it: a spare answer would be given to the designer window instead.
    const QString suffix = QFileInfo(file).suffix();
    if (suffix == QLatin1String("vxl")) {
      ui.answerDialog([](QDialog *d) {
        As<TdlgListProp>(d)->btOK->click();
        return d->result();
      });
    } else if (suffix == QLatin1String("vxe")) {
      ui.answerDialog([](QDialog *d) {
        As<TdlgEtikProp>(d)->btOK->click();
        return d->result();
      });
    } else if (suffix != QLatin1String("vxm")) {
      // "Egen": 85,60 x 54,00 mm typed.
      ui.answerDialog([](QDialog *d) {
        auto *dialog = As<TdlgCardSize>(d);
        // The own-size entry has to be chosen before the measures are typed; the presets bring
        // their own.
        dialog->cbSize->setCurrentIndex(3);
        dialog->eWidth->setText(QStringLiteral("85,60"));
        dialog->eHeight->setText(QStringLiteral("54,00"));
        dialog->btOK->click();
        return dialog->result();
      });
    }
    // Collects names rather than a flag, so that a failure tells which commands were disabled.
    QStringList disabled;
    QSize card;
    bool page = false;
    ui.answerDialog([&](QDialog *d) {
      auto *window = As<TMain>(d);
      Lay(d);
      SaveTestShot(d, QString::fromLatin1(kind.file).replace(u'.', u'_'));
      // isVisibleTo asks whether the part would show when its window does, so the result does not
      // depend on the window itself being on the screen.
      page = window->ScrollBox1->isVisibleTo(window) && window->rulers->Panel2->isVisibleTo(window) &&
             window->rulers->Panel3->isVisibleTo(window);
      card = window->pCard->size();
      for (QWidget *command : std::initializer_list<QWidget *>{window->ToolButton1, window->tbFixedText, window->tbRtf,
                                                                window->btShape, window->tbFixedImage,
                                                                window->btLayoutProperties, window->btObjectList,
                                                                window->btZoom, window->btAlign})
        if (!command->isEnabled()) disabled.append(command->objectName());
      // OK saves the new layout, which is what makes EditLayoutEx return true and the file exist
      // below.
      window->btOK->click();
      return window->result();
    });
    ASSERT_TRUE(EditLayoutEx(QString(), file, QString(), QString(), QString(), nullptr, nullptr, QString()));
    EXPECT_TRUE(page) << "the layout page is not shown";
    EXPECT_EQ(disabled, QStringList());
    EXPECT_EQ(card, kind.card);
    EXPECT_TRUE(QFile::exists(file));
  }
}

// The same road without a window: what a layout being made holds.
TEST(layoutprops, NewLayoutKindsWithoutAWindow) {
  ScopedLocaleFormats swedish{LocaleFormats::Swedish()};
  DesignLayout layout;
  // A track, a chip and an object are put in first, so that the checks below prove that they are
  // cleared and not merely that a new layout starts without them.
  layout.tracks[0] = QStringLiteral("{Efternamn[DB]}");
  layout.chip = QStringLiteral("chip");
  TextToObject(layout, QStringLiteral("typshp\tlft0\ttop0\twid10\thei10\tbcl-1\tpcl0\t"));
  SetNewCardKind(layout, true);
  // The measures are text as a user types it: a comma or a point as decimal sign, with spaces
  // around it allowed.
  SizeLayoutCard(layout, QStringLiteral("85,60"), QStringLiteral(" 54.00 "));
  // Clears the contents but keeps the kind and the size set by the two calls before it.
  StartEmptyLayout(layout);
  EXPECT_TRUE(layout.isInterface);
  EXPECT_TRUE(layout.tracks[0].isEmpty());
  EXPECT_TRUE(layout.chip.isEmpty());
  EXPECT_EQ(layout.lastFont.name, QStringLiteral("Ms Sans Serif"));
  EXPECT_EQ(layout.lastFont.height, -11);
  // 85.6 x 4 = 342.4 is cut to 342 whole pixels, which would read back as 85.5 mm. That is why the
  // header is checked separately for the size as typed.
  EXPECT_EQ(QSize(layout.cardWidth, layout.cardHeight), QSize(342, 216));
  EXPECT_TRUE(layout.objects.empty());
  // The size typed is the size written, not the pixels' 85,50.
  EXPECT_TRUE(HeaderLine(layout).contains(QStringLiteral("\twid85,60\thei54,00\t")));

  // The same layout goes on to other kinds. Each change must also drop the flag of the kind before
  // it, and the starting font changes from Ms Sans Serif to Arial.
  SetSheetKind(layout, true);
  EXPECT_TRUE(layout.isLabel && !layout.isList && !layout.isInterface);
  EXPECT_EQ(layout.lastFont.name, QStringLiteral("Arial"));
  StartNewPageTemplate(layout);
  EXPECT_TRUE(layout.isMould && !layout.isLabel);
  EXPECT_EQ(QSize(layout.cardWidth, layout.cardHeight), QSize(840, 1188));
}

TEST(layoutprops, NewPageTemplateIsAnA4PageWithoutDialog) {
  PropsFiles files;
  UiRecorder ui;
  QSize card;
  // Only one answer is queued: the designer window itself has to be the first dialog to open, and
  // the call count below confirms that nothing came before it.
  ui.answerDialog([&](QDialog *d) {
    auto *window = As<TMain>(d);
    card = window->pCard->size();
    EXPECT_TRUE(window->document().layout().isMould);
    // Rejecting the window makes EditLayoutEx return false.
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(EditLayoutEx(QString(), files.File(QStringLiteral("x.vxm")), QString(), QString(), QString(), nullptr,
                            nullptr, QString()));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(card, QSize(840, 1188));
}

TEST(layoutprops, NewCardLayoutTableFromTheProgramFolder) {
  // A new layout starts with the table TessarkN. Only the first row ends with another table, and
  // only there do the fields come from the file; the other two keep the "Efternamn" handed to
  // EditLayoutEx.
  const struct {
    QStringList files;
    QString table;
    QString field;
  } cases[] = {
      {{"tessark.exe", "tessark.tab", "Sys/tessarkn.tab"}, "Tessark", "Förnamn=FNAMN"},
      {{"SYS/TessarkN.tab"}, "TessarkN", "Efternamn"},    // the table did not change: the caller's fields
      {{"tessark.tab"}, "TessarkN", "Efternamn"},  // no tessark.exe: the starting table stays
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table.toStdString());
    PropsFiles files;
    UiRecorder ui;
    // Every file gets the same bytes, tessark.exe too, because only its presence matters. The text
    // is Latin-1, where 0xF6 is "ö"; the escape ends at the "r" because that is no hex digit.
    for (const QString &name : c.files) files.Write(name, QByteArray("F\xf6rnamn=FNAMN\r\n"));
    QString table;
    QStringList fields;
    ui.answerDialog(CardSizeAnswer(2, true));
    ui.answerDialog([&](QDialog *d) {
      // The document belongs to the window, so the table and the fields are copied out before it
      // closes.
      table = As<TMain>(d)->document().layout().table;
      fields = As<TMain>(d)->document().layout().fields.entries();
      return int(QDialog::Rejected);
    });
    // The caller's fields give way to the table the layout takes.
    EditLayoutEx(QString(), files.File(QStringLiteral("k.vxb")), QString(), QStringLiteral("Efternamn"), QString(),
                 nullptr, nullptr, QString());
    EXPECT_EQ(table, c.table);
    EXPECT_EQ(fields, QStringList{c.field});
  }
}

TEST(layoutprops, ExistingLayoutWithoutTable) {
  for (const int tables : {2, 1}) {
    SCOPED_TRACE(tables);
    PropsFiles files;
    UiRecorder ui;
    // Either two tables or one lie in the program folder, while the header written below names
    // none.
    files.Write(QStringLiteral("a.tab"), QByteArray("F\xf6rnamn=FNAMN\r\n"));
    if (tables == 2) files.Write(QStringLiteral("b.tab"), QByteArray("Namn=FNAMN\r\n"));
    files.Write(QStringLiteral("kort.vxa"), QByteArray("typcsz\tver4.20\twid85,60\thei54,00\t\r\n"));
    TMain window;
    ASSERT_TRUE(window.OpenLayout(files.File(QStringLiteral("kort.vxa"))));
    ui.answerDialog([](QDialog *d) {
      As<TdlgCardSize>(d)->btOK->click();
      return d->result();
    });
    // Calls the command directly; the window need not be shown for it.
    window.layoutCommands->CardSize1Click();
    EXPECT_TRUE(window.layoutCommands->FLayPropEdited);
    // With two tables, confirming gives the layout the first one, "a", together with its fields.
    // With a.tab alone the layout stays without a table.
    if (tables == 2) {
      EXPECT_EQ(window.document().layout().table, QStringLiteral("a"));
      EXPECT_EQ(window.document().layout().fields.entries(), QStringList{QStringLiteral("Förnamn=FNAMN")});
    } else {
      EXPECT_EQ(window.document().layout().table, QString());
    }
  }
}

TEST(layoutprops, TableChangeRecaptionsTheSameWidget) {
  PropsFiles files;
  UiRecorder ui;
  files.Write(QStringLiteral("Sys/Gammal.tab"), QByteArray("F\xf6rnamn=FNAMN\r\n"));
  files.Write(QStringLiteral("Sys/Ny.tab"), QByteArray("Tilltalsnamn=FNAMN\r\n"));
  // The header names Gammal as the table, so opening the file reads its fields. The text is
  // written as Latin-1, like the tables.
  files.Write(QStringLiteral("kort.vxa"),
              (QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\ttblGammal\t\r\n") + kDataText + QStringLiteral("\r\n")).toLatin1());
  TMain window;
  ASSERT_TRUE(window.OpenLayout(files.File(QStringLiteral("kort.vxa"))));
  const int id = window.document().layout().objects.front()->id;
  // Kept to be compared after the change: the table must give the existing widget a new caption,
  // not build another one for the object.
  QWidget *control = window.pCard->ControlOf(id);
  ASSERT_NE(dynamic_cast<TzrRotateLabel *>(control), nullptr);
  // The object stores the column, FNAMN, and the caption shows the name that the table gives it:
  // "Förnamn" in Gammal, "Tilltalsnamn" in Ny.
  EXPECT_EQ(dynamic_cast<TzrRotateLabel *>(control)->Caption(), QStringLiteral("{Förnamn[DB]}"));
  ui.answerDialog([](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    // Types the name into the box instead of picking it from the list, which also allows a table
    // that does not exist, as further down.
    dialog->cbTable->setEditText(QStringLiteral("Ny"));
    dialog->btOK->click();
    return dialog->result();
  });
  window.layoutCommands->CardSize1Click();
  EXPECT_EQ(window.document().layout().table, QStringLiteral("Ny"));
  EXPECT_EQ(window.pCard->ControlOf(id), control);
  EXPECT_EQ(dynamic_cast<TzrRotateLabel *>(control)->Caption(), QStringLiteral("{Tilltalsnamn[DB]}"));

  // A table found nowhere keeps the fields and the objects.
  ui.answerDialog([](QDialog *d) {
    As<TdlgCardSize>(d)->cbTable->setEditText(QStringLiteral("Saknas"));
    As<TdlgCardSize>(d)->btOK->click();
    return d->result();
  });
  window.layoutCommands->CardSize1Click();
  // The fields of Ny, the last table that was found, are still in use.
  EXPECT_EQ(window.document().layout().fields.entries(), QStringList{QStringLiteral("Tilltalsnamn=FNAMN")});
  EXPECT_EQ(dynamic_cast<TzrRotateLabel *>(window.pCard->ControlOf(id))->Caption(), QStringLiteral("{Tilltalsnamn[DB]}"));
}

TEST(layoutprops, ConfirmingUnchangedKeepsObjectsAndMarksModified) {
  PropsFiles files;
  UiRecorder ui;
  const QString kort = files.Copy(QStringLiteral("designer/card_all_kinds.vxb"), QStringLiteral("kort.vxb"));
  TMain window;
  ASSERT_TRUE(window.OpenLayout(kort));
  // The key texts hold what is stored for each object, so equal lists mean that neither the
  // contents nor the order changed.
  QStringList before;
  for (const auto &object : window.document().layout().objects) before << object->keyText;
  const QSize card = window.pCard->size();
  EXPECT_FALSE(window.document().IsModified());
  ui.answerDialog([](QDialog *d) {
    As<TdlgCardSize>(d)->btOK->click();
    return d->result();
  });
  window.layoutCommands->CardSize1Click();
  QStringList after;
  for (const auto &object : window.document().layout().objects) after << object->keyText;
  EXPECT_EQ(after, before);
  EXPECT_EQ(window.pCard->size(), card);
  // Confirming is enough to mark the layout modified, even when no value differs.
  EXPECT_TRUE(window.document().IsModified());
}

TEST(layoutprops, NamesWithDotsAndTheHiddenChipLayout) {
  PropsFiles files;
  UiRecorder ui;
  // The base name has a dot of its own. Only the last extension may be removed: "kort.v2.vxm"
  // becomes "kort.v2", not "kort".
  files.Copy(QStringLiteral("designer/template.vxm"), QStringLiteral("lay/kort.v2.vxm"));
  // The header names a chip layout, Kortchip, for which no file is written, so that saving can be
  // checked to keep a name the dialog cannot show.
  files.Write(QStringLiteral("lay/kort.vxa"), QByteArray("typcsz\tver4.20\twid85,60\thei54,00\tcheKortchip\t\r\n"));
  const QString kort = files.File(QStringLiteral("lay/kort.vxa"));
  TMain window;
  window.document().Ffilsave = kort;
  ASSERT_TRUE(window.OpenLayout(kort));
  QStringList moulds;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    // The list holds two fixed entries first and then the templates lying beside the layout.
    for (int i = 0; i < dialog->cbMould->count(); ++i) moulds << dialog->cbMould->itemText(i);
    dialog->cbMould->setCurrentIndex(dialog->cbMould->findText(QStringLiteral("kort.v2")));
    // No file of that name: the hidden list shows "(Används ej)".
    EXPECT_EQ(dialog->cbChipLayout->currentIndex(), 0);
    dialog->btOK->click();
    return dialog->result();
  });
  window.btLayoutProperties->click();
  EXPECT_EQ(moulds, QStringList({QStringLiteral("[Ingen]"), QStringLiteral("[Plastkort fram och baksida]"),
                                 QStringLiteral("kort.v2")}));
  ASSERT_TRUE(window.saveToFile(kort));
  const QString header = SavedHeader(kort);
  EXPECT_TRUE(header.contains(QStringLiteral("\tmalkort.v2\t"))) << header.toStdString();
  // The name survives although its list stood at the first entry when the dialog was confirmed.
  EXPECT_TRUE(header.contains(QStringLiteral("\tcheKortchip\t")));
}

TEST(layoutprops, BadMeasuresKeepTheDialogOpen) {
  PropsFiles files;
  UiRecorder ui;
  TMain window;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    dialog->cbSize->setCurrentIndex(3);
    // The first two are not numbers; the other three are, but lie outside the range above 0 and up
    // to 1200 mm. Each must give one message, which makes five.
    for (const char *text : {"abc", "", "0", "-5", "99999"}) {
      dialog->eWidth->setText(QLatin1String(text));
      // Queued before the click, because the message opens while the click is being handled.
      ui.answerBox(IDOK);
      dialog->btOK->click();
      EXPECT_NE(dialog->result(), int(QDialog::Accepted)) << text;
    }
    // The dialog is still open after five refusals and has to be cancelled to end the test.
    dialog->btCancel->click();
    return dialog->result();
  });
  window.layoutCommands->New1Click();
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("\"abc\" är inte ett giltigt tal."));
  EXPECT_EQ(boxes[1].text, QStringLiteral("\"\" är inte ett giltigt tal."));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(boxes[i].text, QStringLiteral("Bredd och höjd ska vara större än 0 och högst 1200 mm."));
  // Cancelling leaves no trace: nothing is marked as edited, and the card keeps the width 0 of a
  // window without a layout.
  EXPECT_FALSE(window.layoutCommands->FLayPropEdited);
  EXPECT_EQ(window.document().layout().cardWidth, 0);
}

// The properties dialog's hidden pickers and "Ändra" reach the layout
// chooser and the track editor.
struct HiddenPagesCase {
  // The result of opening goes into a member because a constructor cannot use ASSERT_TRUE; each
  // test checks it first. The files are declared before the window, so the folder and the Swedish
  // formats are in place when the window is made and outlive it.
  HiddenPagesCase() {
    files.Copy(QStringLiteral("designer/template.vxm"), QStringLiteral("lay/kort.v2.vxm"));
    files.Write(QStringLiteral("lay/kort.vxa"), QByteArray("typcsz\tver4.20\twid85,60\thei54,00\t\r\n"));
    const QString kort = files.File(QStringLiteral("lay/kort.vxa"));
    window.document().Ffilsave = kort;
    opened = window.OpenLayout(kort);
  }
  PropsFiles files;
  UiRecorder ui;
  TMain window;
  bool opened = false;
};

TEST(previews, PropertiesTemplatePickerGivesTheNameWithoutItsExtension) {
  HiddenPagesCase c;
  ASSERT_TRUE(c.opened);
  QString mould;
  c.ui.answerDialog([&](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    // Queued from inside the outer answer, just before the click that opens the picker, so that
    // the picker is the next dialog to take an answer.
    c.ui.answerDialog([](QDialog *p) {
      auto *pick = static_cast<TdlgPreViewLayouts *>(p);
      // The thumbnails are built by hand in a loop, so the choice does not wait for the dialog's
      // own delay.
      pick->LoadLayoutThumbnails();
      while (pick->AddNextThumbnail()) {
      }
      const QList<QListWidgetItem *> found = pick->lvLayouts->findItems(QStringLiteral("kort.v2"), Qt::MatchStartsWith);
      // Rejecting leaves the template unchosen, and the comparison at the end then fails without
      // first() being called on an empty list.
      if (found.isEmpty()) return int(QDialog::Rejected);
      found.first()->setSelected(true);
      pick->btOK->click();
      return pick->result();
    });
    dialog->SpeedButton1->click();
    // Read before the cancel, since it is the choice shown in the open dialog that is tested, not
    // what the layout takes from it.
    mould = dialog->cbMould->currentText();
    dialog->btCancel->click();
    return dialog->result();
  });
  c.window.btLayoutProperties->click();
  EXPECT_EQ(mould, QStringLiteral("kort.v2"));
}

TEST(tracks, PropertiesAendraShowsTheEditedTexts) {
  HiddenPagesCase c;
  ASSERT_TRUE(c.opened);
  QStringList shown;
  c.ui.answerDialog([&](QDialog *d) {
    auto *dialog = As<TdlgCardSize>(d);
    c.ui.answerDialog([](QDialog *m) {
      auto *mag = static_cast<TdlgMag *>(m);
      // Tracks 1 and 3 are filled and the second is left alone, so a text that lands in the wrong
      // box shows up as a wrong position in the list below.
      mag->edTr[0]->setPlainText(QStringLiteral("{Kortnr[DB]}"));
      mag->edTr[2]->setPlainText(QStringLiteral("123"));
      mag->btOK->click();
      return mag->result();
    });
    dialog->btMagEdit->click();
    // The properties dialog must show the new texts as soon as the track editor closes, before it
    // is itself confirmed.
    shown << dialog->edMag1->text() << dialog->edMag2->text() << dialog->edMag3->text();
    dialog->btCancel->click();
    return dialog->result();
  });
  c.window.btLayoutProperties->click();
  EXPECT_EQ(shown, QStringList({QStringLiteral("{Kortnr[DB]}"), QString(), QStringLiteral("123")}));
  // OK in the track editor writes to the layout at once; cancelling the properties dialog
  // afterwards does not take the texts back.
  EXPECT_EQ(c.window.document().layout().tracks[0], QStringLiteral("{Kortnr[DB]}"));
}
