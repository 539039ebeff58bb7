// A seeded register generator for the tests and the benchmark: N cards of
// holders with realistic Swedish names, personal numbers with valid check
// digits, statuses, dates, a note on one card in ten and a photo for one
// holder in twenty. The whole-register content adds what moving a register
// must carry: a photo and a signature for every holder (small JPEGs, each
// different), notes of types 0, 1 and 3 (one of 20,000 characters), NULLs in
// every nullable card column, attachments (one empty, one of about 300 KB,
// names with "'" and "å"), two log rows per card with gaps in LogID, and
// settings rows. The same seed, size and content give the same register.
#pragma once

#include <QtGlobal>

class DbConnection;

struct GeneratedRegister {
  int holders = 0;
  int cards = 0;
  int women = 0;  // cards whose KON is 0
  int men = 0;    // ... 1
  int passengers = 0;  // cards whose PASSAGE is 1
  int drivers = 0;     // ... 2
  int removed = 0;     // cards with a negative status
  int notes = 0;
  int photos = 0;
  int signatures = 0;
  int attachments = 0;
  int logRows = 0;
  int settings = 0;
};

enum class GeneratedContent { CardList, WholeRegister };

// Writes cardCount cards into the register's empty tables (CreateRegister
// made them), all in one write transaction. The latest card of
// each holder has PFILTER 1. Throws DbError when a statement fails.
GeneratedRegister GenerateRegister(DbConnection &connection, int cardCount, quint32 seed = 20180612,
                                   GeneratedContent content = GeneratedContent::CardList);
