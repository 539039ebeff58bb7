// bench/card-list-bench: the card list and the heavy commands as a
// caseworker meets them on a large register. The program's own main window,
// offscreen, on the register its ini file names (in MORVIK_PROGRAM_FOLDER),
// logged in through its login dialog and then driven by clicks on column
// titles, keys, the scroll bar, searches (one of them over every field,
// "Alla fält") and the commands "Statistik...", "Ersätt...",
// "Synkronisera personer...", a report to an .xlsx file and "Packa och
// reparera". Each
// action is timed from the input to the window having painted its rows (a
// command: to its end); then the event loop runs a moment (the card view
// loads 200 ms after the selection stops). Each line of the output is
//   "<action>\t<seconds>\t<CPU seconds>\t<seconds waiting for a CPU>\t<peak resident MB>\t<file>\t<yardstick>"
// where the CPU and waiting times are the main thread's (the list's work),
// the peak is the process's most resident memory during the action, and
// the file holds the yardstick's statements, their values written in, for
// bench/run.sh to run through the engine's own client: by default every
// reading statement the action sent through the program's own connection,
// on the main thread or on the thread a wait runs it on ("read"); for a title click the client's sorted window of 1,000 rows at
// the place of the card kept ("read"); for the statistics window opened,
// the statements that counted the year it shows ("read"); for a command
// that writes, what the
// engine's own tools do for it ("write"); for "Synkronisera personer...",
// the client's one ordered read of the rows it goes through ("read"); for
// the report, the query whose
// rows the client hands to libxlsxwriter ("xlsx"). The info panel's figures,
// counted in the background from the log-in on, are one line of their own
// (their statements those of the counting thread, the CPU time the
// process's). A search over every field is two lines: the list shown with
// its first cards (yardstick "shown": the statements sent until then, which
// bench/run.sh times as the client's whole run, from its start to the last
// row written), and "<search>: count", from the same input to the
// count shown, whose yardstick is the count's statement. The last line is
// "peak memory\t<MB>".
//
//   card-list-bench --statements FOLDER [--light] [--searches]
//
// --light leaves out the commands that write (the untimed first run of
// bench/run.sh, which brings the register's pages into memory); --searches
// runs the log-in and the searches over every field only.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMap>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

