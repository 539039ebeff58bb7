// The program's dialog for picking a date, a date and a time of day, a week
// or a month, and the last choices it made.
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QPushButton;

class TdlgGetDate : public QDialog {
 public:
  enum class Mode { Date, DateTime, Week, Month };
  explicit TdlgGetDate(Mode mode, QWidget *parent = nullptr);

  // Moves the calendar, the year edit and the month list to Date.
  void SetDate(const QDate &date);
  QDate ChosenDate() const;

  QToolButton *btMonthDown;
  QComboBox *cbMonth;
  QToolButton *btMonthUp;
  QToolButton *spDown;
  QLineEdit *eYear;
  QToolButton *spUpp;
  QCalendarWidget *Calendar;
  QStackedWidget *Notebook1;
  QWidget *pageTime;
  QLabel *laTime;
  QLineEdit *edClock;
  QWidget *pageWeek;
  QLabel *laWeek;
  QSpinBox *meWeek;
  QPushButton *btOK;
  QPushButton *btCancel;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void cbMonthChange();
  void eYearChange();
  void MoveMonth(int step);
  void CalendarSelectionChanged();
  void MarkWeek(const QDate &monday);
  void MarkWholeMonth();
  void MarkDays(const QDate &first, int count);

  Mode mode_;
  bool syncing_ = false;
};

// The time of day in a clock field: its digits, every other character
// dropped; one or two digits are the hour, three or four hours and minutes,
// five or six hours, minutes and seconds (the last two digits of each group
// taken mod 60, the hour mod 24). False for no digit or more than six.
bool ReadClockField(const QString &text, int &hour, int &minute, int &second);

// Each shows the dialog and returns after the user closed it.
// Starts at DateText when it is a short date of the locale, else today; true
// on OK with the day in SelectedDate().
bool AskDate(const QString &DateText);
// Starts at Date, or today for 0.
bool AskDateValue(double Date);
// Text: a date, optionally a blank and a time. 0 on Cancel; 1 on OK with no
// time read (SelectedDate() holds the day); 2 on OK with a time read
// (SelectedDateTime() holds the day and the time).
int AskDateTime(const QString &Text);
// Starts at the week's Monday; on OK Year and Week are the chosen ones.
bool AskYearWeek(int &Year, int &Week);
// On OK Year and Month are the calendar's.
bool AskYearMonth(int &Year, int &Month);

// The day chosen in the last dialog closed with OK, and the date and time of
// the last date-and-time dialog that read a time (0 until then).
double SelectedDate();
double SelectedDateTime();
