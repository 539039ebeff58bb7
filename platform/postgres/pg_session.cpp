/*
 * Reaches through Qt's driver handles to libpq, to read a session's state and to cancel its
 * statements. Both cancelling classes take a PGcancel while they are constructed and send it from
 * a thread of their own, so that thread never touches the PGconn another thread may be waiting in.
 * PgStatementCancel sends one request and may leave it behind; PgCancelWhile repeats its request
 * and waits for its thread at the end.
 */
#include "platform/postgres/pg_session.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Qt names the handles' types by libpq's struct tags ("pg_conn*"), or by
// its typedefs.
bool NamedAs(const QVariant &handle, const char *tag, const char *name) {
  // The type name is the only guard before the casts below, which would misread the handle of
  // another driver.
  return handle.isValid() && (qstrcmp(handle.typeName(), tag) == 0 || qstrcmp(handle.typeName(), name) == 0);
}

PGconn *ConnectionOf(const QVariant &handle) {
  // The variant stores the pointer itself, so constData() points to a PGconn pointer and is read
  // through once.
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

// Freed with its last owner, which may be the sending thread after the PgStatementCancel is gone.
struct PgStatementCancel::Request {
  explicit Request(PGcancel *cancel) : cancel(cancel) {}
  ~Request() { PQfreeCancel(cancel); }
  Request(const Request &) = delete;
  Request &operator=(const Request &) = delete;
  PGcancel *cancel;
  std::atomic<bool> answered{false};
};

PgStatementCancel::PgStatementCancel(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || PQstatus(connection) != CONNECTION_OK) return;
  if (PGcancel *cancel = PQgetCancel(connection)) request_ = std::make_shared<Request>(cancel);
  socket_ = PQsocket(connection);
}

PgStatementCancel::~PgStatementCancel() {
  if (!sender_.joinable()) return;
  // Once answered is set the thread has nothing left to do, so joining is brief; otherwise joining
  // could wait as long as the server stays silent. A joinable sender_ implies a request_, since
  // Cancel starts no thread without one.
  if (request_->answered.load())
    sender_.join();
  else
    sender_.detach();  // it owns its share of the request
}

void PgStatementCancel::Cancel() {
  if (!request_ || sender_.joinable()) return;
  // The lambda copies the shared pointer and not this, which is what makes detaching possible.
  sender_ = std::thread([request = request_] {
    char error[256];
    // A request that cannot be sent (the server refuses the connection)
    // has ended too: it can reach nothing later.
    PQcancel(request->cancel, error, int(sizeof error));
    request->answered.store(true);
  });
}

bool PgStatementCancel::Pending() const { return sender_.joinable() && !request_->answered.load(); }

void PgStatementCancel::ShutDown() {
  // Shut down but not closed: the descriptor still belongs to libpq, which closes it with the
  // connection.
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
      // watch holds this mutex except while it waits, so the destructor waits out a running stop_
      // or PQcancel. The PGcancel may be freed only after the join.
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    PQfreeCancel(cancel_);
  }

  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives false on a timeout, which is the moment to ask stop_, and true once done_ is
    // set, which ends the loop without another request. stop_ therefore runs on the watcher's
    // thread.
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
  // Declared last so that the other members are ready before the thread starts to use them.
  std::thread thread_;
};

PgCancelWhile::PgCancelWhile(const QVariant &connectionHandle, std::function<bool()> stop) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || !stop) return;
  if (PGcancel *cancel = PQgetCancel(connection)) watcher_ = new Watcher(cancel, std::move(stop));
}

PgCancelWhile::~PgCancelWhile() { delete watcher_; }
