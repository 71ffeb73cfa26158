// Runs the fuzz target over the inputs kept in the repository, without libFuzzer, so the
// ordinary suite (and its sanitizer build) replays every seed and every input that once
// found a fault.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    LLVMFuzzerInitialize(&argc, &argv);
    const QStringList names = QDir(corpus).entryList(QDir::Files, QDir::Name);
    int replayed = 0;
    for (const QString& name : names) {
        QFile file(QDir(corpus).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray data = file.readAll();
        // A failed check aborts the process, naming the input on the line before.
        std::fprintf(stderr, "replaying %s\n", qPrintable(name));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.constData()),
                               static_cast<size_t>(data.size()));
        ++replayed;
    }
    std::printf("%d passed, 0 failed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
