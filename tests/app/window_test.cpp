/*
 * Shows the main window, lets pending events run, and checks the caption, the application's names
 * and that a picture of the window was saved to a file.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/application.h"
#include "app/main_window.h"
#include "tests/support/test_support.h"

TEST(window, DesignCaptionAndNames) {
  SetUpApplicationNames();
  TForm1 form;
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Morvik"));  // the design caption
  EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Morvik 3"));
  EXPECT_EQ(QApplication::organizationName(), QStringLiteral("Dravonic"));
  const QString shot = SaveTestShot(&form);
  EXPECT_TRUE(QFile::exists(shot));
}
