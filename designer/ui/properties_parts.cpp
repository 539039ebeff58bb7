#include "designer/ui/properties_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/messages/ui_guard.h"
#include "designer/core/layout_properties.h"

QLineEdit *NamedEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

QHBoxLayout *DialogFoot(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel) {
  auto *foot = new QHBoxLayout;
  foot->addStretch(1);
  ok = new QPushButton(QStringLiteral("OK"), dialog);
  ok->setObjectName(QStringLiteral("btOK"));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
  cancel->setObjectName(QStringLiteral("btCancel"));
  foot->addWidget(ok);
  foot->addWidget(cancel);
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
  if (!table.isEmpty()) box->setEditText(table);
  else if (!names.isEmpty()) box->setCurrentIndex(names.size() < 3 ? 0 : 1);
}
