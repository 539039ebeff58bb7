// The designer's entry function and its window: captions, OK and Avbryt,
// the caller's options, fields and pictures, the settings and the tools.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "common/config/program_ini.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "designer/core/layout_document.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/linjalx.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/layout_engine.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/designer_commands.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct EntryFiles {
  ~EntryFiles() { CloseIniFile(); }
  QString File(const QString &name) const { return program.path() + u'/' + name; }
  QString Copy(const char *fixture, const QString &name) const {
    QFile::copy(FixturePath(QStringLiteral("designer/") + QLatin1String(fixture)), File(name));
    QFile(File(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return File(name);
  }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
};

bool ToolShown(TMain *window, QToolBar *bar, QWidget *button) {
  for (QAction *action : bar->actions())
    if (bar->widgetForAction(action) == button) return action->isVisible();
  Q_UNUSED(window);
  return false;
}

size_t ObjectCount(const QString &file) {
  DesignLayout layout;
  OpenState state;
  OpenLayoutDocument(layout, state, file);
  return layout.objects.size();
}

}  // namespace

TEST(entry, OkSavesToTheFileToSave) {
  EntryFiles files;
  UiRecorder ui;
  const QString kort = files.Copy("card_all_kinds.vxb", QStringLiteral("kort.vxb"));
  const size_t objects = ObjectCount(kort);
  QString caption;
  ui.answerDialog([&caption](QDialog *d) {
    caption = d->windowTitle();
    d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    return d->result();
  });
  EXPECT_TRUE(EditLayoutEx(kort, files.File(QStringLiteral("KORT.vxb")), QString(), QString(), QString(), nullptr,
                           nullptr, QString()));
  EXPECT_EQ(caption, QStringLiteral("Ändra Layout - KORT.vxb"));
  EXPECT_EQ(QDir(files.program.path()).entryList({QStringLiteral("*.vxb"), QStringLiteral("*.VXB")}, QDir::Files),
            QStringList{QStringLiteral("kort.vxb")});
  EXPECT_EQ(ObjectCount(kort), objects);
  EXPECT_EQ(Bytes(kort), Bytes(FixturePath(QStringLiteral("designer/card_all_kinds.vxb"))));
  EXPECT_EQ(Main(), nullptr);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(entry, CancelAndCloseWriteNothing) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  const QByteArray before = Bytes(a);
  QString caption;
  ui.answerDialog([&caption](QDialog *d) {
    caption = d->windowTitle();
    d->findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, files.File(QStringLiteral("b.vxl")), QString(), QString(), QString(), nullptr, nullptr,
                            QString()));
  EXPECT_EQ(caption, QStringLiteral("Ny Listlayout - b.vxl"));
  EXPECT_FALSE(QFile::exists(files.File(QStringLiteral("b.vxl"))));
  ui.answerDialog([](QDialog *d) {
    d->close();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QString()));
  EXPECT_EQ(Bytes(a), before);
}

