// Layout kinds, the layout management dialog and the document layout entry
// functions, with a layout editor of the test's own in place of the
// designer window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "common/files/plain_file_name.h"
#include "common/messages/message_boxes.h"
#include "designer/core/layout_kinds.h"
#include "designer/ui/layout_entry.h"
#include "designer/ui/layout_manager.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Stands in for the designer window: records each request and, when it
// confirms, writes the file to save.
class FakeEditor {
 public:
  // Installs itself as the layout editor and keeps the one it replaced. The callback holds `this`,
  // so the object must stay where it was built for as long as it is installed.
  explicit FakeEditor(bool confirm = true) : confirm_(confirm) {
    previous_ = SetLayoutEditor([this](const LayoutEditRequest &request) {
      requests.push_back(request);
      // The file is written before the answer is given, so a caller that looks for the new layout
      // after a confirmed edit finds it on disk.
      if (confirm_) WriteFileBytes(request.saveFile, "typcsz\tver4.20\t\r\n");
      return confirm_;
    });
  }
  // Puts the previous editor back. Fakes may be nested, provided they are destroyed in reverse
  // order, as locals in one scope are.
  ~FakeEditor() { SetLayoutEditor(previous_); }
  // Filled for cancelled requests as well, in the order they arrive.
  std::vector<LayoutEditRequest> requests;

 private:
  bool confirm_;
  LayoutEditor previous_;
};

struct Folder {
  Folder(std::initializer_list<const char *> files) {
    // `dir` is already constructed when this body runs, so path() can be used here. The names are
    // decoded as UTF-8 because some tests use Swedish letters.
    for (const char *file : files) WriteFileBytes(path() + QString::fromUtf8(file), "typcsz\t\r\n");
  }
  // Ends with a slash, so file names can be appended directly.
  QString path() const { return dir.path() + u'/'; }
  QTemporaryDir dir;
};

// Gives "name|kind" for each row, sorted so that a comparison doesn't depend on the order shown.
// The test of that order reads the tree itself.
QStringList Rows(const TdlgManageLayoutsSimple *dialog) {
  QStringList rows;
  for (int i = 0; i < dialog->lvList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = dialog->lvList->topLevelItem(i);
    rows << item->text(0) + u'|' + item->text(1);
  }
  rows.sort();
  return rows;
}

// Answers "Ny layout" with the name and kind; records what it offered.
std::function<int(QDialog *)> NewLayoutAnswer(const QString &name, int kind, QString *offered = nullptr) {
  // Name and kind are captured by value, so the answer can run long after this function has
  // returned. `offered` is only a copied pointer: the string it points to must live until the
  // dialog has been answered.
  return [=](QDialog *d) {
    auto *dialog = static_cast<TdlgNewLayout *>(d);
    if (offered) {
      QStringList items;
      for (int i = 0; i < dialog->cbTypes->count(); ++i) items << dialog->cbTypes->itemText(i);
      *offered = dialog->edName->text() + u'|' + dialog->cbTypes->currentText() + u'|' + items.join(u',');
    }
    // A null name means cancel, whereas an empty one would be typed in and tried. What was offered
    // has already been recorded by then.
    if (name.isNull()) return int(QDialog::Rejected);
    dialog->edName->setText(name);
    // A negative kind leaves the preselected type alone.
    if (kind >= 0) dialog->cbTypes->setCurrentIndex(kind);
    // Goes through the button rather than accepting directly, so the dialog's own check of the
    // name takes part.
    dialog->btOK->click();
    return dialog->result();
  };
}

// An unchecked cast: use it only in an answer queued for the management dialog.
TdlgManageLayoutsSimple *Manager(QDialog *d) { return static_cast<TdlgManageLayoutsSimple *>(d); }

}  // namespace

