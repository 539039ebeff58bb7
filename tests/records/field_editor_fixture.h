// A card editor whose data fields "18", "19" and "20" are set up from a
// "properties.cfg" the test writes, and closed again to read back what it
// wrote.
#pragma once

#include "tests/records/card_print_fixture.h"

#include <QLineEdit>
#include <memory>

#include "records/editor/edit_kort.h"

class FieldEditorTest : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    RegisterUnit().ActiveExtraFields = QStringLiteral("Extra1\tExtra2\tExtra3");
  }
  void TearDown() override {
    editor_.reset();
    RegisterUnit().ActiveExtraFields.clear();
    CardPrintTest::TearDown();
  }
  // An editor whose three data fields have the lines.
  TdlgEditKort &open(const QByteArray &lines) {
    editor_.reset();
    EXPECT_TRUE(WriteFileBytes(cfg(), lines));
    editor_ = std::make_unique<TdlgEditKort>(EditorOptions(), EditorPages());
    editor_->PrepareExtraFields(RegisterUnit().ActiveExtraFields);
    return *editor_;
  }
  // Closes the editor: the definitions are written back.
  QByteArray close() {
    editor_.reset();
    return ReadFileBytes(cfg());
  }
  QString cfg() const { return programFile(QStringLiteral("properties.cfg")); }

  std::unique_ptr<TdlgEditKort> editor_;
};
