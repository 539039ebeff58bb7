// Cards printed one after another as one batch: the cards ready for print.
// While a CardBatch lives
// - the card jobs (and any other job) on "PDF-fil" go into one file: the
//   first asks where it goes, each card's pages follow the pages before,
//   and finish() writes the file; a card whose job ended there is printed
//   only once that file is written (CardJobHeldByBatch);
// - the card jobs show no progress window of their own: the batch's caller
//   counts the cards in its own;
// - the engine's log files stay open from one job to the next.
// Other printers take each job as it ends, as without a batch. One batch at
// a time; main thread only.
#pragma once

#include <QString>
#include <memory>

class LogSession;

class CardBatch {
 public:
  // pdfFileName: the name "PDF-fil" offers for the batch's file.
  explicit CardBatch(const QString &pdfFileName);
  // A batch that was not finished writes nothing.
  ~CardBatch();
  CardBatch(const CardBatch &) = delete;
  CardBatch &operator=(const CardBatch &) = delete;

  // False once printing more cards is of no use: the user cancelled the
  // choice of the file, or a card failed after it had drawn into it.
  bool goingOn() const;
  // Ends the batch and writes the "PDF-fil" file. True when it was written,
  // or no job went there; false after a message when not, and false
  // without one when the user cancelled the file choice.
  bool finish();

 private:
  std::unique_ptr<LogSession> logs_;
  bool open_ = true;
};

// True while a batch lives.
bool InCardBatch();
// True when the last card job on "PDF-fil" ended into the batch's file,
// which finish() has yet to write.
bool CardJobHeldByBatch();
