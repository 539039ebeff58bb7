// The start-up looks for the plug-ins: the pad's library in the program
// folder's "Plugin" folder (the tests' own pad plug-in), the camera plug-ins
// and the PDF pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/main_window.h"
#include "app/startup.h"
#include "capture/pdf_import.h"
#include "capture/plugins/canon_plugin.h"
#include "capture/plugins/epad_plugin.h"
#include "database/register/data_module.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/ui_recorder.h"

TEST(startup, LoadPluginsFindsThePadInThePluginFolder) {
  struct Case {
    const char *what;
    bool withPad;
  } cases[] = {{"pad library", true}, {"empty Plugin folder", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetEpadPlugin();
    ResetCanonPlugins();
    UnloadPdfPlugin();
    const QString folder = QDir(PrepareStartFolder()).absolutePath() + QLatin1Char('/');
    const QString plugin = folder + QStringLiteral("Plugin/");
    QDir(plugin).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(plugin));
    if (c.withPad) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_TEST_CAPTURE_PLUGIN_DIR "/test_pad_stream.so"),
                              plugin + QStringLiteral("vxPlugin_ePad.so")));
      // Any file under the camera plug-ins' names: they are only looked for.
      for (const char *name : {"vxPlugin_Canon.so", "vxPlugin_CanonQZ_CL", "vxPlugin_CanonEOS.so"}) {
        QFile file(plugin + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      }
    }
    UiRecorder ui;
    AnswerLogin(ui, QStringLiteral("anna"));
    ProgramStart start = StartProgram(StartOptions());
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    EXPECT_TRUE(EpadPluginChecked());
    EXPECT_EQ(EpadPluginFound(), c.withPad);
    if (c.withPad) {
      EXPECT_EQ(EpadPluginFolder(), plugin);
    }
    EXPECT_EQ(CanonCdPluginFound(), c.withPad);
    EXPECT_EQ(CanonQzPluginFound(), c.withPad);
    EXPECT_EQ(CanonEosPluginFound(), c.withPad);
    EXPECT_TRUE(PdfPluginChecked());
    EXPECT_TRUE(ui.boxes().empty());
    start.window.reset();
    CloseDatabase();
  }
  ResetEpadPlugin();
  ResetCanonPlugins();
}