#include "app/application.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/login_dialog.h"
#include "database/queries/card_list.h"
#include "database/register_conversion.h"
#include "records/replace/change_value.h"
#include "records/register_dialogs/person_match_dialogs.h"
#include "reports/report_unit.h"
#include "reports/statistics.h"
#include "reports/ui/statistics_window.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/text_helpers.h"
#include "common/ui/guarded_application.h"
#include "common/ui/window_progress_reporter.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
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
      keep(sql, values, QThread::currentThread() == QCoreApplication::instance()->thread());
    });
  }
  ~StatementLog() { DbConnection::setNewConnectionObserver({}); }
  // Takes every reading statement of the connection as the main thread's,
  // also those its waits run on a thread of their own (the list's windows).
  void followOnAnyThread(DbConnection &connection) {
    connection.setStatementObserver([this](const QString &sql, const QVariantList &values) { keep(sql, values, true); });
  }
  void clear(bool background = false) {
    const QMutexLocker lock(&mutex_);
    (background ? other_ : main_).clear();
  }
  // Writes the statements kept, or those given instead, or those kept that
  // contain a text, to folder/<file>.sql and forgets those kept; returns its
  // path. Where others go into that file, those kept go to
  // folder/<file>.sent.sql, to be read.
  QString write(const QString &folder, const QString &file, bool background, const QStringList &given = {},
                const QString &containing = {}) {
    const QMutexLocker lock(&mutex_);
    QStringList &statements = background ? other_ : main_;
    const auto put = [&folder](const QString &name, const QStringList &lines) {
      const QString path = QDir(folder).filePath(name);
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw DbError(QStringLiteral("cannot write ") + path);
      for (const QString &statement : lines)
        if (out.write((statement + QStringLiteral(";\n")).toUtf8()) < 0) throw DbError(QStringLiteral("cannot write ") + path);
      if (!out.flush()) throw DbError(QStringLiteral("cannot write ") + path);
      return path;
    };
    const QStringList chosen = !given.isEmpty()        ? given
                               : !containing.isEmpty() ? statements.filter(containing)
                                                       : statements;
    const QString path = put(file + QStringLiteral(".sql"), chosen);
    if (chosen != statements) put(file + QStringLiteral(".sent.sql"), statements);
    statements.clear();
    return path;
  }

 private:
  // Keeps a reading statement, its values written in, as the main thread's
  // or as another's.
  void keep(const QString &sql, const QVariantList &values, bool onMain) {
    const QString text = sql.trimmed();
    if (!text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
        !text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
      return;
    const QString statement = WithValues(text, values, backend_);
    const QMutexLocker lock(&mutex_);
    (onMain ? main_ : other_) << statement;
  }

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

// Forgets the process's most resident memory so far: VmHWM then counts
// from now.
void ResetPeakMemory() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

// What the engine's client runs beside an action: "read" statements through
// the client (none given: those the action sent, or those of them that
// contain a text), "write" statements through the engine's own tool, or the
// query of an "xlsx" workbook.
struct Yardstick {
  QString kind = QStringLiteral("read");
  QStringList statements;
  QString containing;
};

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
    ResetPeakMemory();
    log_.clear();
    cpu_ = CpuSeconds(false);
    processCpu_ = CpuSeconds(true);
    waited_ = WaitingSeconds();
    loginClock_.start();
    clock_.start();
  }

  // Times Input until the window has painted the list again, lets the
  // window settle and prints the action's line.
  // The yardstick, when given, is made once the input has had its effect.
  template <typename Input>
  void action(const QString &name, TForm1 &form, Input input, const std::function<Yardstick()> &yardstick = {}) {
    RunEvents(50);
    start();
    input();
    finish(name, form, yardstick);
  }

  // The end of an action begun by start(): the posted events run and the
  // grid paints its rows now, as the window does for the user.
  void finish(const QString &name, TForm1 &form, const std::function<Yardstick()> &yardstick = {}) {
    const Figures shown = painted(form);
    const Yardstick client = yardstick ? yardstick() : Yardstick{};
    const QString file = log_.write(folder_, fileName(name), false, client.statements, client.containing);
    RunEvents(400);
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%.0f\t%s\t%s\n", qPrintable(name), shown.wall, shown.cpu, shown.waited,
                shown.peak, qPrintable(file), qPrintable(client.kind));
    std::fflush(stdout);
  }

  // A search typed by Input, as two actions: the list shown with its first
  // cards (timed as action() times, its yardstick the statements the main
  // thread sent), and "<name>: count", timed from the same input to the
  // count shown ("Antal kort"), whose yardstick is the count's statement
  // on the counting thread and whose CPU time is the process's.
  template <typename Input>
  void search(const QString &name, TForm1 &form, RecordSet &cards, Input input) {
    RunEvents(50);
    log_.clear(true);
    start();
    input();
    const Figures shown = painted(form);
    // What found the first cards; the card view's reads come after.
    const QString file = log_.write(folder_, fileName(name), false);
    // The count comes back to the window thread as an event of its own.
    QElapsedTimer guard;
    guard.start();
    while (cards.Counting() && guard.elapsed() < 600000) RunEvents(2);
    QCoreApplication::sendPostedEvents();
    const double countWall = clock_.nsecsElapsed() / 1e9;
    const double countCpu = CpuSeconds(true) - processCpu_;
    const double countPeak = StatusMegabytes("VmHWM");
    mostResident_ = std::max(mostResident_, countPeak);
    log_.clear();
    const QString countFile = log_.write(folder_, fileName(name + QStringLiteral(": count")), true, {},
                                         QStringLiteral("SELECT COUNT(*), SUM("));
    RunEvents(400);
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%.0f\t%s\tshown\n", qPrintable(name), shown.wall, shown.cpu, shown.waited,
                shown.peak, qPrintable(file));
    std::printf("%s: count\t%.3f\t%.3f\t\t%.0f\t%s\tread\n", qPrintable(name), countWall, countCpu, countPeak,
                qPrintable(countFile));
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
    mostResident_ = std::max(mostResident_, StatusMegabytes("VmHWM"));
    std::printf("info panel figures shown, from the log-in (background)\t%.3f\t%.3f\t\t%.0f\t%s\tread\n", wall, cpu,
                StatusMegabytes("VmHWM"), qPrintable(file));
    std::fflush(stdout);
  }

  // The program's own connection: its statements are the main thread's
  // work wherever they run.
  void follow(DbConnection &connection) { log_.followOnAnyThread(connection); }

  // The most resident memory of any action.
  void peak() const { std::printf("peak memory\t%.0f\n", std::max(mostResident_, StatusMegabytes("VmHWM"))); }

 private:
  // An action's figures since start(), once the window has painted.
  struct Figures {
    double wall = 0;
    double cpu = 0;
    double waited = 0;
    double peak = 0;
  };
  // The posted events run and the grid paints its rows now, as the window
  // does for the user; the figures then.
  Figures painted(TForm1 &form) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form.DBGrid1->viewport()->repaint();
    const Figures figures{clock_.nsecsElapsed() / 1e9, CpuSeconds(false) - cpu_, WaitingSeconds() - waited_,
                          StatusMegabytes("VmHWM")};
    mostResident_ = std::max(mostResident_, figures.peak);
    return figures;
  }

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
  double mostResident_ = 0;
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

