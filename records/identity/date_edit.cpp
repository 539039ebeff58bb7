/*
 * Applies the typing and arrow-key rules of a date box and checks its text when the user is done.
 * The rules take a text, a selection and an event and return the next state without touching a
 * widget. DateEditFilter reads that state from the line edit, runs DateEditStep on it and writes
 * back what differs. CheckDateEditText is a separate path that judges and tidies the text, with
 * ValidateDateEdit showing its messages. The rules find the parts by fixed character positions, so
 * text written back must keep its zero padding.
 */
#include "records/identity/date_edit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/date_arithmetic.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/lang.h"
#include "common/text/text_helpers.h"

namespace {

constexpr int kYearPos = 0;
constexpr int kMonthPos = 5;
constexpr int kDayPos = 8;
constexpr int kTimePos = 11;
// "yyyy-mm-dd hh:nn"
constexpr int kDateTimeLength = 16;

// The whole number at pos (len characters): digits only.
bool ReadNumber(const QString &text, int pos, int len, int &value) {
  // mid returns fewer characters near the end of the text, so the length test rejects a number
  // that is cut off. On failure value keeps what it had.
  const QString part = text.mid(pos, len);
  if (part.length() != len || !IsDigitsOnly(part)) return false;
  value = part.toInt();
  return true;
}

void WriteNumber(QString &text, int pos, int len, int value) {
  // Zero padding keeps the width, so month 5 becomes "05" and the parts after it do not move.
  text.replace(pos, len, QString::number(value).rightJustified(len, QLatin1Char('0')));
}

QString DatePart(const QString &text) {
  const int blank = text.indexOf(QLatin1Char(' '));
  return blank < 0 ? text : text.left(blank);
}

bool DatePartIsValid(const QString &text) {
  return IsValidDateText(NormalizeDateSeparators(DatePart(text)));
}

QString ReduceFirstDoubleBlank(const QString &text) {
  QString result = text;
  const int at = result.indexOf(QLatin1String("  "));
  if (at >= 0) result.remove(at, 1);
  return result;
}

DateEditState Selected(const QString &text, int start, int length) { return {text, start, length}; }

// The time: the five characters after the first blank, else the day.
DateEditState SelectTimeOrDay(const QString &text) {
  const int blank = text.indexOf(QLatin1Char(' '));
  if (blank >= 0) return Selected(text, blank + 1, 5);
  return Selected(text, kDayPos, 2);
}

DateEditState SelectTimeOrYear(const QString &text) {
  const int blank = text.indexOf(QLatin1Char(' '));
  // The year is selected as its last two digits (position 2), but stepping it still changes all
  // four.
  if (blank >= 0) return Selected(text, blank + 1, 5);
  return Selected(text, 2, 2);
}

// The date of a text whose date part is valid, stepped part by part and
// written back in place.
class SteppedDate {
 public:
  explicit SteppedDate(const QString &text) : text_(text) {
    // The results are ignored: a part that cannot be read stays 0. Callers check the date part
    // first.
    ReadNumber(text, kYearPos, 4, year_);
    ReadNumber(text, kMonthPos, 2, month_);
    ReadNumber(text, kDayPos, 2, day_);
  }

  void stepYear(int delta) { year_ += delta; }
  // Expects steps of one, as a single wrap into the neighbouring year is all it handles. The day
  // may be too large for the new month until write() cuts it down.
  void stepMonth(int delta) {
    month_ += delta;
    if (month_ > 12) {
      month_ = 1;
      stepYear(1);
    } else if (month_ < 1) {
      month_ = 12;
      stepYear(-1);
    }
  }
  void stepDay(int delta) {
    day_ += delta;
    // The length belongs to the month being left, so it is read before stepMonth. From 2024-02-29
    // one day up gives 30, less 29 is day 1 of March.
    const int length = DaysInYearMonth(year_, month_);
    if (day_ > length) {
      day_ -= length;
      stepMonth(1);
    } else if (day_ < 1) {
      // Going back, the month moves first, because the length needed is that of the month entered:
      // 2024-03-01 gives day 0, then 0 + 29 in February.
      stepMonth(-1);
      day_ += DaysInYearMonth(year_, month_);
    }
  }
  // False when the year left 1 to 9999: the text stays as it was.
  bool write(QString &text) {
    if (year_ < 1 || year_ > 9999) return false;
    // 2024-01-31 stepped one month up is held as 31 February and written as 2024-02-29.
    day_ = qMin(day_, DaysInYearMonth(year_, month_));
    // Starts again from the original text, so separators and a time part survive. It also discards
    // changes made to the caller's text before this call.
    text = text_;
    WriteNumber(text, kYearPos, 4, year_);
    WriteNumber(text, kMonthPos, 2, month_);
    WriteNumber(text, kDayPos, 2, day_);
    return true;
  }

