// The time limits the tests wait within, grown on a slow or busy machine:
// MORVIK_TEST_TIME_SCALE (a positive number with at most two decimals; 1
// when unset or empty) multiplies each of them, as ctest multiplies every
// test's TIMEOUT (cmake/TestTimeScale.cmake) and the journeys their own
// limits (tests/journeys/harness.py). A wait ends as soon as what it waits
// for is there: only a failing wait takes its whole limit.
//
// Every limit goes through ScaledMs: a wait for a process, a socket, a state
// (QTest::qWaitFor), a deadline. Header only, so that the tests' helper
// programs use it too.
#pragma once

#include <QByteArray>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The factor; a value of another form ends the process with a message, as
// ctest and the journeys refuse it.
inline double TestTimeScale() {
  static const double scale = [] {
    const QByteArray text = qgetenv("MORVIK_TEST_TIME_SCALE").trimmed();
    if (text.isEmpty()) return 1.0;
    const int point = text.indexOf('.');
    bool wellFormed = point != 0 && (point < 0 || text.size() - point - 1 <= 2);
    for (int i = 0; i < text.size() && wellFormed; ++i) wellFormed = i == point || (text[i] >= '0' && text[i] <= '9');
    // QByteArray::toDouble reads the C form, whatever the locale.
    const double value = wellFormed ? text.toDouble() : 0.0;
    if (!(value > 0.0)) {
      std::fprintf(stderr, "MORVIK_TEST_TIME_SCALE=\"%s\" is not a positive number with at most two decimals\n",
                   text.constData());
      std::exit(2);
    }
    return value;
  }();
  return scale;
}

// A limit of Milliseconds, multiplied by the factor (rounded up).
inline int ScaledMs(int milliseconds) {
  const double scaled = std::ceil(double(milliseconds) * TestTimeScale());
  return scaled >= double(INT_MAX) ? INT_MAX : int(scaled);
}