// The card's place, once counted (a title click shows the card before).
QString Place(const char *what) {
  Cards().WaitForPlace();
  return QStringLiteral("%1 (card at place %2 of %3)").arg(QLatin1String(what)).arg(Cards().RecNo()).arg(Cards().RecordCount());
}

// The client's yardstick of a title click: the list's window of 1,000 rows
// in its new order at the place of the card kept, read by one statement;
// for a column without a sort index, read without any index (as the
// engine reads it until the click has made one).
Yardstick SortedWindowAtPlace(bool withoutIndex) {
  Cards().WaitForPlace();
  const bool pg = frmDB()->ADOConnection1.backend() == DbBackend::PostgreSQL;
  Yardstick yardstick;
  if (withoutIndex && pg)
    yardstick.statements << QStringLiteral("SET enable_indexscan = off") << QStringLiteral("SET enable_indexonlyscan = off")
                         << QStringLiteral("SET enable_bitmapscan = off");
  const QString where = LastCardListWhere();
  yardstick.statements << QStringLiteral("SELECT * FROM QzData%1%2 ORDER BY %3 LIMIT 1000 OFFSET %4")
                              .arg(withoutIndex && !pg ? QStringLiteral(" NOT INDEXED") : QString(),
                                   where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                                   CurrentCardListOrderBy())
                              .arg(std::max(0, Cards().RecNo() - 1 - kCardListWindowRows / 2));
  return yardstick;
}