 private:
  QString text_;
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
};

DateEditState StepPart(const DateEditState &state, int delta) {
  const int p = state.selStart;
  SteppedDate date(state.text);
  QString text = state.text;
  if (p >= kTimePos) {
    int hour = 0;
    // An hour without two digits, such as "9:" in "2024-05-07 9:30", leaves the box unchanged.
    if (!ReadNumber(text, kTimePos, 2, hour)) return state;
    hour += delta;
    // Passing midnight carries into the date: 2024-02-29 23:15 one hour up becomes 2024-03-01
    // 00:15.
    if (hour >= 24) {
      hour -= 24;
      date.stepDay(1);
    } else if (hour < 0) {
      hour += 24;
      date.stepDay(-1);
    }
    if (!date.write(text)) return state;
    // The hour goes in after write(), which replaces the whole text and would otherwise undo it.
    WriteNumber(text, kTimePos, 2, hour);
    return Selected(text, kTimePos, text.length() - kTimePos);
  }
  int selection = 0;
  if (p >= kDayPos) {
    date.stepDay(delta);
    selection = kDayPos;
  } else if (p >= kMonthPos) {
    date.stepMonth(delta);
    selection = kMonthPos;
  } else {
    date.stepYear(delta);
    selection = 2;
  }
  if (!date.write(text)) return state;
  return Selected(text, selection, 2);
}

DateEditState Space(const DateEditState &state, double now) {
  const QString &text = state.text;
  if (text.isEmpty()) return Selected(DateToIsoStr(now), kDayPos, 2);
  const int blank = text.indexOf(QLatin1Char(' '));
  QString result = text;
  // Without a time the current one is appended. Text already ending in a blank gets a second one
  // here, which the reduction removes so that the time starts right after a single blank.
  if (blank < 0 || blank == text.length() - 1) {
    result = TrimBlanks(ReduceFirstDoubleBlank(text + QLatin1Char(' ') + FormatDatePicture(QStringLiteral("hh:nn"), now)));
  } else if (text.length() > kDateTimeLength) {
    result = TrimBlanks(ReduceFirstDoubleBlank(text));
  }
  // A result shorter than the time position gives length 0, and apply() then sets the caret
  // instead of a selection.
  return Selected(result, kTimePos, qMax(0, result.length() - kTimePos));
}

// Left and Right only move the selection and wrap round at the ends; without a blank in the text
// the time is skipped. From the year, Left goes to the day of "2024-05-07" but to the time of
// "2024-05-07 14:30".
DateEditState Arrow(const DateEditState &state, DateEditEvent event) {
  const QString &text = state.text;
  const int p = state.selStart;
  switch (event) {
    case DateEditEvent::Left:
      if (p >= kTimePos) return Selected(text, kDayPos, 2);
      if (p >= kDayPos) return Selected(text, kMonthPos, 2);
      if (p >= kMonthPos) return Selected(text, 2, 2);
      return SelectTimeOrDay(text);
    case DateEditEvent::Right:
      if (p >= kTimePos) return Selected(text, 2, 2);
      if (p >= kDayPos) return SelectTimeOrYear(text);
      if (p >= kMonthPos) return Selected(text, kDayPos, 2);
      return Selected(text, kMonthPos, 2);
    case DateEditEvent::Up:
      return StepPart(state, 1);
    case DateEditEvent::Down:
      return StepPart(state, -1);
    default:
      return state;
  }
}

DateEditState Change(const DateEditState &state, double now) {
  const QString &text = state.text;
  if (text.isEmpty()) return state;
  if (text.length() == 1) {
    // Keeps the year, month and second dash of today's date: on 2024-05-07 a typed "1" becomes
    // "2024-05-1", with the caret behind it for a second digit.
    const QString filled = DateToIsoStr(now).left(kDayPos) + text;
    return Selected(filled, filled.length(), 0);
  }
  // Runs on every edit, so the selection moves only once the text is a valid date. A caret at 10
  // means the day was just completed and leads to the month; one at 7 leads from the month to the
  // year.
  if (state.selStart > 0 && IsValidDateText(NormalizeDateSeparators(text))) {
    if (state.selStart == 10) return Selected(text, kMonthPos, 2);
    if (state.selStart == 7) return Selected(text, 2, 2);
  }
  return state;
}

}  // namespace

DateEditState DateEditStep(const DateEditState &state, DateEditEvent event, double now) {
  switch (event) {
    case DateEditEvent::Enter:
      if (DatePartIsValid(state.text)) return Selected(state.text, kDayPos, 2);
      return state;
    case DateEditEvent::Change:
      return Change(state, now);
    // Handled ahead of the date check below, since the space bar must also work in an empty box.
    case DateEditEvent::Space:
      return Space(state, now);
    default:
      if (!DatePartIsValid(state.text)) return state;
      return Arrow(state, event);
  }
}

