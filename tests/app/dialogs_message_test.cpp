/*
 * Tests the message box through Setup, which lays it out from a text of TAB-ended name=value
 * options, and through MessageDlgEx, which runs it and returns the answer. The options choose the
 * buttons, icon, caption and check box. The tick is not part of the return value but lives in the
 * shared MessageCheckState, so the tests give that a known value before each call that depends on
 * it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "app/dialogs/message_dialog.h"
#include "common/messages/message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The captions of the buttons the box shows, left to right.
QStringList VisibleButtons(TdlgMessage *box) {
  QList<QPushButton *> buttons;
  // The box may not have been shown yet, so visibility is asked relative to it.
  for (QPushButton *button : {box->btYes, box->btOK, box->btNo, box->btCancel})
    if (button->isVisibleTo(box)) buttons << button;
  // Each button sits in a panel of its own, so its x() says nothing about the order; mapTo brings
  // them all to the box's coordinates.
  std::sort(buttons.begin(), buttons.end(), [box](QPushButton *a, QPushButton *b) {
    return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
  });
  QStringList captions;
  for (QPushButton *button : buttons) captions << button->text();
  return captions;
}

}  // namespace

TEST(dialogs, messageButtonsStandInFixedOrderAndAnswer) {
  struct Case {
    const char *buttons;  // nullptr: no "Buttons" entry
    QStringList shown;
  };
  // A number picks a whole set, and the unknown 99 falls back on OK alone. Otherwise the text is a
  // list of names split at semicolons, with case ignored and unknown names dropped. The order
  // given does not matter: "No;ok" still shows OK before Nej. An empty or absent entry gives no
  // buttons at all.
  const Case cases[] = {
      {"3", {"Ja", "Nej", "Avbryt"}},
      {"No;ok", {"OK", "Nej"}},
      {"1", {"OK", "Avbryt"}},
      {"4", {"Ja", "Nej"}},
      {"99", {"OK"}},
      {"Cancel;Maybe;YES", {"Ja", "Avbryt"}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buttons ? c.buttons : "(none)");
    TdlgMessage box;
    const QString options =
        c.buttons ? QStringLiteral("Buttons=%1\t").arg(QLatin1String(c.buttons)) : QString();
    box.Setup(QStringLiteral("Vill du fortsätta?"), options);
    EXPECT_EQ(VisibleButtons(&box), c.shown);
    SaveTestShot(&box);
    // Right-aligned with an 8-pixel margin; every button lies inside the window.
    if (!c.shown.isEmpty()) {
      QList<QWidget *> panels;
      // The buttons are listed in their on-screen order, which is what makes last() the rightmost
      // panel and first() the leftmost.
      for (QPushButton *b : {box.btYes, box.btOK, box.btNo, box.btCancel})
        if (b->isVisibleTo(&box)) panels << b->parentWidget();
      // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge.
      EXPECT_EQ(panels.last()->geometry().right() + 1, box.width() - 8);
      EXPECT_GE(panels.first()->x(), 0);
    }
  }

  // Each button answers its own result; the window closed answers 2.
  struct Answer {
    const char *press;  // nullptr: closed by the window frame
    int result;
  };
  for (const Answer &a : {Answer{"Ja", IDYES}, Answer{"Nej", IDNO}, Answer{"Avbryt", IDCANCEL},
                          Answer{nullptr, IDCANCEL}}) {
    UiRecorder ui;
    ui.answerDialog([&a](QDialog *dialog) {
      // QDialog turns a close into a reject only while it is visible, so the box is shown first.
      dialog->show();
      if (!a.press) {
        dialog->close();
      } else {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
          if (b->text() == QLatin1String(a.press)) b->click();
      }
      return dialog->result();
    });
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Spara?"), QStringLiteral("Buttons=3\t")), a.result)
        << (a.press ? a.press : "closed");
  }
  {
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      dialog->show();
      dialog->close();
      return dialog->result();
    });
    // A box without buttons can still be closed by its frame and then answers like Cancel.
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Ingen knapp"), QString()), IDCANCEL);
  }
}

TEST(dialogs, messageIconCaptionAndSize) {
  // Set for the whole process; MessageCaptionOf below falls back on it when the options hold no
  // caption.
  QApplication::setApplicationDisplayName(QStringLiteral("Morvik 3"));
  struct Case {
    QString options;
    MessageIconKind kind;
  };
  // Icon goes before Typ, so "Icon=32\tTyp=Fel\t" is a question, but an empty Icon lets Typ
  // decide. Numbers must match exactly: 17 is not taken as 16 with something added and ends as
  // Information, as does an unknown name. Swedish and English names are both understood.
  const Case cases[] = {
      {"Icon=16\t", MessageIconKind::Error},
      {"Icon=Fel\t", MessageIconKind::Error},
      {"Icon=17\t", MessageIconKind::Information},
      {"Icon=Conf\t", MessageIconKind::Question},
      {"Typ=question\t", MessageIconKind::Question},
      {"Type=48\t", MessageIconKind::Warning},
      {"Type=VARNING\t", MessageIconKind::Warning},
      {"Icon=32\tTyp=Fel\t", MessageIconKind::Question},
      {"Icon=\tTyp=Error\t", MessageIconKind::Error},
      {"Icon=Okänd\t", MessageIconKind::Information},
      {"", MessageIconKind::Information},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options.toStdString());
    EXPECT_EQ(MessageIconKindOf(c.options), c.kind);
  }

  // The box shows the style's own icon of that kind.
  TdlgMessage box;
  box.Setup(QStringLiteral("Fel uppstod"), QStringLiteral("Icon=Fel\tCap=Varning\t"));
  // Size and icon are asked of the box's own style with the box as widget, so that the two
  // pictures can match pixel for pixel.
  const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  // Compared as images, since QPixmap has no equality of its own.
  EXPECT_EQ(box.imIcon->pixmap().toImage(),
            box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(size).toImage());
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Varning"));

  // Caption wins over Cap when both are given.
  EXPECT_EQ(MessageCaptionOf(QStringLiteral("Caption=Fråga\tCap=Annan\t")), QStringLiteral("Fråga"));
  EXPECT_EQ(MessageCaptionOf(QString()), QStringLiteral("Morvik 3"));

  // A short message: client = label + 88 wide, label + 48 + 49 high.
  TdlgMessage plain;
  plain.Setup(QStringLiteral("Rad ett\nRad två som är längre"), QStringLiteral("Buttons=OK\t"));
  // The second figure, 111, is a floor: a label 20 wide would give 108 and is raised to 111, while
  // one 30 wide gives 118 and decides the width itself.
  EXPECT_EQ(plain.width(), std::max(plain.laMess->width() + 88, 79 + 8 + 24));
  EXPECT_EQ(plain.height(), plain.laMess->height() + 48 + 49);
  // The break in the given text must remain the only one, so a short message is not wrapped
  // further.
  EXPECT_EQ(plain.laMess->text().count(QLatin1Char('\n')), 1);

  // A message wider than the screen wraps inside the screen's width.
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  TdlgMessage wide;
  wide.Setup(QStringLiteral("ordet ").repeated(400), QStringLiteral("Buttons=3\t"));
  EXPECT_LE(wide.width(), screenWidth);
  // More than two lines' height shows that the text, which has no breaks of its own, was really
  // wrapped.
  EXPECT_GT(wide.laMess->height(), 2 * wide.laMess->fontMetrics().height());
  EXPECT_LE(wide.laMess->x() + wide.laMess->width(), wide.width());
  SaveTestShot(&wide);
}

TEST(dialogs, messageCheckBoxStateOutlivesTheCall) {
  const QString options =
      QStringLiteral("Icon=Conf\tCaption=Uppdatering\tButtons=Yes;No\tCheck=Fråga inte igen\tChecked=1\t");
  {
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      auto *box = static_cast<TdlgMessage *>(dialog);
      EXPECT_TRUE(box->paCheckbox->isVisibleTo(box));
      EXPECT_TRUE(box->ckCheck->isChecked());
      // Already true while the box is open, although the test set it to false before the call: the
      // starting tick is copied into the shared state.
      EXPECT_TRUE(MessageCheckState);
      // The check box row adds 29 to the height of a plain box.
      EXPECT_EQ(box->height(), box->laMess->height() + 48 + 49 + 29);
      SaveTestShot(box);
      box->ckCheck->click();
      box->btYes->click();
      return box->result();
    });
    // The opposite of "Checked=1", so the true seen in the handler can only come from the options.
    MessageCheckState = false;
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Det finns en ny version. Vill du uppdatera nu?"), options),
              IDYES);
    EXPECT_FALSE(MessageCheckState);
  }

  // "Checked" other than exactly "1" starts unticked; a tick by the user sticks.
  for (const char *checked : {"0", "ja", "", "true"}) {
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      auto *box = static_cast<TdlgMessage *>(dialog);
      EXPECT_FALSE(box->ckCheck->isChecked());
      box->ckCheck->click();
      // Ends with No, which shows that the user's tick is kept whatever the answer.
      return int(IDNO);
    });
    MessageCheckState = false;
    MessageDlgEx(QStringLiteral("Fråga"),
                 QStringLiteral("Check=Kom ihåg\tChecked=%1\t").arg(QLatin1String(checked)));
    EXPECT_TRUE(MessageCheckState) << checked;
  }

  // Without "Check" the box is hidden and the state keeps its old value.
  for (bool before : {true, false}) {
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      EXPECT_FALSE(static_cast<TdlgMessage *>(dialog)->paCheckbox->isVisibleTo(dialog));
      return int(IDOK);
    });
    MessageCheckState = before;
    // Checked is set against the old state, 0 for true and 1 for false, so reading it without a
    // Check entry would flip the state and fail the test.
    MessageDlgEx(QStringLiteral("Klart"), QStringLiteral("Buttons=OK\tChecked=%1\t").arg(before ? 0 : 1));
    EXPECT_EQ(MessageCheckState, before);
  }
}
