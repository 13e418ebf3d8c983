/*
 * Settles which store key a run uses: the keychain's when it answers with one, otherwise that of a
 * file in the data folder, otherwise a new random one. obtain() checks the session bus, then reads
 * the entry; a missing entry is written from the key file or a fresh key, and the other paths end
 * in keyInFile(). Keychain jobs are asynchronous and are waited for on a local event loop, so
 * obtain() blocks its caller.
 */
#include "qt/StoreKeyProvider.h"

#include "qt/AtomicFile.h"
#include "qt/SessionBusPresence.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace qtplatform {

namespace {

constexpr const char* kKeychainService = "artist-app";

// Missing means the keychain answered but has no entry, so one may be written. Unavailable covers
// a timeout and any other error, and leads to the key file.
enum class KeychainState { Found, Missing, Unavailable };

struct KeychainAnswer {
    KeychainState state = KeychainState::Unavailable;
    QByteArray data;
    QString error;
};

// The name ends in the first 16 hex digits of the SHA-256 of the absolute path, so a relative and
// an absolute spelling of one folder share an entry. Symbolic links are not resolved: a folder
// reached through a link gets another entry.
QString entryName(const std::string& dataDir) {
    const QByteArray folder = QDir(QString::fromStdString(dataDir)).absolutePath().toUtf8();
    return "protected-store-key-" +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

// Runs a keychain job to its end on a local event loop, waiting at most kKeychainWaitMs.
bool runBounded(QKeychain::Job& job) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(StoreKeyProvider::kKeychainWaitMs, &loop, &QEventLoop::quit);
    job.start();
    // The job may finish inside start(); quit() before exec() has no effect, so entering the loop
    // then would wait out the whole timeout.
    if (!finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return finished;
}

// A job that did not answer in time may still answer, from the Secret Service's reply, long after: it lives
// until it has finished, then deletes itself. Deleting it any sooner leaves that reply calling into a job
// that is gone.
void outliveThisCall(std::unique_ptr<QKeychain::Job> job) {
    job->setAutoDelete(true);
    job.release();
}

KeychainAnswer readKeychain(const QString& name) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromLatin1(kKeychainService));
    // Jobs delete themselves after finishing by default, which would clash with the unique_ptr and
    // with reading the result below.
    job->setAutoDelete(false);
    job->setKey(name);
    KeychainAnswer answer;
    if (!runBounded(*job)) {
        answer.error = "no answer";
        outliveThisCall(std::move(job));
        return answer;
    }
    switch (job->error()) {
    case QKeychain::NoError:
        answer.state = KeychainState::Found;
        answer.data = job->binaryData();
        break;
    case QKeychain::EntryNotFound:
        answer.state = KeychainState::Missing;
        break;
    default:
        answer.error = job->errorString();
        break;
    }
    return answer;
}

bool writeKeychain(const QString& name, const StoreKey& key, QString& error) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromLatin1(kKeychainService));
    job->setAutoDelete(false);
    job->setKey(name);
    job->setBinaryData(
        QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(StoreKey::kSize)));
    if (!runBounded(*job)) {
        error = "no answer";
        outliveThisCall(std::move(job));
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        error = job->errorString();
        return false;
    }
    return true;
}

std::optional<StoreKey> keyFromBytes(const char* data, std::size_t size) {
    if (size != StoreKey::kSize) {
        return std::nullopt;
    }
    StoreKey::Bytes bytes;
    std::memcpy(bytes.data(), data, StoreKey::kSize);
    return StoreKey(bytes);
}

std::optional<StoreKey> readKeyFile(const std::string& path, platform::DebugLog& log) {
    struct stat info {};
    // lstat looks at a link itself, so a symbolic link fails the regular-file test and is ignored.
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        log.write("storage", "key file " + path + " is not a regular file; ignored");
        return std::nullopt;
    }
    // The mask keeps the group and other bits: 0644 leaves 044 and is narrowed, 0600 leaves 0 and
    // passes.
    if ((info.st_mode & 077) != 0) {
        ::chmod(path.c_str(), 0600);
        log.write("storage", "key file " + path + " was readable by others; now readable by the user only");
    }
    auto bytes = AtomicFile::read(path);
    if (!bytes) {
        return std::nullopt;
    }
    auto key = keyFromBytes(bytes->data(), bytes->size());
    if (!key) {
        log.write("storage", "key file " + path + " holds no key; a new one replaces it");
    }
    return key;
}

StoreKey keyInFile(const std::string& path, platform::DebugLog& log) {
    if (auto existing = readKeyFile(path, log)) {
        return *existing;
    }
    StoreKey key = StoreKey::random();
    const std::string bytes(reinterpret_cast<const char*>(key.data()), StoreKey::kSize);
    std::string error;
    if (AtomicFile::write(path, bytes, 0600, AtomicFile::Mode::CreateOnly, &error)) {
        return key;
    }
    // Another instance made it first, or a broken file is in the way.
    if (auto other = readKeyFile(path, log)) {
        // Taking the other instance's key, not the one made here, lets both work with the same
        // key.
        return *other;
    }
    if (AtomicFile::write(path, bytes, 0600, AtomicFile::Mode::Replace, &error)) {
        return key;
    }
    log.write("storage", "key file " + path + " cannot be written (" + error +
                             "); protected values last only until the app ends");
    return key;
}

} // namespace

StoreKey StoreKeyProvider::obtain(const Options& options, platform::DebugLog& log) {
    const std::string keyFile = options.dataDir + "/" + kKeyFileName;
    if (!options.useKeychain) {
        return keyInFile(keyFile, log);
    }
    // A keychain answers over the session bus: without one every job fails, after a dozen milliseconds of
    // library loading.
    if (!SessionBusPresence::reachable()) {
        log.write("storage", "no keychain (no session bus); the key is kept in " + keyFile);
        return keyInFile(keyFile, log);
    }
    const QString name = entryName(options.dataDir);
    KeychainAnswer answer = readKeychain(name);
    if (answer.state == KeychainState::Found) {
        // An entry of any size but kSize is left as it is, and the file's key is used.
        if (auto key = keyFromBytes(answer.data.constData(), static_cast<std::size_t>(answer.data.size()))) {
            return *key;
        }
        log.write("storage", "keychain entry holds no key; using the key file");
        return keyInFile(keyFile, log);
    }
    if (answer.state == KeychainState::Unavailable) {
        log.write("storage",
                  "no keychain (" + answer.error.toStdString() + "); the key is kept in " + keyFile);
        return keyInFile(keyFile, log);
    }
    std::optional<StoreKey> fromFile = readKeyFile(keyFile, log);
    // A key already in the file is preferred to a new one, so that values protected with it can
    // still be read.
    StoreKey key = fromFile ? *fromFile : StoreKey::random();
    QString error;
    if (writeKeychain(name, key, error)) {
        // The file goes only after the keychain has reported success, so the key is not without a
        // stored copy in between.
        if (fromFile) {
            ::unlink(keyFile.c_str());
            log.write("storage", "the store key moved from " + keyFile + " into the keychain");
        }
        return key;
    }
    log.write("storage",
              "keychain does not keep the key (" + error.toStdString() + "); it is kept in " + keyFile);
    if (fromFile) {
        return key;
    }
    // The random key made above is dropped here: keyInFile() makes and stores its own, or takes
    // one that has appeared in the file meanwhile.
    return keyInFile(keyFile, log);
}

} // namespace qtplatform
