// Document layouts through the real designer window: the files opened and
// saved, the page a bare header gives, the tools the options hide and the
// fields the caller passes.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "common/config/program_ini.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/layout_entry.h"
#include "designer/ui/layout_manager.h"
#include "layout_engine/reader/layout_files.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// No object lines follow, so a layout read from this is an empty page of 210 by 297. Numbers use a
// decimal comma and the tags are separated by tabs.
const QByteArray kBareHeader = "typcsz\tver4.12\twid210,00\thei297,00\r\n";

// SetLayoutEditor hands back the editor it replaces, so the constructor keeps that one and then
// installs the designer. The destructor's body runs before the members go, which closes the ini
// file while the program folder still exists.
struct DocumentFiles {
  DocumentFiles() { previous = SetLayoutEditor(LayoutEditor()); InstallLayoutDesigner(); }
  ~DocumentFiles() {
    SetLayoutEditor(previous);
    CloseIniFile();
  }
  QString File(const char *name) const { return program.path() + u'/' + QLatin1String(name); }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  LayoutEditor previous;
};

// A widget on a QToolBar is shown or hidden through its action, so the action's own flag is read.
// That works whether or not the window is on screen.
bool ToolShown(QToolBar *bar, QWidget *button) {
  for (QAction *action : bar->actions())
    if (bar->widgetForAction(action) == button) return action->isVisible();
  return false;
}

QString Header(const QString &file) { return ReadLayoutFirstLine(file); }

TEST(doclayout, NewDocumentFromABareHeader) {
  DocumentFiles files;
  UiRecorder ui;
  const QString mall = files.File("mall.vxm");
  const QString ny = files.File("ny.vxm");
  WriteFileBytes(mall, kBareHeader);
  // Both start as true, so the EXPECT_FALSE checks fail if the dialog callback doesn't run.
  bool shape = true, barcode = true;
  QStringList fields;
  QSize card;
  // The answer is queued first because the call below doesn't return until the dialog is done.
  // What the checks need is copied to locals meanwhile.
  ui.answerDialog([&](QDialog *d) {
    auto *window = static_cast<TMain *>(d);
    shape = ToolShown(window->ToolBar2, window->btShape);
    barcode = ToolShown(window->ToolBar2, window->tbBarCodeM);
    fields = window->document().layout().fields.entries();
    card = window->pCard->size();
    SaveTestShot(window);
    window->btOK->click();
    return window->result();
  });
  EXPECT_TRUE(NewDocumentLayout(mall, QStringLiteral("NAMN=Namn\tADRESS=Adress\t"),
                                QStringLiteral("NoLayProp=1\tNoMag=1\tNoShape=1\tNoBarcode=1\tSaveFile=") + ny +
                                    u'\t'));
  EXPECT_FALSE(shape);
  EXPECT_FALSE(barcode);
  // The sides change places on the way in: the caller's "NAMN=Namn" becomes the table entry
  // "Namn=NAMN".
  EXPECT_EQ(fields, (QStringList{QStringLiteral("Namn=NAMN"), QStringLiteral("Adress=ADRESS")}));
  // An A4 page: taller than wide, in the proportions of 210 by 297.
  ASSERT_GT(card.width(), 0);
  // 297 / 210 is about 1.414; the tolerance leaves room for sizes rounded to whole pixels.
  EXPECT_NEAR(double(card.height()) / card.width(), 297.0 / 210.0, 0.01);
  // The template is input only: the result goes to the file named by SaveFile.
  EXPECT_EQ(ReadFileBytes(mall), kBareHeader);
  // Nothing was changed: the header is written as it was read, its version
  // included.
  const QString header = Header(ny);
  EXPECT_EQ(header, QStringLiteral("typcsz\tver4.12\twid210,00\thei297,00")) << header.toStdString();
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(doclayout, CancelWritesNothingAndEditSavesBack) {
  DocumentFiles files;
  UiRecorder ui;
  const QString mall = files.File("mall.vxm");
  const QString brev = files.File("brev.vxm");
  WriteFileBytes(mall, kBareHeader);
  WriteFileBytes(brev, kBareHeader);
  ui.answerDialog([](QDialog *d) {
    static_cast<TMain *>(d)->btCancel->click();
    return d->result();
  });
  EXPECT_FALSE(NewDocumentLayout(mall, QString(), QStringLiteral("SaveFile=") + files.File("kopia.vxm") + u'\t'));
  // The second refusal ends the dialog by its result alone, without a button.
  ui.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(EditDocumentLayout(brev, QString(), QStringLiteral("NoShape=1\t")));
  EXPECT_EQ(ReadFileBytes(mall), kBareHeader);
  EXPECT_EQ(ReadFileBytes(brev), kBareHeader);
  EXPECT_FALSE(QFile::exists(files.File("kopia.vxm")));

  ui.answerDialog([](QDialog *d) {
    static_cast<TMain *>(d)->btOK->click();
    return d->result();
  });
  // Without a SaveFile the edited file is itself the target, so OK writes back to brev.vxm.
  EXPECT_TRUE(EditDocumentLayout(brev, QString(), QString()));
  EXPECT_EQ(Header(brev), QStringLiteral("typcsz\tver4.12\twid210,00\thei297,00"));
  EXPECT_EQ(ReadFileBytes(mall), kBareHeader);
}

}  // namespace