DateEditCheck CheckDateEditText(const QString &text) {
  DateEditCheck check;
  check.text = text;
  if (text.isEmpty()) return check;
  const QString datePart = FirstWord(text);
  if (!IsValidDateTimeText(datePart)) check.dateMessage = LangText(QStringLiteral("Not a valid date"), QStringLiteral("Felaktigt datum"));
  const QString timePart = TextAfterFirstBlank(text);
  // A time part of "-1" ends the check here, with no time message and the text unchanged.
  if (timePart == QLatin1String("-1")) return check;
  if (timePart.isEmpty()) {
    check.text = datePart;
    return check;
  }
  QString hours;
  QString minutes;
  const int colon = timePart.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    hours = timePart.left(colon);
    minutes = timePart.mid(colon + 1);
  } else if (timePart.length() > 2) {
    // Without a colon the first two characters are the hour: "0930" gives 09 and 30, while "9"
    // alone becomes 09:00.
    hours = timePart.left(2);
    minutes = timePart.mid(2);
  } else {
    hours = timePart;
    minutes = QStringLiteral("0");
  }
  bool hoursOk = false;
  bool minutesOk = false;
  const int h = hours.toInt(&hoursOk);
  const int m = minutes.toInt(&minutesOk);
  if (!hoursOk || !minutesOk || h < 0 || h >= 24 || m < 0 || m >= 60)
    check.timeMessage = LangText(QStringLiteral("Not a valid time"), QStringLiteral("Felaktig tid"));
  // Five characters with a colon keep their form; anything else is rebuilt with padding, so "9:30"
  // becomes "09:30".
  if (!(timePart.length() == 5 && colon >= 0)) {
    check.text = datePart + QLatin1Char(' ') + hours.rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
                 minutes.rightJustified(2, QLatin1Char('0'));
  }
  return check;
}

bool ValidateDateEdit(QLineEdit *box) {
  if (box->text().isEmpty()) return true;
  const DateEditCheck check = CheckDateEditText(box->text());
  // The date message comes before the time message, and OK on the first means the second is not
  // shown.
  for (const QString &message : {check.dateMessage, check.timeMessage}) {
    if (message.isEmpty()) continue;
    if (MsgBox(message, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
      box->setFocus();
      return false;
    }
  }
  if (box->text() != check.text) box->setText(check.text);
  return check.accepted();
}

DateEditFilter *DateEditFilter::Attach(QLineEdit *box) {
  auto *filter = new DateEditFilter(box);
  box->installEventFilter(filter);
  // textEdited reports the user's edits only, so the setText in apply() does not trigger the
  // Change rule again.
  connect(box, &QLineEdit::textEdited, filter,
          [filter] { GuardUi([filter] { filter->apply(DateEditEvent::Change); }); });
  return filter;
}

DateEditFilter::DateEditFilter(QLineEdit *box) : QObject(box), box_(box) {}

void DateEditFilter::apply(DateEditEvent event) {
  DateEditState state;
  state.text = box_->text();
  if (box_->hasSelectedText()) {
    state.selStart = box_->selectionStart();
    state.selLength = box_->selectedText().length();
  } else {
    // Without a selection selectionStart() is -1, so the caret gives the position.
    state.selStart = box_->cursorPosition();
  }
  const DateEditState next = DateEditStep(state, event, Now());
  if (next == state) return;
  // setText moves the caret to the end and drops the selection, so the text must be set before the
  // selection.
  if (next.text != state.text) box_->setText(next.text);
  if (next.selLength > 0)
    box_->setSelection(next.selStart, next.selLength);
  else
    box_->setCursorPosition(next.selStart);
}

bool DateEditFilter::eventFilter(QObject *watched, QEvent *event) {
  if (watched != box_) return false;
  if (event->type() == QEvent::FocusIn) {
    // The box's own handling (which may select everything) runs first.
    box_->event(event);
    GuardUi([this] { apply(DateEditEvent::Enter); });
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto *key = static_cast<QKeyEvent *>(event);
  DateEditEvent step;
  // Modifiers are not looked at, so Shift+Left acts like Left.
  switch (key->key()) {
    case Qt::Key_Space: step = DateEditEvent::Space; break;
    case Qt::Key_Left: step = DateEditEvent::Left; break;
    case Qt::Key_Right: step = DateEditEvent::Right; break;
    case Qt::Key_Up: step = DateEditEvent::Up; break;
    case Qt::Key_Down: step = DateEditEvent::Down; break;
    default:
      // A blank typed any other way is swallowed too.
      return key->text() == QLatin1String(" ");
  }
  GuardUi([this, step] { apply(step); });
  return true;
}
