// A seeded register generator for the tests and the benchmark: N cards of
// holders with realistic Swedish names, personal numbers with valid check
// digits, statuses, dates, a note on one card in ten and a photo for one
// holder in twenty. The whole-register content adds what moving a register
// must carry: a photo and a signature for every holder (small JPEGs, each
// different), notes of types 0, 1 and 3 (one of 20,000 characters), NULLs in
// every nullable card column, attachments (one empty, one of about 300 KB,
// names with "'" and "å"), two log rows per card with gaps in LogID, and
// settings rows. The same seed, size, content and years give the same
// register.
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

// The years of the holders' first cards: spread over 2008 to 2011, or half
// of them in 2007, the register's first year, which then holds more dates
// than any other year, as in the register of an office that began with the
// cards it had (their expiry, five years on, makes 2012 the next largest).
enum class GeneratedYears { Spread, FirstLargest };

// Where the holders live: spread evenly over eight towns, or nine holders in
// ten in the office's own town, Växjö (postal codes 352 30 to 352 39), as in
// the register of a municipality's office.
enum class GeneratedTowns { Spread, OwnTownMostly };

// The seed of a register generated without one.
constexpr quint32 kGeneratedRegisterSeed = 20180612;

// Writes cardCount cards into the register's empty tables (CreateRegister
// made them), all in one write transaction. The latest card of
// each holder has PFILTER 1. Throws DbError when a statement fails.
GeneratedRegister GenerateRegister(DbConnection &connection, int cardCount, quint32 seed = kGeneratedRegisterSeed,
                                   GeneratedContent content = GeneratedContent::CardList,
                                   GeneratedYears years = GeneratedYears::Spread,
                                   GeneratedTowns towns = GeneratedTowns::Spread);
