// The tests run under the locale of an office's desktop, LANG=sv_SE.UTF-8.
// Every program sets the C library's numbers back to the C form once its
// application object exists (the tests' own main too): what printf, scanf
// and strtod write and read has a decimal point, while the character type,
// the collation and Qt's Swedish formats stay the user's.
#include <gtest/gtest.h>

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

TEST(numbers, CFormUnderTheSwedishLocale) {
  // The world the tests make for themselves, on any machine.
  ASSERT_EQ(qgetenv("LANG"), QByteArray("sv_SE.UTF-8")) << "ctest sets the tests' locale (build/TestLocale.cmake)";
  ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "sv_SE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "sv_SE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "sv_SE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

  // The C library's numbers, both ways.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %g %.4f %.1e", 0.7, 30.7109375, 1234.5, 0.25);
  EXPECT_STREQ(text, "0.70 30.7109 1234.5000 2.5e-01");
  EXPECT_EQ(std::to_string(0.5), "0.500000");
  char *end = nullptr;
  EXPECT_EQ(std::strtod("0.75;", &end), 0.75);
  EXPECT_EQ(*end, ';');
  double read = 0;
  EXPECT_EQ(std::sscanf("2.5", "%lf", &read), 1);
  EXPECT_EQ(read, 2.5);
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");

  // What stays Swedish: the C library's character type and collation,
  // Qt's system locale, its dates and its collation.
  wchar_t wide[8] = {};
  EXPECT_EQ(std::mbstowcs(wide, "Öl", 8), size_t(2));
  EXPECT_EQ(wide[0], L'Ö');
  EXPECT_GT(std::strcoll("Öberg", "Zorn"), 0);
  const QLocale system = QLocale::system();
  EXPECT_EQ(system.name(), QStringLiteral("sv_SE"));
  EXPECT_EQ(system.toString(0.5), QStringLiteral("0,5"));
  EXPECT_EQ(system.toString(QDate(2026, 12, 17), QStringLiteral("dddd d MMMM")), QStringLiteral("torsdag 17 december"));
  EXPECT_GT(QCollator(system).compare(QStringLiteral("Öberg"), QStringLiteral("Zorn")), 0);
}