// Drags the scroll bar to a fraction of the list and clicks the row in the
// middle of the grid, as a caseworker selects a card there.
void ClickRowAt(TForm1 &form, double fraction) {
  ScrollTo(form, fraction);
  RunEvents(50);
  form.DBGrid1->viewport()->repaint();
  QAbstractItemView *grid = form.DBGrid1;
  const QModelIndex row = grid->indexAt(QPoint(5, grid->viewport()->height() / 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(row).center());
  RunEvents(400);
}

// A click on a title, untimed, and the card's place counted.
void Resorted(TForm1 &form, const QString &fieldName) {
  ClickTitle(form, fieldName);
  Cards().WaitForPlace();
  RunEvents(400);
}

// The dates of each year in UTFARDAT, GILTIGTFRM and GILTIGTTOM together.
QMap<int, qint64> DatesPerYear(DbConnection &db) {
  QMap<int, qint64> dates;
  for (const char *column : {"UTFARDAT", "GILTIGTFRM", "GILTIGTTOM"})
    for (const QVariantList &row :
         db.select(QStringLiteral("SELECT SUBSTR(%1, 1, 4), COUNT(*) FROM QzData WHERE %1 IS NOT NULL GROUP BY "
                                  "SUBSTR(%1, 1, 4)")
                       .arg(QLatin1String(column)))
             .rows) {
      bool ok = false;
      const int year = row.value(0).toString().toInt(&ok);
      if (ok && year > 0) dates[year] += row.value(1).toLongLong();
    }
  return dates;
}

// A value as an SQL literal.

// The fields of the bench's report, as its file names them.
const char *const kReportFields = "Enamn;Fnamn;Personnr;UtAdress;PostnrOrt;Telefon;Utfardat;GiltigtFrm;GiltigtTom;TillstNr";

// The report's item in the report menu, its file written first.
QAction *BenchReport(TForm1 &form) {
  QDir().mkpath(ReportFolder());
  QFile file(QDir(ReportFolder()).filePath(QStringLiteral("Bench.rep")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
  file.write(QByteArray("Fields=") + kReportFields + "\r\nPrintOut=Method=File\r\nLayout=Standard\r\n");
  file.close();
  form.BuildReportMenu();
  if (auto *menu = form.findChild<QMenu *>(QStringLiteral("pmReport")))
    for (QAction *item : menu->actions())
      if (item->data().toString() == QLatin1String("Bench")) return item;
  return nullptr;
}

}  // namespace

int main(int argc, char *argv[]) {
  GuardedApplication application(argc, argv);
  SetUpApplicationNames();
  InstallWindowProgressReporter();
  const QStringList args = application.arguments();
  const bool light = args.contains(QStringLiteral("--light"));
  const bool searchesOnly = args.contains(QStringLiteral("--searches"));
  const int at = args.indexOf(QStringLiteral("--statements"));
  const QString folder = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
  if (folder.isEmpty()) {
    std::fprintf(stderr, "usage: card-list-bench --statements FOLDER [--light] [--searches]\n");
    return 2;
  }
  QDir().mkpath(folder);
  const bool pg = qEnvironmentVariableIsSet("MORVIK_BENCH_PG");
  Bench bench(folder, pg ? DbBackend::PostgreSQL : DbBackend::SQLite);

  // What the dialogs and boxes of the command being run answer.
  std::function<int(QDialog *)> answerDialog;
  bool answerOk = false;
  QString chosenFile;
  UiHook hook;
  hook.messageBox = [&answerOk](const QString &text, const QString &, unsigned flags, unsigned) {
    std::fprintf(stderr, "card-list-bench: message: %s\n", qPrintable(text));
    return answerOk ? 1 : UnattendedMessageBoxAnswer(flags);
  };
  hook.modalDialog = [&bench, &answerDialog](QDialog *dialog) {
    if (auto *login = dynamic_cast<TdlgLogIn *>(dialog)) {
      bench.start();
      login->btOKClick();
      return login->result();
    }
    if (answerDialog) return answerDialog(dialog);
    std::fprintf(stderr, "card-list-bench: dialog %s refused\n", qPrintable(dialog->objectName()));
    return int(QDialog::Rejected);
  };
  hook.chooseFiles = [&chosenFile](const FileChooserRequest &) { return QStringList{chosenFile}; };
  SetUiHook(hook);

  ProgramStart started = StartProgram(StartOptions{});
  if (started.outcome != StartOutcome::Running || !frmDB() || !Cards().Active()) {
    std::fprintf(stderr, "card-list-bench: the program did not start on the register\n");
    return 1;
  }
  TForm1 &form = *started.window;
  form.resize(1024, 700);
  DbConnection &db = frmDB()->ADOConnection1;
  bench.follow(db);
  // The telephone, shown by default, has no sort index until a click on its
  // title makes one: each run starts without.
  db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_sort_telefon"));
  bench.finish(QStringLiteral("log-in to list shown"), form);
  bench.infoFigures(form);

  // The search over every field ("Alla fält"): words no card holds, rare
  // and common words, one that begins nearly every card's town, pieces that
  // begin no word, one and two letters, and two words. Each through the
  // window: the list shown with its first cards, then its count.
  const auto searchEveryField = [&] {
    form.CardList->SetFilterField(QString(), form.btFilter[0], false);
    const QStringList everyField{QStringLiteral("zzz"),     QStringLiteral("Abel"),      QStringLiteral("älmhult"),
                                 QStringLiteral("909 39"),  QStringLiteral("Lars"),      QStringLiteral("ÖBERG"),
                                 QStringLiteral("Lars Storgatan"), QStringLiteral("Växjö"), QStringLiteral("Storgatan"),
                                 QStringLiteral("torgatan"), QStringLiteral("äxjö"),     QStringLiteral("q"),
                                 QStringLiteral("zq"),      QStringLiteral("an"),        QStringLiteral("Ö")};
    for (const QString &text : everyField) {
      const QString name = QStringLiteral("Alla fält \"%1\"").arg(text);
      bench.search(name, form, Cards(), [&] { TypeSearch(form, text); });
      std::printf("#\t%s: %d cards\n", qPrintable(name), Cards().RecordCount());
    }
  };

  if (searchesOnly) {
    Resorted(form, QStringLiteral("ENAMN"));
    searchEveryField();
    bench.peak();
    started.window.reset();
    CloseDatabase();
    return 0;
  }

  const auto window = [] { return SortedWindowAtPlace(false); };
  bench.action(QStringLiteral("header click Förnamn"), form, [&] { ClickTitle(form, QStringLiteral("FNAMN")); }, window);
  std::printf("#\t%s\n", qPrintable(Place("after the header click")));
  bench.action(QStringLiteral("header click again (reverse)"), form, [&] { ClickTitle(form, QStringLiteral("FNAMN")); },
               window);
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
  bench.action(QStringLiteral("header click Efternamn"), form, [&] { ClickTitle(form, QStringLiteral("ENAMN")); },
               window);
  form.CardList->SetFilterField(QStringLiteral("Enamn"), form.btFilter[0], false);
  bench.action(QStringLiteral("surname search Berg"), form, [&] { TypeSearch(form, QStringLiteral("Berg")); });
  bench.action(QStringLiteral("search cleared"), form, [&] { TypeSearch(form, QString()); });

  searchEveryField();
  TypeSearch(form, QString());
  RunEvents(400);
  form.CardList->SetFilterField(QStringLiteral("Enamn"), form.btFilter[0], false);

  // A card far down, selected by a click, and a search that keeps it.
  ClickRowAt(form, 0.99);
  bench.action(QStringLiteral("search keeping a card far down"), form, [&] { form.btSok->click(); });
  std::printf("#\t%s\n", qPrintable(Place("after the search")));

  // A column without a sort index: the first click makes it (its yardstick
  // the client's window read without one), the reverse reads it.
  bench.action(QStringLiteral("header click Telefon (no sort index: made)"), form,
               [&] { ClickTitle(form, QStringLiteral("TELEFON")); }, [] { return SortedWindowAtPlace(true); });
  std::printf("#\t%s\n", qPrintable(Place("after the click on Telefon")));
  bench.action(QStringLiteral("header click Telefon again (reverse)"), form,
               [&] { ClickTitle(form, QStringLiteral("TELEFON")); }, window);
  std::printf("#\t%s\n", qPrintable(Place("after the reverse")));

  // A card in the middle of the first-name order, kept across a click on
  // the surname's title: the click on "Förnamn" brings it back to the
  // middle of that order. Its window is shown at once; how long its place
  // takes to count in the background, a second such click says.
  Resorted(form, QStringLiteral("FNAMN"));
  ClickRowAt(form, 0.5);
  Resorted(form, QStringLiteral("ENAMN"));
  bench.action(QStringLiteral("title click, card kept in the middle"), form,
               [&] { ClickTitle(form, QStringLiteral("FNAMN")); }, window);
  std::printf("#\t%s\n", qPrintable(Place("after the title click with the card kept in the middle")));
  {
    Resorted(form, QStringLiteral("ENAMN"));
    QElapsedTimer counting;
    counting.start();
    ClickTitle(form, QStringLiteral("FNAMN"));
    Cards().WaitForPlace();
    std::printf("#\tthe card's place after that click counted in the background in %.3f s (card at place %d of %d)\n",
                counting.nsecsElapsed() / 1e9, Cards().RecNo(), Cards().RecordCount());
  }

  // "Statistik...": the window opened on a day of a year that holds many
  // dates, in a register whose first year holds the most (the window counts
  // the year it shows; the yardstick is the client counting that year),
  // then the busiest year by application date chosen in it.
  const QMap<int, qint64> dates = DatesPerYear(db);
  const int firstYear = StatisticsYearRange(db, dates.isEmpty() ? 2000 : dates.lastKey()).first;
  int shownYear = firstYear;
  for (auto it = dates.cbegin(); it != dates.cend(); ++it)
    if (it.key() != firstYear && (shownYear == firstYear || it.value() > dates.value(shownYear))) shownYear = it.key();
  bool firstLargest = true;
  for (const qint64 count : dates) firstLargest = firstLargest && count <= dates.value(firstYear);
  std::printf("#\tStatistik: the first year %d holds %lld dates (%s), the window opens on a day of %d (%lld dates)\n",
              firstYear, static_cast<long long>(dates.value(firstYear)),
              firstLargest ? "the most of any year" : "NOT the most of any year", shownYear,
              static_cast<long long>(dates.value(shownYear)));
  SetClock([shownYear] { return QDateTimeToDateTime(QDateTime(QDate(shownYear, 6, 15), QTime(10, 0))); });
  const QString busiest = db.selectValue(QStringLiteral("SELECT SUBSTR(UTFARDAT, 1, 4) FROM QzData WHERE UTFARDAT IS NOT "
                                                        "NULL GROUP BY SUBSTR(UTFARDAT, 1, 4) ORDER BY COUNT(*) DESC"))
                              .toString();
  answerDialog = [&](QDialog *dialog) {
    auto *window = dynamic_cast<TdlgStatistik *>(dialog);
    if (!window) return int(QDialog::Rejected);
    // The hook stands in for exec(): the window is shown and painted here,
    // as exec() would, before the clock stops.
    const auto shown = [window] {
      window->show();
      QApplication::processEvents();
      window->repaint();
    };
    shown();
    bench.finish(QStringLiteral("Statistik, largest first year"), form, [shownYear] {
      return Yardstick{QStringLiteral("read"), {}, QStringLiteral("'%1-'").arg(shownYear)};
    });
    bench.start();
    window->cbYear->setCurrentIndex(window->cbYear->findText(busiest));
    shown();
    bench.finish(QStringLiteral("Statistik: the year %1").arg(busiest), form);
    return int(QDialog::Rejected);
  };
  RunEvents(50);
  bench.start();
  form.Command(QStringLiteral("Statistik1"))->trigger();
  answerDialog = nullptr;
  SetClock({});

  if (!light) {
    // "Ersätt..." of the signature on every card listed, to its other case;
    // the yardstick's one UPDATE turns it back.
    const bool lower = db.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE SIGNATUR = 'hl'")).toLongLong() > 0;
    const QString from = lower ? QStringLiteral("hl") : QStringLiteral("HL");
    const QString to = lower ? QStringLiteral("HL") : QStringLiteral("hl");
    answerDialog = [&](QDialog *dialog) {
      auto *replace = dynamic_cast<TdlgChangeValue *>(dialog);
      if (!replace) return int(QDialog::Rejected);
      replace->cbFields->setCurrentIndex(replace->cbFields->findText(GetFieldCaption(QStringLiteral("Signatur"))));
      replace->ComboBox1->setCurrentText(from);
      replace->ComboBox2->setCurrentText(to);
      replace->ckWhole->setChecked(true);
      replace->ckCase->setChecked(true);
      replace->ckOnlyMatching->setChecked(false);
      RunEvents(50);
      bench.start();
      return int(QDialog::Accepted);
    };
    answerOk = true;
    form.Command(QStringLiteral("Ersttvrdeglobalt1"))->trigger();
    answerOk = false;
    answerDialog = nullptr;
    const QString where = LastCardListWhere();
    bench.finish(QStringLiteral("Ersätt... the signature on every card"), form, [&] {
      return Yardstick{QStringLiteral("write"),
                       {QStringLiteral("UPDATE QzData SET SIGNATUR = %1 WHERE (SIGNATUR = %2)%3")
                            .arg(QuotedStrIf(from, true), QuotedStrIf(to, true),
                                 where.isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')'))}};
    });
    std::printf("#\t%s\n", qPrintable(QStringLiteral("the signature %1 of %2 cards became %3")
                                           .arg(from)
                                           .arg(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE SIGNATUR = ?"), {to})
                                                    .toLongLong())
                                           .arg(to)));

    // "Synkronisera personer..." on surname, first name, personal number
    // and telephone, merging without asking: the whole register read in
    // the key columns' order. The yardstick is the client's one ordered
    // read of the same rows.
    const QStringList syncColumns{QStringLiteral("Enamn"), QStringLiteral("Fnamn"), QStringLiteral("Personnr"),
                                  QStringLiteral("Telefon")};
    answerDialog = [&](QDialog *dialog) {
      auto *choice = dynamic_cast<TdlgSetFindPerson *>(dialog);
      if (!choice) return int(QDialog::Rejected);
      QStringList captions;
      for (const QString &column : syncColumns) captions << GetFieldCaption(column);
      for (int i = 0; i < choice->cklbFields->count(); ++i) {
        QListWidgetItem *item = choice->cklbFields->item(i);
        item->setCheckState(captions.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
      }
      choice->rbSure->setChecked(true);
      RunEvents(50);
      bench.start();
      return int(QDialog::Accepted);
    };
    answerOk = true;
    form.Command(QStringLiteral("miSynchronizePersons"))->trigger();
    answerOk = false;
    answerDialog = nullptr;
    bench.finish(QStringLiteral("Synkronisera personer"), form, [&] {
      QStringList nonEmpty, order;
      for (const QString &column : syncColumns) {
        nonEmpty << column + QStringLiteral(" <> ''");
        order << QStringLiteral("UPPER(%1)").arg(column);
      }
      return Yardstick{QStringLiteral("read"),
                       {QStringLiteral("SELECT id_kort, id_person, %1 FROM QzData WHERE %2 ORDER BY %3, id_kort DESC")
                            .arg(syncColumns.join(QStringLiteral(", ")), nonEmpty.join(QStringLiteral(" AND ")),
                                 order.join(QStringLiteral(", ")))}};
    });

    // A report of every card to an Excel workbook.
    QAction *report = BenchReport(form);
    chosenFile = QDir(folder).filePath(QStringLiteral("report.xlsx"));
    QFile::remove(chosenFile);
    if (report) {
      bench.action(QStringLiteral("report of all cards to .xlsx"), form, [&] { report->trigger(); }, [] {
        return Yardstick{QStringLiteral("xlsx"),
                         {QStringLiteral("SELECT %1 FROM QzData").arg(QString::fromLatin1(kReportFields).replace(QLatin1Char(';'), QStringLiteral(", ")))}};
      });
      std::printf("#\treport.xlsx: %lld bytes\n", static_cast<long long>(QFileInfo(chosenFile).size()));
    }

    // "Packa och reparera"; the yardstick is what the engine's own tools do.
    bench.action(QStringLiteral("Packa och reparera"), form,
                 [&] { form.Command(QStringLiteral("Packaochreparera1"))->trigger(); }, [pg] {
                   Yardstick yardstick{QStringLiteral("write"), {}};
                   if (!pg) {
                     yardstick.statements << QStringLiteral("PRAGMA integrity_check") << QStringLiteral("VACUUM");
                     return yardstick;
                   }
                   yardstick.statements << QStringLiteral(
                       "UPDATE QzData SET PFILTER = 1 WHERE ID_KORT IN (select max(ii.ID_KORT) from QzData ii group by "
                       "ii.ID_PERSON) AND (PFILTER IS NULL OR PFILTER <> 1)");
                   for (const QString &table : ConvertedTables()) yardstick.statements << QStringLiteral("VACUUM (ANALYZE) ") + table;
                   return yardstick;
                 });
  }

  bench.peak();
  started.window.reset();
  CloseDatabase();
  return 0;
}