TEST(entry, OptionsFieldsAndPictures) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  const struct {
    const char *options;
    bool photo, shape, barcode, properties;
  } cases[] = {{"NoPhoto=1", false, true, true, true},   {"NoPhoto=0", true, true, true, true},
               {"NoShape=1\tNoBarcode=1\t", true, false, false, true}, {"NoLayProp=1", true, true, true, false},
               {"inget", true, true, true, true}};
  for (const auto &c : cases) {
    bool photo = false, shape = false, barcode = false, properties = false;
    ui.answerDialog([&](QDialog *d) {
      auto *w = static_cast<TMain *>(d);
      photo = ToolShown(w, w->ToolBar2, w->toPhoto);
      shape = ToolShown(w, w->ToolBar2, w->btShape);
      barcode = ToolShown(w, w->ToolBar2, w->tbBarCodeM);
      properties = ToolShown(w, w->tbLayoutEdit, w->btLayoutProperties);
      return int(QDialog::Rejected);
    });
    EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QLatin1String(c.options));
    EXPECT_EQ(photo, c.photo) << c.options;
    EXPECT_EQ(shape, c.shape) << c.options;
    EXPECT_EQ(barcode, c.barcode) << c.options;
    EXPECT_EQ(properties, c.properties) << c.options;
  }

  // The caller's field list replaces the layout's table; its captions name
  // the customer fields. Picture1 becomes the photo placeholder.
  QStringList entries;
  QImage shown;
  ui.answerDialog([&](QDialog *d) {
    auto *w = static_cast<TMain *>(d);
    entries = w->designLayout().fields.entries();
    shown = w->ImP34->picture().image();
    return int(QDialog::Rejected);
  });
  Picture photo;
  QImage green(30, 40, QImage::Format_RGB32);
  green.fill(Qt::green);
  photo.setImage(green);
  EditLayoutEx(a, a, QStringLiteral("Namn2"), QStringLiteral("Fält 1\r\nEfternamn\r\n"), QString(), &photo, nullptr,
               QString());
  EXPECT_TRUE(entries.contains(QStringLiteral("Namn2=Fält 1")));
  EXPECT_TRUE(entries.contains(QStringLiteral("Efternamn")));
  EXPECT_EQ(shown, green);
}

TEST(entry, FailedSaveKeepsTheWindowOpen) {
  EntryFiles files;
  UiRecorder ui;
  const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
  const QString target = files.File(QStringLiteral("saknas/b.vxb"));
  bool stayed = false;
  ui.answerBox(IDOK);
  ui.answerDialog([&stayed](QDialog *d) {
    d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    stayed = d->result() == 0;
    d->findChild<QPushButton *>(QStringLiteral("btCancel"))->click();
    return d->result();
  });
  EXPECT_FALSE(EditLayoutEx(a, target, QString(), QString(), QString(), nullptr, nullptr, QString()));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.startsWith(QStringLiteral("Layouten kunde inte sparas till %1.").arg(target)));
  EXPECT_FALSE(QFile::exists(target));
}

TEST(entry, DamagedAndMissingFiles) {
  EntryFiles files;
  UiRecorder ui;
  // A damaged file: its message, no window, false; the file stays.
  const QString bad = files.File(QStringLiteral("fel.vxa"));
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("typcsz\tver4.20\twid85,60\thei54,00\t\r\ntypshp\tlft1\ttop1\twid2\thei2\tbclx\tpcl0\t\r\n");
  file.close();
  const QByteArray before = Bytes(bad);
  ui.answerBox(IDOK);
  EXPECT_FALSE(EditLayoutEx(bad, bad, QString(), QString(), QString(), nullptr, nullptr, QString()));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::MessageBox);
  EXPECT_TRUE(ui.calls()[0].text.contains(QLatin1String("rad 2")));
  EXPECT_EQ(Bytes(bad), before);

  // A missing file: the message, then the empty window.
  ui.clear();
  const QString missing = files.File(QStringLiteral("ny.vxb"));
  ui.answerBox(IDOK);
  bool shown = false;
  ui.answerDialog([&shown](QDialog *) {
    shown = true;
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(EditLayoutEx(missing, missing, QString(), QString(), QString(), nullptr, nullptr, QString()));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Filen %1 finns inte.").arg(missing));
  EXPECT_TRUE(shown);

  // A new layout whose properties dialog is cancelled: false, no window.
  ui.clear();
  ui.answerDialog(int(QDialog::Rejected));
  EXPECT_FALSE(EditLayoutEx(QString(), missing, QString(), QString(), QString(), nullptr, nullptr, QString()));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].caption, QStringLiteral("Layoutegenskaper"));
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(window, GridSettings) {
  const struct {
    const char *value;
    double grid;
  } cases[] = {{"0", 1.0}, {"0,5", 0.5}, {"0.5", 0.5}, {"abc", 1.0}, {"", 1.0}, {"-2", -2.0}, {nullptr, 1.0}};
  for (const auto &c : cases) {
    EntryFiles files;
    UiRecorder ui;
    if (c.value) WriteIniString(QStringLiteral("Layout Editor"), QStringLiteral("GridX"), QLatin1String(c.value));
    WriteIniString(QStringLiteral("Layout Editor"), QStringLiteral("MoveDirect"), QStringLiteral("1"));
    const QString a = files.Copy("card_all_kinds.vxb", QStringLiteral("a.vxb"));
    double grid = -99;
    bool live = false;
    ui.answerDialog([&](QDialog *d) {
      grid = static_cast<TMain *>(d)->registry().GridX;
      live = static_cast<TMain *>(d)->registry().LiveUpdate;
      return int(QDialog::Rejected);
    });
    EditLayoutEx(a, a, QString(), QString(), QString(), nullptr, nullptr, QString());
    EXPECT_EQ(grid, c.grid) << (c.value ? c.value : "(none)");
    EXPECT_TRUE(live);
  }
}

