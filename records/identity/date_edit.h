// Date boxes: a text "yyyy-mm-dd", optionally a blank and "hh:nn". The space
// bar fills in today's date or the time, the arrow keys move between the
// parts and step them, the first digit typed into an empty box becomes
// today's date with that digit as the day, and a completed day or month
// moves the selection on. Positions count from 0 as the caret does: year
// 0-3, month 5-6, day 8-9, time from 11.
//
// The rules are one pure function over the box's text and selection; the
// event filter attaches them to a QLineEdit. Dates read through the current
// LocaleFormats; the clock is the caller's "now".
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

struct DateEditState {
  QString text;
  int selStart = 0;
  int selLength = 0;
  bool operator==(const DateEditState &other) const {
    return text == other.text && selStart == other.selStart && selLength == other.selLength;
  }
};

enum class DateEditEvent {
  Enter,   // the box gets the focus
  Change,  // the user changed the text (the caret is selStart)
  Space,
  Left,
  Right,
  Up,
  Down,
};

// The box after the event. Keys act only when the date part (the text before
// the first blank) is a valid date; a step that would leave the years 1 to
// 9999 changes nothing.
DateEditState DateEditStep(const DateEditState &state, DateEditEvent event, double now);

// The check when the user leaves a date box: the date part must be a date,
// a time part hours and minutes ("9", "930", "9:30") in range. The wrapper
// asks OK/Cancel after each message: OK puts the focus back and ends with
// false; Cancel goes on (the result stays false).
struct DateEditCheck {
  QString dateMessage;  // empty when the date part is valid
  QString timeMessage;  // empty when there is no time or it is valid
  QString text;         // the box's text when the check runs to its end
  bool accepted() const { return dateMessage.isEmpty() && timeMessage.isEmpty(); }
};
DateEditCheck CheckDateEditText(const QString &text);
bool ValidateDateEdit(QLineEdit *box);

// Attaches the date-box keys and typing rules to a line edit (the filter is
// owned by the box). Swallows the blank, the space bar and the four arrows.
class DateEditFilter : public QObject {
 public:
  static DateEditFilter *Attach(QLineEdit *box);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  explicit DateEditFilter(QLineEdit *box);
  void apply(DateEditEvent event);
  QLineEdit *box_;
};
