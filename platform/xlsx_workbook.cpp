/*
 * Wraps a libxlsxwriter workbook and turns its error codes into booleans with a stored text. The
 * constructor opens the workbook, addSheet picks the sheet that later widths and strings go to,
 * and close() writes the file. A failure sets the failed flag in Impl, which makes the later calls
 * return false and close() discard the workbook. The sheet and format belong to the workbook, so
 * close() must come last.
 */
#include "platform/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <QByteArray>

#include <cerrno>

namespace platform {

struct XlsxWorkbook::Impl {
  QByteArray fileName;
  QByteArray tempFolder;
  lxw_workbook *workbook = nullptr;
  lxw_worksheet *sheet = nullptr;
  lxw_format *bold = nullptr;
  bool failed = false;
};

XlsxWorkbook::XlsxWorkbook(const QString &fileName, const QString &tempFolder) : impl_(new Impl) {
  impl_->fileName = fileName.toUtf8();
  impl_->tempFolder = tempFolder.toUtf8();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  // An empty folder becomes null, which leaves the choice to the library.
  options.tmpdir = impl_->tempFolder.isEmpty() ? nullptr : impl_->tempFolder.data();
  impl_->workbook = workbook_new_opt(impl_->fileName.constData(), &options);
  if (!impl_->workbook) {
    impl_->failed = true;
    error_ = QStringLiteral("Arbetsboken kunde inte skapas.");
    return;
  }
  impl_->bold = workbook_add_format(impl_->workbook);
  if (impl_->bold) format_set_bold(impl_->bold);
}

XlsxWorkbook::~XlsxWorkbook() {
  // A workbook never closed is freed without writing anything.
  if (impl_->workbook) lxw_workbook_free(impl_->workbook);
  delete impl_;
}

bool XlsxWorkbook::fail(int code) {
  // Read first, since the calls below may overwrite errno.
  const int systemError = errno;
  impl_->failed = true;
  error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)));
  // The library reports a refused write as a file or zip error; errno says
  // why.
  switch (static_cast<lxw_error>(code)) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      systemError_ = systemError;
      break;
    default:
      break;
  }
  // False lets callers end with "code == LXW_NO_ERROR || fail(code)".
  return false;
}

bool XlsxWorkbook::addSheet(const QString &name) {
  if (impl_->failed) return false;
  const QByteArray utf8 = name.toUtf8();
  // libxlsxwriter gives null for an invalid or duplicate name, which ends the use of the whole
  // workbook, not just of this sheet.
  impl_->sheet = workbook_add_worksheet(impl_->workbook, utf8.constData());
  if (!impl_->sheet) {
    impl_->failed = true;
    error_ = QStringLiteral("Bladet kunde inte skapas.");
    return false;
  }
  return true;
}

bool XlsxWorkbook::setColumnWidth(int column, double width) {
  if (impl_->failed || !impl_->sheet) return false;
  const lxw_error code = worksheet_set_column(impl_->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
  return code == LXW_NO_ERROR || fail(code);
}

bool XlsxWorkbook::writeString(int row, int column, const QString &text, bool bold) {
  if (impl_->failed || !impl_->sheet) return false;
  const QByteArray utf8 = text.toUtf8();
  const lxw_error code = worksheet_write_string(impl_->sheet, lxw_row_t(row), lxw_col_t(column),
                                                utf8.constData(), bold ? impl_->bold : nullptr);
  return code == LXW_NO_ERROR || fail(code);
}

bool XlsxWorkbook::close() {
  if (!impl_->workbook) return false;
  lxw_workbook *workbook = impl_->workbook;
  // workbook_close frees the workbook even when it fails, so the pointer is cleared first;
  // otherwise the destructor would free it again.
  impl_->workbook = nullptr;
  if (impl_->failed) {
    lxw_workbook_free(workbook);
    return false;
  }
  const lxw_error code = workbook_close(workbook);
  return code == LXW_NO_ERROR || fail(code);
}

}  // namespace platform
