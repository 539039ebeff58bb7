// Feeds arbitrary bytes to the report definition reader and writes what it
// read back out, reading that again.
#include <QByteArray>
#include <cstdint>

#include "reports/report_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const ReportDefinition first = ParseReportDefinition(bytes);
  (void)ReportOutputKind(first);
  (void)ParseReportDefinition(ReportDefinitionText(first));
  return 0;
}
