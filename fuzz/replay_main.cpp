// Replays inputs through a fuzz target's entry function without libFuzzer:
//   <target>_replay FILE-OR-FOLDER...
// Every file (below every folder, in name order) is given to
// LLVMFuzzerTestOneInput once. A fault aborts the run like the fuzzer does;
// a path that does not exist, or no file at all, fails it.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString path = QFile::decodeName(argv[i]);
    const QFileInfo info(path);
    if (info.isFile()) {
      files.append(path);
    } else if (info.isDir()) {
      QStringList below;
      QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) below.append(it.next());
      std::sort(below.begin(), below.end());
      files += below;
    } else {
      std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
      return 2;
    }
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "replay: no input\n");
    return 2;
  }
  for (const QString &name : files) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(name));
      return 2;
    }
    const QByteArray bytes = file.readAll();
    std::printf("replay: %s (%lld bytes)\n", qPrintable(name), static_cast<long long>(bytes.size()));
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
  }
  std::printf("replay: %lld inputs, no fault\n", static_cast<long long>(files.size()));
  return 0;
}
