// The typed errors that a routine lets reach its caller. UI entry points
// catch AppError and show its message; nothing else is thrown on purpose.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class AppError : public std::exception {
 public:
  explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString &message() const noexcept { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }
  // What a person is told: the message, unless a kind of error words it
  // itself (a database error says its kind in Swedish and leaves the
  // engine's own text to the log).
  virtual QString userMessage() const { return message_; }

 private:
  QString message_;
  QByteArray utf8_;
};

// A text that is not the number, date, colour or format it should be.
class ConversionError : public AppError {
 public:
  using AppError::AppError;
};

// A file that cannot be read, written, found or replaced.
class FileError : public AppError {
 public:
  using AppError::AppError;
};

// A field or item number out of range.
class IndexError : public AppError {
 public:
  using AppError::AppError;
};
