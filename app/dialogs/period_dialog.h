// The period picker "Period": a date period as an interval, a year, a month,
// a week or a day.
#pragma once

#include <QDialog>
#include <QString>

#include "app/dialogs/period.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The up-down arrows beside a number edit: each step moves the edit's number
// by one within the range.
class TUpDown : public QWidget {
 public:
  TUpDown(QLineEdit *associate, int minimum, int maximum, QWidget *parent = nullptr);
  void Step(int by);

  QToolButton *btUp;
  QToolButton *btDown;

 private:
  QLineEdit *associate_;
  int minimum_;
  int maximum_;
};

class TdlgGetPeriod : public QDialog {
 public:
  explicit TdlgGetPeriod(QWidget *parent = nullptr);

  void SetOpening(const PeriodOpening &opening);
  PeriodPage Page() const;
  PeriodFields Fields() const;
  // The period read on OK.
  QString ChosenFrom() const { return from_; }
  QString ChosenTo() const { return to_; }

  QTabWidget *pcPeriodType;
  QLineEdit *edFrom;
  QPushButton *btFrom;
  QLineEdit *edTom;
  QPushButton *btTom;
  QLineEdit *edYear;
  TUpDown *udYear;
  QLineEdit *edMonth;
  QPushButton *btMonth;
  QLineEdit *edWeek;
  QPushButton *btWeek;
  QLineEdit *edDay;
  QPushButton *btDay;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  void btOKClick();
  void AskDateInto(QLineEdit *edit);
  void btMonthClick();
  void btWeekClick();

  QString from_;
  QString to_;
};

// Shows the picker on the period (either may be empty). On OK puts the
// chosen period into from and to and returns true; otherwise leaves them
// normalised ("yyyy-mm-dd", a text that is no date as "1899-12-30").
bool GetPeriod(QString &from, QString &to);