TEST(manage, KindsAndFieldText) {
  struct Kind {
    const char *name;
    int kind;
    const char *caption;
  };
  // Both a file name and a bare extension are understood, in either letter case. An extension
  // outside the managed kinds gives -1 and an empty caption.
  for (const Kind &k : {Kind{"a.VXL", 3, "Lista"}, Kind{"vxe", 4, "Etikett"}, Kind{"x.vxb", 0, "Framsida"},
                        Kind{"a.vxa", -1, ""}, Kind{"vxi", -1, ""}, Kind{"", -1, ""}}) {
    EXPECT_EQ(LayoutKindFromExt(QLatin1String(k.name)), k.kind) << k.name;
    EXPECT_EQ(LayoutKindCaption(QLatin1String(k.name)), QString::fromUtf8(k.caption)) << k.name;
  }
  // Each "field=caption" entry ended by a tab is turned round into a "caption=field" line, so
  // "A=X" becomes "X=A".
  EXPECT_EQ(JoinFieldList(QStringLiteral("A=X\tB=Y\t")), QStringLiteral("X=A\r\nY=B\r\n"));
  EXPECT_EQ(JoinFieldList(QString()), QString());
  // Same caption twice: one line at the first place, naming the last field.
  EXPECT_EQ(JoinFieldList(QStringLiteral("A=X\tB=Y\tC=x\t")), QStringLiteral("x=C\r\nY=B\r\n"));
  // The report editor's record: its fields, then its four variables.
  EXPECT_EQ(JoinFieldList(QStringLiteral("FNAMN=Förnamn\tRapportnamn=Rapportnamn\tDatum=Datum\t"
                                         "Antal=Antal\tSida=Sida\t")),
            QStringLiteral("Förnamn=FNAMN\r\nRapportnamn=Rapportnamn\r\nDatum=Datum\r\nAntal=Antal\r\nSida=Sida\r\n"));

  // Refused are path separators, blank names, a leading dot, a colon, a question mark and a tab. A
  // dot further in is allowed, as "kort.v2" below shows.
  for (const char *bad : {"../x", "a/b", "a\\b", "", "  ", ".x", "a:b", "a?", "a\tb"})
    EXPECT_FALSE(IsPlainFileBaseName(QLatin1String(bad))) << bad;
  for (const char *good : {"kort", "kort.v2", "Mitt kort"}) EXPECT_TRUE(IsPlainFileBaseName(QLatin1String(good)));
}

TEST(manage, ListsTheKindsAskedFor) {
  Folder folder{"a.vxb", "b.vxc", "c.vxm", "d.vxl", "e.vxe", "f.vxa", "g.vxi"};
  FakeEditor editor;
  UiRecorder ui;
  QStringList rows;
  QString selected, offered;
  ui.answerDialog([&](QDialog *d) {
    rows = Rows(Manager(d));
    selected = Manager(d)->SelectedFileName();
    SaveTestShot(d);
    return int(QDialog::Accepted);
  });
  // The preselected name is matched without regard to case, and the dialog reports it as spelled
  // on disk: "D.VXL" selects "d.vxl". With no kinds given, five are listed and the .vxa and .vxi
  // files are left out. Nothing was changed, hence false.
  EXPECT_FALSE(ManageLayouts(folder.path(), QStringLiteral("D.VXL"), QString(), QString()));
  EXPECT_EQ(rows, (QStringList{QStringLiteral("a|Framsida"), QStringLiteral("b|Baksida"), QStringLiteral("c|Mall"),
                               QStringLiteral("d|Lista"), QStringLiteral("e|Etikett")}));
  EXPECT_EQ(selected, QStringLiteral("d.vxl"));

  ui.answerDialog([&](QDialog *d) {
    rows = Rows(Manager(d));
    EXPECT_FALSE(Manager(d)->btEdit->isEnabled());  // nothing selected
    // This click opens the "Ny layout" dialog while the present answer is still running, so the
    // answer for it must already be queued before ManageLayouts is called.
    Manager(d)->btNew->click();
    return int(QDialog::Accepted);
  });
  ui.answerDialog(NewLayoutAnswer(QString(), -1, &offered));
  // The kinds asked for limit both the files listed and the types offered for a new layout, and
  // the first of them is preselected.
  EXPECT_FALSE(ManageLayouts(folder.path(), QString(), QString(), QStringLiteral("vxl;vxe")));
  EXPECT_EQ(rows, (QStringList{QStringLiteral("d|Lista"), QStringLiteral("e|Etikett")}));
  EXPECT_EQ(offered, QStringLiteral("Ny layout|Lista|Lista,Etikett"));
  // The name dialog was cancelled, so the editor was not called.
  EXPECT_TRUE(editor.requests.empty());
}

