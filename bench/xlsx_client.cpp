// bench/xlsx-client: the workbook half of make bench's yardstick for a
// report to an Excel file. Reads rows of TAB-separated values from standard
// input (as the engine's command-line client prints them: the captions
// first) and writes them with libxlsxwriter, in its constant-memory mode,
// to FILE: a sheet "Data", the captions in bold in row 1, one string cell
// per value, as the program's report does. Prints the rows written.
//
//   sqlite3 -tabs -header REGISTER 'SELECT ...' | xlsx-client FILE
#include <xlsxwriter.h>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xlsx-client FILE < rows\n");
    return 2;
  }
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook *workbook = workbook_new_opt(argv[1], &options);
  if (!workbook) {
    std::fprintf(stderr, "xlsx-client: cannot write %s\n", argv[1]);
    return 1;
  }
  lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Data");
  lxw_format *bold = workbook_add_format(workbook);
  format_set_bold(bold);
  std::string line;
  lxw_row_t row = 0;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lxw_col_t column = 0;
    std::string::size_type start = 0;
    while (true) {
      const std::string::size_type end = line.find('\t', start);
      const std::string value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!value.empty()) worksheet_write_string(sheet, row, column, value.c_str(), row == 0 ? bold : nullptr);
      if (end == std::string::npos) break;
      start = end + 1;
      ++column;
    }
    ++row;
  }
  if (workbook_close(workbook) != LXW_NO_ERROR) {
    std::fprintf(stderr, "xlsx-client: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%u\n", row);
  return 0;
}
