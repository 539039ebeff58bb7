// A test with fixed time limits, which check_waits.cmake must name; the
// poll and the scaled limits it must leave alone.
void Waits(QProcess &process, QProcess &other, QElapsedTimer &waited) {
  process.waitForReadyRead(100);
  ASSERT_TRUE(process.waitForFinished(ScaledMs(30000)));
  ASSERT_TRUE(other.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, ScaledMs(60000)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
  while (waited.elapsed() < ScaledMs(60000)) poll();
  const QDeadlineTimer deadline(60000);
  ASSERT_TRUE(process.waitForFinished(30000));
}