// The list: by kind in the order asked for, within each kind by name in
// Swedish order, upper and lower case alike.
TEST(manage, ListSortedByNameWithinEachKind) {
  // The names are chosen to tell the orders apart: plain character codes would put "Alfa" before
  // "abc", and treating ä as a would move "ärende" ahead of "beta". In Swedish ä and ö come after
  // z, ä first.
  Folder folder{"zeta.vxl", "Östra.vxb", "beta.vxb", "c.vxc", "Alfa.vxb", "ärende.vxb", "Adam.vxl", "abc.vxb"};
  UiRecorder ui;
  QStringList rows;
  ui.answerDialog([&](QDialog *d) {
    // Reads the rows as shown, since Rows() would sort them and hide a wrong order.
    for (int i = 0; i < Manager(d)->lvList->topLevelItemCount(); ++i)
      rows << Manager(d)->lvList->topLevelItem(i)->text(0);
    return int(QDialog::Accepted);
  });
  ManageLayouts(folder.path(), QString(), QString(), QString());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("abc"), QStringLiteral("Alfa"), QStringLiteral("beta"),
                               QStringLiteral("ärende"), QStringLiteral("Östra"), QStringLiteral("c"),
                               QStringLiteral("Adam"), QStringLiteral("zeta")}));
}

// "Ny layout": its name and type boxes have labels that a screen reader
// reads with them (on Linux a combo box is named by its item and labelled
// by the label's relation).
TEST(manage, NewLayoutBoxesHaveLabels) {
  TdlgNewLayout dialog;
  // Gives the combo box a current item, so that its label has to be found apart from the item's
  // text.
  dialog.cbTypes->addItem(QStringLiteral("Framsida"));
  const auto labels = [](QWidget *box) {
    QStringList texts;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    // Without an accessible interface the list stays empty and the comparison below fails instead
    // of following a null pointer.
    if (accessible == nullptr) return texts;
    for (const auto &relation : accessible->relations(QAccessible::Label)) texts << relation.first->text(QAccessible::Name);
    return texts;
  };
  EXPECT_EQ(labels(dialog.edName), QStringList{QStringLiteral("Namn:")});
  EXPECT_EQ(labels(dialog.cbTypes), QStringList{QStringLiteral("Typ:")});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.edName)->text(QAccessible::Name), QStringLiteral("Namn:"));
}

