// Obtains the protected store's key for a data folder the way the app does, and prints where it lives and a
// fingerprint of it: "file=1 key=ab12..." (file=1: the key file holds it). The keychain test runs it inside
// and outside a session with a keychain.

#include "platform/fake/Recorders.h"
#include "qt/StoreKeyProvider.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keychain_probe_helper DATA_DIR\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    fake::RecordingLog log;
    const qtplatform::StoreKey key = qtplatform::StoreKeyProvider::obtain({dataDir, true}, log);
    const QByteArray raw(reinterpret_cast<const char*>(key.data()),
                         static_cast<qsizetype>(key.bytes().size()));
    const QByteArray fingerprint = QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex().left(16);
    const bool inFile = std::filesystem::exists(dataDir + "/" + qtplatform::StoreKeyProvider::kKeyFileName);
    std::printf("file=%d key=%s\n", inFile ? 1 : 0, fingerprint.constData());
    return 0;
}
