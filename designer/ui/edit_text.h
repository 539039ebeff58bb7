// The text editor of the designer ("Redigera"): the text of a text object,
// or a free text, with data-field tokens; for a text object also one or
// several lines, the vertical alignment of several lines and automatic font
// shrinking (key afs).
#pragma once

#include <QDialog>
#include <QString>

class QMenu;
class QTextEdit;
class QToolButton;
class QWidget;
class TzrRotateLabel;

class TdlgEditText : public QDialog {
 public:
  explicit TdlgEditText(QWidget *parent = nullptr);

  // One line (Enter is not taken, 121 pixels high) or several (360).
  void SetMultiLine(bool multi);
  bool IsMultiLine() const;
  // The field menu: entries "group|name" under a submenu per group unless
  // flat; each item inserts its whole entry as a token.
  void BuildFieldMenu(const QString &fieldList, bool flat);
  // The text of re joined by CR LF, without one final CR LF.
  QString Text() const;
  void SetText(const QString &text);

  QTextEdit *re;
  QToolButton *btCombo;
  QWidget *toolBar;
  QToolButton *btSingle;
  QToolButton *btMulti;
  QToolButton *btAutoFontShrink;
  QToolButton *btTop;
  QToolButton *btMiddle;
  QToolButton *btBottom;
  QMenu *pmFields;
  QString fieldList;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// Adds the entries of a TAB-separated field list to menu, each inserting its
// whole entry as a token into edit: "group|name" under a submenu named
// "miFldGroup" + group (captioned with the group) unless flat.
void FillFieldTokenMenu(QMenu *menu, const QString &fieldList, bool flat, QTextEdit *edit);

bool EditTextObjectEx(TzrRotateLabel *label, const QString &fieldList, bool selectAll);
bool EditTextObject(TzrRotateLabel *label, const QString &fieldList);
bool EditPlainText(QString &text, const QString &fieldList, bool multi, bool selectAll);
