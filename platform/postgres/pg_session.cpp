#include "platform/postgres/pg_session.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Qt names the handles' types by libpq's struct tags ("pg_conn*"), or by
// its typedefs.
bool NamedAs(const QVariant &handle, const char *tag, const char *name) {
  return handle.isValid() && (qstrcmp(handle.typeName(), tag) == 0 || qstrcmp(handle.typeName(), name) == 0);
}

PGconn *ConnectionOf(const QVariant &handle) {
  return NamedAs(handle, "pg_conn*", "PGconn*") ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

PGresult *ResultOf(const QVariant &handle) {
  return NamedAs(handle, "pg_result*", "PGresult*") ? *static_cast<PGresult *const *>(handle.constData()) : nullptr;
}

}  // namespace

bool PgTransactionFailed(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection && PQtransactionStatus(connection) == PQTRANS_INERROR;
}

bool PgConnectionLost(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection && PQstatus(connection) == CONNECTION_BAD;
}

QString PgCommandTag(const QVariant &resultHandle) {
  PGresult *result = ResultOf(resultHandle);
  return result ? QString::fromUtf8(PQcmdStatus(result)) : QString();
}

int PgSocketOf(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection ? PQsocket(connection) : -1;
}

PgStatementCancel::PgStatementCancel(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || PQstatus(connection) != CONNECTION_OK) return;
  cancel_ = PQgetCancel(connection);
  socket_ = PQsocket(connection);
}

PgStatementCancel::~PgStatementCancel() {
  if (cancel_) PQfreeCancel(static_cast<PGcancel *>(cancel_));
}

void PgStatementCancel::Cancel() {
  auto *cancel = static_cast<PGcancel *>(cancel_);
  cancel_ = nullptr;
  if (!cancel) return;
  // The request opens a connection of its own, which a server that does not
  // answer may hold for long: the thread owns the cancel object from now on.
  std::thread([cancel] {
    char error[256];
    PQcancel(cancel, error, int(sizeof error));
    PQfreeCancel(cancel);
  }).detach();
}

void PgStatementCancel::ShutDown() {
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
  socket_ = -1;
}

namespace {

// How often the watcher asks `stop`.
constexpr std::chrono::milliseconds kCancelPoll{50};

}  // namespace

struct PgCancelWhile::Watcher {
  Watcher(PGcancel *cancel, std::function<bool()> stop)
      : cancel_(cancel), stop_(std::move(stop)), thread_([this] { watch(); }) {}
  ~Watcher() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    PQfreeCancel(cancel_);
  }

  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kCancelPoll, [this] { return done_; })) {
      if (!stop_()) continue;
      char error[256];
      // A cancel that cannot be sent leaves the statement to run on; the
      // next poll tries again.
      PQcancel(cancel_, error, int(sizeof error));
    }
  }

  PGcancel *cancel_;
  std::function<bool()> stop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

PgCancelWhile::PgCancelWhile(const QVariant &connectionHandle, std::function<bool()> stop) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || !stop) return;
  if (PGcancel *cancel = PQgetCancel(connection)) watcher_ = new Watcher(cancel, std::move(stop));
}

PgCancelWhile::~PgCancelWhile() { delete watcher_; }
