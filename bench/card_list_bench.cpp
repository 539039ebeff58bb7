// bench/card-list-bench: the card list as a caseworker meets it on a large
// register. The program's own main window, offscreen, on the register its
// ini file names (in MORVIK_PROGRAM_FOLDER), logged in through its login
// dialog and then driven by clicks on column titles, keys and the scroll
// bar. Each action is timed from the input to the window having painted its
// rows; then the event loop runs a moment (the card view loads 200 ms after
// the selection stops) before the process's resident memory is read. Each
// line of the output is
//   "<action>\t<seconds>\t<CPU seconds>\t<seconds waiting for a CPU>\t<resident MB>\t<file>"
// where the CPU and waiting times are the main thread's (the list's work)
// and the file holds every reading statement the action sent to the engine
// on the main thread, its values written in, for bench/run.sh to run through
// the engine's own client. The info panel's figures, counted in the
// background from the log-in on, are one line of their own (their
// statements those of the counting thread, the CPU time the process's). The
// last line is "peak memory\t<MB>".
//
//   card-list-bench --statements FOLDER
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "app/application.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/login_dialog.h"
#include "common/messages/ui_hook.h"
#include "common/ui/guarded_application.h"
#include "common/ui/window_progress_reporter.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/ui/db_grid.h"

namespace {

// A value written into a statement as a literal of the engine.
QString Literal(const QVariant &value, DbBackend backend) {
  if (value.isNull()) return QStringLiteral("NULL");
  const auto quoted = [](QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
  };
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return backend == DbBackend::PostgreSQL ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                              : QString::number(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return value.toString();
    case QMetaType::QDate:
      return quoted(value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
      return quoted(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QByteArray: {
      const QString hex = QString::fromLatin1(value.toByteArray().toHex());
      return backend == DbBackend::PostgreSQL ? quoted(QStringLiteral("\\x") + hex)
                                              : QStringLiteral("X'") + hex + QLatin1Char('\'');
    }
    default:
      return quoted(value.toString());
  }
}

// The statement with its "?" parameters (those outside quotes) replaced by
// the values as literals.
QString WithValues(const QString &sql, const QVariantList &values, DbBackend backend) {
  QString result;
  QChar quote;
  int next = 0;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?') && next < values.size()) {
      result += Literal(values.at(next++), backend);
      continue;
    }
    result += c;
  }
  return result;
}

// The reading statements of every connection the program makes: those run
// on the main thread (the list's) and those run on other threads (the info
// panel's counts), kept apart.
class StatementLog {
 public:
  explicit StatementLog(DbBackend backend) : backend_(backend) {
    DbConnection::setNewConnectionObserver([this](const QString &sql, const QVariantList &values) {
      const QString text = sql.trimmed();
      if (!text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
          !text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
        return;
      const QString statement = WithValues(text, values, backend_);
      const QMutexLocker lock(&mutex_);
      (QThread::currentThread() == QCoreApplication::instance()->thread() ? main_ : other_) << statement;
    });
  }
  ~StatementLog() { DbConnection::setNewConnectionObserver({}); }
  void clear() {
    const QMutexLocker lock(&mutex_);
    main_.clear();
  }
  // Writes the statements kept to folder/<file>.sql and forgets them;
  // returns its path.
  QString write(const QString &folder, const QString &file, bool background) {
    const QMutexLocker lock(&mutex_);
    QStringList &statements = background ? other_ : main_;
    const QString path = QDir(folder).filePath(file + QStringLiteral(".sql"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw DbError(QStringLiteral("cannot write ") + path);
    for (const QString &statement : statements) out.write((statement + QStringLiteral(";\n")).toUtf8());
    statements.clear();
    return path;
  }

 private:
  DbBackend backend_;
  QMutex mutex_;
  QStringList main_;
  QStringList other_;
};

double Seconds(const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; }

// CPU time (user and system) of the calling thread, or of the process.
double CpuSeconds(bool wholeProcess) {
  struct rusage usage {};
  getrusage(wholeProcess ? RUSAGE_SELF : RUSAGE_THREAD, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The time the main thread has waited, ready to run, for a CPU (the second
// figure of /proc/self/schedstat), in seconds; 0 where the kernel does not
// say.
double WaitingSeconds() {
  double waited = 0;
  if (std::FILE *file = std::fopen("/proc/self/schedstat", "r")) {
    unsigned long long running = 0, waiting = 0;
    if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2) waited = waiting / 1e9;
    std::fclose(file);
  }
  return waited;
}

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMegabytes(const char *key) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray &line : file.readAll().split('\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Runs the event loop for a while.
void RunEvents(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

class Bench {
 public:
  Bench(const QString &folder, DbBackend backend) : folder_(folder), log_(backend) {}

  // The moment the login dialog's OK is pressed starts the first action.
  void start() {
    log_.clear();
    cpu_ = CpuSeconds(false);
    processCpu_ = CpuSeconds(true);
    waited_ = WaitingSeconds();
    loginClock_.start();
    clock_.start();
  }

  // Times Input until the window has painted the list again, lets the
  // window settle and prints the action's line.
  template <typename Input>
  void action(const QString &name, TForm1 &form, Input input) {
    RunEvents(50);
    start();
    input();
    finish(name, form);
  }

  // The end of an action begun by start(): the posted events run and the
  // grid paints its rows now, as the window does for the user.
  void finish(const QString &name, TForm1 &form) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form.DBGrid1->viewport()->repaint();
    const double wall = clock_.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds(false) - cpu_;
    const double waited = WaitingSeconds() - waited_;
    const QString file = log_.write(folder_, fileName(name), false);
    RunEvents(400);
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%.0f\t%s\n", qPrintable(name), wall, cpu, waited, StatusMegabytes("VmRSS"),
                qPrintable(file));
    std::fflush(stdout);
  }

  // The info panel's figures, counted in the background since the log-in.
  void infoFigures(TForm1 &form) {
    QElapsedTimer guard;
    guard.start();
    while (form.InfoFiguresPending() && guard.elapsed() < 600000) RunEvents(10);
    const double wall = loginClock_.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds(true) - processCpu_;
    const QString file = log_.write(folder_, fileName(QStringLiteral("info panel")), true);
    std::printf("info panel figures shown, from the log-in (background)\t%.3f\t%.3f\t\t%.0f\t%s\n", wall, cpu,
                StatusMegabytes("VmRSS"), qPrintable(file));
    std::fflush(stdout);
  }

  static void peak() { std::printf("peak memory\t%.0f\n", StatusMegabytes("VmHWM")); }

 private:
  QString fileName(QString name) const {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]+"));
    return QStringLiteral("%1-").arg(++actions_, 2, 10, QLatin1Char('0')) +
           name.replace(other, QStringLiteral("-")).left(40);
  }

  QString folder_;
  StatementLog log_;
  QElapsedTimer clock_;
  QElapsedTimer loginClock_;
  double cpu_ = 0;
  double processCpu_ = 0;
  double waited_ = 0;
  mutable int actions_ = 0;
};

RecordSet &Cards() { return frmDB()->TKort; }

// A click on the title of the column of a field, where the grid shows it.
void ClickTitle(TForm1 &form, const QString &fieldName) {
  DbGrid *grid = form.DBGrid1;
  const RecordField *field = Cards().FindField(fieldName);
  QHeaderView *header = grid->horizontalHeader();
  if (!field) return;
  const int section = field->Index();
  grid->scrollTo(grid->model()->index(grid->rowAt(0), section), QAbstractItemView::EnsureVisible);
  QApplication::processEvents();
  const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

// Drags the scroll bar's handle to a fraction of its range (as far as the
// view is concerned, a new value of the bar).
void ScrollTo(TForm1 &form, double fraction) {
  QScrollBar *bar = form.DBGrid1->verticalScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->minimum() + static_cast<int>((bar->maximum() - bar->minimum()) * fraction));
  bar->setSliderDown(false);
}

// Types into the first filter box and presses Enter there (the box has the
// focus; its line edit passes the focus on to it).
void TypeSearch(TForm1 &form, const QString &text) {
  form.cbFilter[0]->lineEdit()->setText(text);
  QTest::keyClick(form.cbFilter[0], Qt::Key_Return);
}

QString Place(const char *what) {
  return QStringLiteral("%1 (card at place %2 of %3)").arg(QLatin1String(what)).arg(Cards().RecNo()).arg(Cards().RecordCount());
}

}  // namespace

int main(int argc, char *argv[]) {
  GuardedApplication application(argc, argv);
  SetUpApplicationNames();
  InstallWindowProgressReporter();
  const QStringList args = application.arguments();
  const int at = args.indexOf(QStringLiteral("--statements"));
  const QString folder = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
  if (folder.isEmpty()) {
    std::fprintf(stderr, "usage: card-list-bench --statements FOLDER\n");
    return 2;
  }
  QDir().mkpath(folder);
  const bool pg = qEnvironmentVariableIsSet("MORVIK_BENCH_PG");
  Bench bench(folder, pg ? DbBackend::PostgreSQL : DbBackend::SQLite);

  UiHook hook;
  hook.messageBox = [](const QString &text, const QString &, unsigned flags, unsigned) {
    std::fprintf(stderr, "card-list-bench: message: %s\n", qPrintable(text));
    return UnattendedMessageBoxAnswer(flags);
  };
  hook.modalDialog = [&bench](QDialog *dialog) {
    if (auto *login = dynamic_cast<TdlgLogIn *>(dialog)) {
      bench.start();
      login->btOKClick();
      return login->result();
    }
    std::fprintf(stderr, "card-list-bench: dialog %s refused\n", qPrintable(dialog->objectName()));
    return int(QDialog::Rejected);
  };
  SetUiHook(hook);

  ProgramStart started = StartProgram(StartOptions{});
  if (started.outcome != StartOutcome::Running || !frmDB() || !Cards().Active()) {
    std::fprintf(stderr, "card-list-bench: the program did not start on the register\n");
    return 1;
  }
  TForm1 &form = *started.window;
  form.resize(1024, 700);
  bench.finish(QStringLiteral("log-in to list shown"), form);
  bench.infoFigures(form);

  bench.action(QStringLiteral("header click Förnamn"), form, [&] { ClickTitle(form, QStringLiteral("FNAMN")); });
  std::printf("#\t%s\n", qPrintable(Place("after the header click")));
  bench.action(QStringLiteral("header click again (reverse)"), form, [&] { ClickTitle(form, QStringLiteral("FNAMN")); });
  std::printf("#\t%s\n", qPrintable(Place("after the reverse")));
  bench.action(QStringLiteral("scrolled one window on (reverse order)"), form, [&] {
    QTableView *grid = form.DBGrid1;
    QScrollBar *bar = grid->verticalScrollBar();
    const int step = grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : grid->rowHeight(0);
    bar->setValue(bar->value() + 1000 * step);
  });
  bench.action(QStringLiteral("Ctrl+End"), form,
               [&] { QTest::keyClick(form.DBGrid1, Qt::Key_End, Qt::ControlModifier); });
  std::printf("#\t%s\n", qPrintable(Place("after Ctrl+End")));
  bench.action(QStringLiteral("Ctrl+Home"), form,
               [&] { QTest::keyClick(form.DBGrid1, Qt::Key_Home, Qt::ControlModifier); });
  for (const double fraction : {0.3, 0.6, 0.9})
    bench.action(QStringLiteral("scroll bar to %1 %").arg(fraction * 100), form, [&] { ScrollTo(form, fraction); });

  // The searches in the list's usual order, by surname.
  bench.action(QStringLiteral("header click Efternamn"), form, [&] { ClickTitle(form, QStringLiteral("ENAMN")); });
  form.CardList->SetFilterField(QStringLiteral("Enamn"), form.btFilter[0], false);
  bench.action(QStringLiteral("surname search Berg"), form, [&] { TypeSearch(form, QStringLiteral("Berg")); });
  bench.action(QStringLiteral("search cleared"), form, [&] { TypeSearch(form, QString()); });

  // A card far down, selected by a click, and a search that keeps it.
  ScrollTo(form, 0.99);
  RunEvents(50);
  form.DBGrid1->viewport()->repaint();
  QAbstractItemView *grid = form.DBGrid1;
  const QModelIndex row = grid->indexAt(QPoint(5, grid->viewport()->height() / 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(row).center());
  RunEvents(400);
  bench.action(QStringLiteral("search keeping a card far down"), form, [&] { form.btSok->click(); });
  std::printf("#\t%s\n", qPrintable(Place("after the search")));

  Bench::peak();
  started.window.reset();
  CloseDatabase();
  return 0;
}
