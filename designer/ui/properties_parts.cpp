/*
 * Creates named Qt widgets for the properties dialogs and hands plain pointers back by return
 * value, reference parameter or struct. The Qt parent owns the widgets, so a caller keeps the
 * pointers for reading and filling but must not delete them. The margin and sheet-size groups both
 * take their edit boxes from NamedEdit. Apart from the table box nothing is preset, so a dialog
 * has to set the texts and check a radio button itself.
 */
#include "designer/ui/properties_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/messages/ui_guard.h"
#include "designer/core/layout_properties.h"

QLineEdit *NamedEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

QHBoxLayout *DialogFoot(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel) {
  // The row has no parent yet; the caller must add it to the dialog's layout, which then takes it
  // over.
  auto *foot = new QHBoxLayout;
  foot->addStretch(1);
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
  cancel->setObjectName(QStringLiteral("btCancel"));
  foot->addWidget(ok);
  foot->addWidget(cancel);
  // accept() is virtual, so a dialog's own override runs inside the guard too. With the dialog as
  // context the connection ends when the dialog is destroyed.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { GuardUi([dialog] { dialog->accept(); }); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return foot;
}

QGroupBox *MarginsGroup(QWidget *parent, QLineEdit *&top, QLineEdit *&left, QLineEdit *&bottom, QLineEdit *&right) {
  auto *group = new QGroupBox(QStringLiteral("Marginaler"), parent);
  auto *grid = new QGridLayout(group);
  top = NamedEdit(group, "eTop");
  left = NamedEdit(group, "eLeft");
  bottom = NamedEdit(group, "eBottom");
  right = NamedEdit(group, "eRight");
  const QList<QPair<QString, QLineEdit *>> rows = {{QStringLiteral("Överkant"), top},
                                                   {QStringLiteral("Vänsterkant"), left},
                                                   {QStringLiteral("Underkant"), bottom},
                                                   {QStringLiteral("Högerkant"), right}};
  for (int i = 0; i < rows.size(); ++i) {
    grid->addWidget(new QLabel(rows[i].first, group), i, 0);
    grid->addWidget(rows[i].second, i, 1);
  }
  return group;
}

void FillTableBox(QComboBox *box, const QString &table) {
  const QStringList names = FillTableList();
  box->clear();
  box->addItems(names);
  // setEditText needs an editable box, and it can show a table that is not in the list. Without a
  // table, two names select index 0 and five names select index 1.
  if (!table.isEmpty()) box->setEditText(table);
  else if (!names.isEmpty()) box->setCurrentIndex(names.size() < 3 ? 0 : 1);
}

SheetSizeControls SheetSizeGroup(QWidget *parent) {
  SheetSizeControls c;
  c.group = new QGroupBox(QStringLiteral("Arkstorlek"), parent);
  c.grid = new QGridLayout(c.group);
  // The buttons share the group as parent, which is what makes Qt treat them as exclusive.
  const auto radio = [&c](const char *name, const QString &text) {
    auto *button = new QRadioButton(text, c.group);
    button->setObjectName(QLatin1String(name));
    return button;
  };
  c.a4Portrait = radio("rbA4Portrait", QStringLiteral("A4 stående (210 x 297)"));
  c.a4Landscape = radio("rbA4Landscape", QStringLiteral("A4 liggande (297 x 210)"));
  c.other = radio("rbOther", QStringLiteral("Annan"));
  c.widthLabel = new QLabel(QStringLiteral("Bredd"), c.group);
  c.heightLabel = new QLabel(QStringLiteral("Höjd"), c.group);
  c.width = NamedEdit(c.group, "eWidth");
  c.height = NamedEdit(c.group, "eHeight");
  // Child of the group but in no layout yet; rows 0 to 4 are taken, so row 5 of the returned grid
  // is the first free one.
  c.orient = new QComboBox(c.group);
  c.orient->setObjectName(QStringLiteral("cbOrient"));
  c.orient->addItems({QStringLiteral("Skrivare"), QStringLiteral("Stående"), QStringLiteral("Liggande")});
  c.grid->addWidget(c.a4Portrait, 0, 0, 1, 2);
  c.grid->addWidget(c.a4Landscape, 1, 0, 1, 2);
  c.grid->addWidget(c.other, 2, 0, 1, 2);
  c.grid->addWidget(c.widthLabel, 3, 0);
  c.grid->addWidget(c.width, 3, 1);
  c.grid->addWidget(c.heightLabel, 4, 0);
  c.grid->addWidget(c.height, 4, 1);
  return c;
}
