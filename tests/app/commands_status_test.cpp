// Status changes from the two card lists' pop-up menus on the test card
// register: the block reason, the block-service mark, the log entry, the
// cases that write nothing, the earlier-cards list and a row changed
// meanwhile by another workstation.
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "database/ui/card_list_controls.h"
#include "records/block/block_reason.h"
#include "tests/support/test_support.h"

namespace {

// Answers the block reason dialog with a reason and a comment.
void AnswerReason(UiRecorder &recorder, int reason, const QString &comment) {
  recorder.answerDialog([reason, comment](QDialog *dialog) {
    auto *blockDialog = dynamic_cast<TdlgSparrAnledning *>(dialog);
    if (!blockDialog) return int(QDialog::Rejected);
    blockDialog->LoadText(ComposeBlockReason(reason, comment));
    return int(QDialog::Accepted);
  });
}

}  // namespace

COMMANDS_CASE(statusBlockStoresReasonMarkAndLog) {
  struct Row {
    qint64 card;
    QVariant markBefore;
    int markAfter;
  };
  // Card 2 was sent to the block service (1), card 3 never (NULL), card 10
  // has 0.
  const Row rows[] = {{2, 1, 10}, {3, QVariant(), 0}, {10, 0, 0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.card);
    goTo(cards(), row.card);
    AnswerReason(*recorder_, kPoliceReport, QStringLiteral("Stulet ur bilen"));
    statusItem("pmList", "Spärrat")->trigger();
    EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = ?"), {row.card}), 3);
    EXPECT_EQ(count(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = ?"), {row.card}), row.markAfter);
    EXPECT_EQ(value(QStringLiteral("select Data from Notes where NoteType = 3 and id = ?"), {row.card}).toString(),
              QStringLiteral("Polisanmälan\r\nStulet ur bilen"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Log where id = ?"), {row.card}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Log where id = ? and LogType = 3 and status = 3 "
                                   "and LogUser = 'kalle'"),
                    {row.card}),
              1);
    // The list shows the new status on the same card.
    EXPECT_EQ(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), row.card);
    EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), 3);
  }
  // Valid again, then blocked once more: the stored reason is offered.
  goTo(cards(), 2);
  statusItem("pmList", "Giltigt")->trigger();
  QString offered;
  recorder_->answerDialog([&offered](QDialog *dialog) {
    offered = dynamic_cast<TdlgSparrAnledning &>(*dialog).ComposedText();
    return int(QDialog::Rejected);
  });
  statusItem("pmList", "Spärrat")->trigger();
  EXPECT_EQ(offered, QStringLiteral("Polisanmälan\r\nStulet ur bilen"));
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 2")), 1);
  // Another status keeps the reason note as it is.
  statusItem("pmList", "Makulerat")->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 2")), 4);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log where id = 2")), 3);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes where id = 2")), 1);
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());
}

COMMANDS_CASE(statusSameOrCancelledWritesNothing) {
  const qint64 logRows = count(QStringLiteral("select count(*) from Log"));
  // Card 2 is valid already; card 8 is blocked already (no dialog either).
  goTo(cards(), 2);
  statusItem("pmList", "Giltigt")->trigger();
  goTo(cards(), 8);
  statusItem("pmList", "Spärrat")->trigger();
  EXPECT_TRUE(recorder_->calls().empty());
  // The block reason dialog cancelled on a valid card.
  goTo(cards(), 13);
  recorder_->answerDialog(QDialog::Rejected);
  statusItem("pmList", "Spärrat")->trigger();
  EXPECT_EQ(recorder_->calls().size(), 1u);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 13")), 1);
  EXPECT_EQ(count(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = 13")), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log")), logRows);
}

COMMANDS_CASE(statusFromEarlierCards) {
  // The main list stands on holder 1's valid card 2; the earlier-cards list
  // shows that holder's cards 1 and 2 and stands on card 2 too.
  goTo(cards(), 2);
  LoadEarlierCards(1, 2);
  RecordSet &earlier = frmDB()->TKortTidigare;
  ASSERT_EQ(earlier.RecordCount(), 2);
  AnswerReason(*recorder_, kOtherReason, QString());
  statusItem("pmKortList", "Spärrat")->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 2")), 3);
  EXPECT_EQ(count(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = 2")), 10);
  EXPECT_EQ(value(QStringLiteral("select Data from Notes where NoteType = 3 and id = 2")).toString(),
            QStringLiteral("Annan orsak"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log where id = 2 and LogType = 3 and status = 3")), 1);
  // The main list was read again, stands on the card and shows its status,
  // so a change made there next is not refused as stale.
  EXPECT_EQ(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 2);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), 3);
  statusItem("pmList", "Makulerat")->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 2")), 4);
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());

  // A user without the right "Lägga till/ändra kort" changes nothing there.
  CurrentUser().userType = 2;
  UserRights().rows = QStringList{QStringLiteral("Lägga till/ändra kort\t1\t0")};
  LoadEarlierCards(1, 1);
  statusItem("pmKortList", "Giltigt")->trigger();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 1")), 4);
}

COMMANDS_CASE(statusRowChangedElsewhere) {
  goTo(cards(), 13);
  // Another workstation cancels the card after the list was read.
  db_->execute(QStringLiteral("update QzData set STATUS = 4 where ID_KORT = 13"));
  const qint64 logRows = count(QStringLiteral("select count(*) from Log"));
  AnswerReason(*recorder_, kPoliceReport, QString());
  recorder_->answerBox(1);
  statusItem("pmList", "Spärrat")->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes().front().text.contains(QStringLiteral("annan användare")))
      << recorder_->boxes().front().text.toStdString();
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 13")), 4);
  EXPECT_EQ(count(QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = 13")), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Notes")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from Log")), logRows);
  // The list was read again: it shows the other workstation's row.
  EXPECT_EQ(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 13);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), 4);
}
