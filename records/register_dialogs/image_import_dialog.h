// The settings of the picture import from a folder.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgImportImages : public QDialog {
 public:
  explicit TdlgImportImages(QWidget *parent = nullptr);

  // Settings: the tagged record of the import; Choices: TAB list of
  // column=caption offered as the id column.
  void Setup(const QString &settings, const QString &choices);
  // The settings as the form holds them.
  QString Settings() const;
  void cbTypeChange();
  void btBrowseClick();

  QLineEdit *edFolder;
  QPushButton *btBrowse;
  QComboBox *cbField;
  QComboBox *cbType;
  QLabel *laPhotoPrefix;
  QLineEdit *edPhotoPrefix;
  QLabel *laSignaturePrefix;
  QLineEdit *edSignaturePrefix;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  QStringList columns_;
};

// True on OK with Settings replaced by the dialog's; Cancel leaves it.
bool ExecuteImportImages(QString &settings, const QString &choices);