TEST(manage, NewCopyEditAndDelete) {
  Folder folder{"a.vxb", "b.vxl"};
  FakeEditor editor;
  UiRecorder ui;
  QString offered;

  // New: the name and kind chosen reach the designer as the file to save.
  ui.answerDialog([&](QDialog *d) {
    // The click returns only after the name dialog and the editor are done, so the new layout can
    // already be expected as the selected row on the next line.
    Manager(d)->btNew->click();
    EXPECT_EQ(Manager(d)->SelectedFileName(), QStringLiteral("Ny.vxb"));
    return int(QDialog::Accepted);
  });
  ui.answerDialog(NewLayoutAnswer(QStringLiteral("Ny"), 0, &offered));
  // True tells that the set of layouts changed. The field list passed here reaches the editor
  // already turned round, as checked below.
  EXPECT_TRUE(ManageLayouts(folder.path(), QString(), QStringLiteral("FNAMN=Förnamn\t"), QString()));
  EXPECT_EQ(offered, QStringLiteral("Ny layout|Framsida|Framsida,Baksida,Mall,Lista,Etikett"));
  EXPECT_EQ(LastCreatedLayout(), QStringLiteral("Ny.vxb"));
  ASSERT_EQ(editor.requests.size(), 1u);
  EXPECT_TRUE(editor.requests[0].openFile.isEmpty());
  EXPECT_EQ(editor.requests[0].saveFile, folder.path() + QStringLiteral("Ny.vxb"));
  EXPECT_EQ(editor.requests[0].dataFieldsText, QStringLiteral("Förnamn=FNAMN\r\n"));

  // Copy of a card front, given the kind "Lista": opens the source, saves the new list.
  ui.answerDialog([&](QDialog *d) {
    Manager(d)->btCopy->click();
    return int(QDialog::Accepted);
  });
  ui.answerDialog(NewLayoutAnswer(QStringLiteral("a_Kopia"), 3, &offered));
  // The copy dialog starts from the source's name with "_Kopia" added and from its kind. Kind 3
  // then changes the extension, so "a.vxb" is opened and "a_Kopia.vxl" is saved.
  EXPECT_TRUE(ManageLayouts(folder.path(), QStringLiteral("a.vxb"), QString(), QString()));
  EXPECT_TRUE(offered.startsWith(QStringLiteral("a_Kopia|Framsida|")));
  ASSERT_EQ(editor.requests.size(), 2u);
  EXPECT_EQ(editor.requests[1].openFile, folder.path() + QStringLiteral("a.vxb"));
  EXPECT_EQ(editor.requests[1].saveFile, folder.path() + QStringLiteral("a_Kopia.vxl"));
  EXPECT_EQ(LastCreatedLayout(), QStringLiteral("a_Kopia.vxl"));

  // Only editing changes nothing in the result.
  ui.answerDialog([&](QDialog *d) {
    // Emitting the signal stands in for a double-click on the selected row.
    emit Manager(d)->lvList->itemDoubleClicked(Manager(d)->lvList->currentItem(), 0);
    return int(QDialog::Accepted);
  });
  EXPECT_FALSE(ManageLayouts(folder.path(), QStringLiteral("b.vxl"), QString(), QString()));
  ASSERT_EQ(editor.requests.size(), 3u);
  // Editing saves over the file it opened.
  EXPECT_EQ(editor.requests[2].openFile, editor.requests[2].saveFile);
  // The name left from the copy above is cleared by a run that creates nothing.
  EXPECT_TRUE(LastCreatedLayout().isEmpty());

  // Delete: No keeps the file, Yes removes it.
  QStringList rows;
  ui.answerDialog([&](QDialog *d) {
    // The first click meets the queued No and the second the Yes, so the row must still be there
    // and selected after the refusal.
    Manager(d)->btDelete->click();
    Manager(d)->btDelete->click();
    rows = Rows(Manager(d));
    return int(QDialog::Accepted);
  });
  ui.answerBox(IDNO);
  ui.answerBox(IDYES);
  // A deletion alone also counts as a change.
  EXPECT_TRUE(ManageLayouts(folder.path(), QStringLiteral("b.vxl"), QString(), QString()));
  EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("b.vxl")));
  EXPECT_FALSE(rows.contains(QStringLiteral("b|Lista")));
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Är du säker på att du vill ta bort denna layout?"));
  // Masked, so that only the icon is compared and not the buttons.
  EXPECT_EQ(boxes[0].flags & kMbIconMask, unsigned(MB_ICONQUESTION));

  // A designer that is cancelled creates nothing.
  FakeEditor cancelling(false);
  ui.answerDialog([&](QDialog *d) {
    Manager(d)->btNew->click();
    return int(QDialog::Accepted);
  });
  ui.answerDialog(NewLayoutAnswer(QStringLiteral("Inget"), 0));
  // This second fake is the installed editor from here to the end of the test, and no file may
  // appear when it declines.
  EXPECT_FALSE(ManageLayouts(folder.path(), QString(), QString(), QString()));
  EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("Inget.vxb")));
}