TEST(window, ToolsByLayoutKind) {
  EntryFiles files;
  UiRecorder ui;
  TMain window;
  for (QToolButton *tool : window.ObjectTools()) EXPECT_FALSE(tool->isEnabled()) << tool->objectName().toStdString();
  EXPECT_FALSE(window.ScrollBox1->isVisibleTo(&window));
  EXPECT_TRUE(window.ToolButton1->isChecked());
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toCard));

  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/template.vxm"))));
  for (QToolButton *tool : window.ObjectTools()) EXPECT_TRUE(tool->isEnabled());
  EXPECT_TRUE(window.ScrollBox1->isVisibleTo(&window));
  EXPECT_TRUE(ToolShown(&window, window.ToolBar2, window.toCard));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toDataField));

  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/interface.vxi"))));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toCard));
  EXPECT_TRUE(ToolShown(&window, window.ToolBar2, window.toDataField));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.tbBarCodeM));
  EXPECT_FALSE(ToolShown(&window, window.ToolBar2, window.toPhoto));
  window.show();
  SaveTestShot(&window, QStringLiteral("interface"));

  // The rulers follow the card and the zoom.
  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/card_all_kinds.vxb"))));
  EXPECT_DOUBLE_EQ(window.Linjalx2->ActiveSz(), 85.6);
  EXPECT_DOUBLE_EQ(window.Linjalx1->ActiveSz(), 54.0);
  EXPECT_TRUE(window.SetDesignerZoom(200));
  EXPECT_DOUBLE_EQ(window.Linjalx2->Zr(), 2.0);
  EXPECT_DOUBLE_EQ(window.Linjalx1->Zr(), 2.0);
  SaveTestShot(&window, QStringLiteral("card"));
  EXPECT_TRUE(window.SetDesignerZoom(100));

  ASSERT_TRUE(window.OpenLayout(FixturePath(QStringLiteral("designer/list.vxl"))));
  SaveTestShot(&window, QStringLiteral("list"));
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(window, LayoutctlShot) {
  EntryFiles files;
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  const QString png = files.File(QStringLiteral("shot.png"));
  const QString layout = FixturePath(QStringLiteral("designer/card_all_kinds.vxb"));
  ASSERT_EQ(RunDesignerCommand({QStringLiteral("shot"), QStringLiteral("--zoom"), QStringLiteral("200"), layout, png}, out, err),
            kExitDone)
      << errText.toStdString();
  const QImage shot(png);
  ASSERT_FALSE(shot.isNull());
  // The card at 200 % (684 x 432) with the tools and rulers around it.
  EXPECT_GT(shot.width(), 684);
  EXPECT_GT(shot.height(), 432);
  SaveTestShot(shot, QStringLiteral("layoutctl"));
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("shot"), layout}, out, err), kExitUsage);
}
