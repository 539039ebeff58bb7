// An Excel workbook (.xlsx) written by libxlsxwriter in its constant-memory
// mode: rows go to a temporary file in the given folder as they are written
// (in order, row after row), so a large sheet never sits in memory.
#pragma once

#include <QString>

namespace platform {

class XlsxWorkbook {
 public:
  // Nothing is written to fileName before close().
  XlsxWorkbook(const QString &fileName, const QString &tempFolder);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook &) = delete;
  XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

  // Each call returns false after the first failure; errorText() says why.
  bool addSheet(const QString &name);
  // Width in characters of the default font.
  bool setColumnWidth(int column, double width);
  // The text as a string cell (never a number or formula).
  bool writeString(int row, int column, const QString &text, bool bold = false);
  // Writes the file; false when that failed.
  bool close();
  // The library's own words on the first failure.
  const QString &errorText() const { return error_; }
  // The system's error number of a failure in writing a file (a full disk),
  // 0 when the failure was none.
  int systemError() const { return systemError_; }

 private:
  bool fail(int code);
  struct Impl;
  Impl *impl_;
  QString error_;
  int systemError_ = 0;
};

}  // namespace platform