TEST(manage, UnsafeOrTakenNamesAreRefused) {
  Folder folder{"Kort.vxb"};
  FakeEditor editor;
  UiRecorder ui;
  ui.answerDialog([&](QDialog *d) {
    Manager(d)->btNew->click();
    return int(QDialog::Accepted);
  });
  // Each bad name is refused at OK and the dialog stays; then a taken name
  // is refused and asked again with the typed name; then a free one.
  QStringList refused;
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgNewLayout *>(d);
    for (const char *bad : {"../x", "a/b", "", ".x"}) {
      dialog->edName->setText(QLatin1String(bad));
      dialog->btOK->click();
      // A refused name must leave the dialog's result short of Accepted.
      if (dialog->result() != QDialog::Accepted) refused << QLatin1String(bad);
    }
    // Collides with "Kort.vxb" in spite of the letter case. The dialog itself accepts the name; it
    // is turned down afterwards, which is why a new dialog has to be answered below.
    dialog->edName->setText(QStringLiteral("kort"));
    dialog->cbTypes->setCurrentIndex(0);
    dialog->btOK->click();
    return dialog->result();
  });
  // Four boxes for the bad names and one for the taken name.
  for (int i = 0; i < 5; ++i) ui.answerBox(IDOK);
  QString askedAgain;
  ui.answerDialog([&](QDialog *d) {
    askedAgain = static_cast<TdlgNewLayout *>(d)->edName->text();
    // Builds the usual answer and runs it on this dialog at once, after the offered name has been
    // noted.
    return NewLayoutAnswer(QStringLiteral("Kort2"), 0)(d);
  });
  EXPECT_TRUE(ManageLayouts(folder.path(), QString(), QString(), QString()));
  // The empty name was recorded as an empty string, which compares equal to the null QString()
  // here.
  EXPECT_EQ(refused, (QStringList{QStringLiteral("../x"), QStringLiteral("a/b"), QString(), QStringLiteral(".x")}));
  EXPECT_EQ(askedAgain, QStringLiteral("kort"));
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("\"../x\" kan inte användas som namn på en layout."));
  EXPECT_EQ(boxes[4].text, QStringLiteral("Det finns redan en layout med detta namn. Ange ett annat namn."));
  ASSERT_EQ(editor.requests.size(), 1u);
  EXPECT_EQ(editor.requests[0].saveFile, folder.path() + QStringLiteral("Kort2.vxb"));

  // A listed layout that cannot be removed (replaced by a folder meanwhile)
  // is reported and stays listed.
  const QString fast = folder.path() + QStringLiteral("Fast.vxe");
  WriteFileBytes(fast, "typcsz\t\r\n");
  // Forgets the five boxes above, so the count below covers the failed deletion only.
  ui.clear();
  QStringList rows;
  ui.answerDialog([&](QDialog *d) {
    // The swap happens while the dialog is open: the file was there when the list was filled, and
    // a folder of the same name then stops the removal.
    QFile::remove(fast);
    QDir().mkpath(fast);
    Manager(d)->btDelete->click();
    rows = Rows(Manager(d));
    return int(QDialog::Accepted);
  });
  ui.answerBox(IDYES);
  ui.answerBox(IDOK);
  // A deletion that failed is not a change, so the result is false.
  EXPECT_FALSE(ManageLayouts(folder.path(), QStringLiteral("Fast.vxe"), QString(), QString()));
  EXPECT_TRUE(rows.contains(QStringLiteral("Fast|Etikett")));
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].text, QStringLiteral("Misslyckades att ta bort filen ") + folder.path() + QStringLiteral("Fast.vxe"));
}

TEST(doclayout, DocumentLayoutsOpenAndSaveTheRightFiles) {
  FakeEditor editor;
  // Without SaveFile the template itself is the file saved, as the second call shows; with it, the
  // save goes to the named file. The fake ignores whether its write under /d succeeds, so only the
  // requests matter here.
  EXPECT_TRUE(NewDocumentLayout(QStringLiteral("/d/mall.vxm"), QStringLiteral("NAMN=Namn\t"),
                                QStringLiteral("NoShape=1\tSaveFile=/d/ny.vxm\t")));
  EXPECT_TRUE(NewDocumentLayout(QStringLiteral("/d/mall.vxm"), QString(), QStringLiteral("NoShape=1\t")));
  EXPECT_TRUE(EditDocumentLayout(QStringLiteral("/d/brev.vxm"), QString(), QStringLiteral("NoMag=1\t")));
  ASSERT_EQ(editor.requests.size(), 3u);
  EXPECT_EQ(editor.requests[0].openFile, QStringLiteral("/d/mall.vxm"));
  EXPECT_EQ(editor.requests[0].saveFile, QStringLiteral("/d/ny.vxm"));
  EXPECT_EQ(editor.requests[0].dataFieldsText, QStringLiteral("Namn=NAMN\r\n"));
  // The options reach the editor unaltered, with SaveFile still among them.
  EXPECT_EQ(editor.requests[0].options, QStringLiteral("NoShape=1\tSaveFile=/d/ny.vxm\t"));
  EXPECT_EQ(editor.requests[1].saveFile, QStringLiteral("/d/mall.vxm"));
  EXPECT_EQ(editor.requests[2].openFile, QStringLiteral("/d/brev.vxm"));
  // Editing a document layout opens and saves the same file.
  EXPECT_EQ(editor.requests[2].saveFile, QStringLiteral("/d/brev.vxm"));
}
