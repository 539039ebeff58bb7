// convert_worker <source connection string> <target description> <user>
//                <password> <table> <row>
// Converts the source register to the target (a missing SQLite file is made
// without asking) and kills itself with SIGKILL once <row> rows of <table>
// have been copied: no destructor, no rollback runs. Exit code 0 when the
// conversion completed, 1 when it failed.
#include <csignal>
#include <cstdio>

#include <QCoreApplication>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "database/db_connection.h"
#include "database/register_conversion.h"
#include "platform/c_numbers.h"

namespace {

class KillAtRow : public ConversionObserver {
 public:
  KillAtRow(QString table, qint64 row) : table_(std::move(table)), row_(row) {}
  void RowsCopied(const QString &table, qint64 rows) override {
    if (row_ > 0 && rows >= row_ && table.compare(table_, Qt::CaseInsensitive) == 0) std::raise(SIGKILL);
  }

 private:
  QString table_;
  qint64 row_;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  platform::UseCNumbers();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 7) {
    std::fprintf(stderr, "usage: convert_worker <source> <target> <user> <password> <table> <row>\n");
    return 2;
  }
  UiHook hook;
  hook.messageBox = [](const QString &text, const QString &, unsigned flags, unsigned) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return (flags & kMbButtonMask) == MB_YESNO ? IDYES : IDOK;
  };
  SetUiHook(hook);
  try {
    DbConnection source;
    source.open(args.at(1), DbConnection::OpenMode::ReadOnly);
    KillAtRow observer(args.at(5), args.at(6).toLongLong());
    return ConvertDatabase(source, args.at(2), args.at(3), args.at(4), &observer) ? 0 : 1;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
