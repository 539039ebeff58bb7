// Pictures compared with a golden picture kept in tests/fixtures/golden/.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>

#include "tests/support/test_support.h"

// Same size, and at most 0.5 % of the pixels differing by more than 24 in
// any channel (JPEG decoders and smoothing may differ by a little).
inline ::testing::AssertionResult MatchesGolden(const QImage &actual, const QString &goldenName) {
  const QImage golden(FixturePath(QStringLiteral("golden/") + goldenName));
  if (golden.isNull()) return ::testing::AssertionFailure() << "no golden " << goldenName.toStdString();
  if (golden.size() != actual.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", golden "
                                         << golden.width() << "x" << golden.height();
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage g = golden.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const auto *rowG = reinterpret_cast<const QRgb *>(g.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (std::abs(qRed(rowA[x]) - qRed(rowG[x])) > 24 || std::abs(qGreen(rowA[x]) - qGreen(rowG[x])) > 24 ||
          std::abs(qBlue(rowA[x]) - qBlue(rowG[x])) > 24)
        ++differing;
    }
  }
  if (differing * 200 > qint64(a.width()) * a.height())
    return ::testing::AssertionFailure() << differing << " pixels differ from " << goldenName.toStdString();
  return ::testing::AssertionSuccess();
}
