// SSH key generation on a worker thread.
#include "kelkeygen.h"

#include "kelkeys.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <openssl/crypto.h>

KelKeyGen::KelKeyGen(QWidget* parent) : _parent(parent) {}

KelKeyGen::~KelKeyGen()
{
    // Destroying a running QThread aborts the program; the editor refuses
    // to close while a generation runs, but never risk it.
    wait();
    wipePassphrase();
}

void KelKeyGen::generateRSAKey(int bits, const QString& passphrase, const QString& filePrivate,
                               const QString& filePublic)
{
    generate(true, bits, passphrase, filePrivate, filePublic);
}

void KelKeyGen::generateDSAKey(int bits, const QString& passphrase, const QString& filePrivate,
                               const QString& filePublic)
{
    generate(false, bits, passphrase, filePrivate, filePublic);
}

void KelKeyGen::generate(bool isRSA, int bits, const QString& passphrase, const QString& filePrivate,
                         const QString& filePublic)
{
    if (isRunning())
        return;  // one generation at a time: the thread owns the fields now
    _started = false;
    _result = 1;
    _isRSA = isRSA;
    _bits = bits;
    _filePrivate = filePrivate;
    _filePublic = filePublic;
    wipePassphrase();
    // A private copy, not a reference to the caller's shared buffer, so
    // that wiping it later really overwrites the characters.
    _passphrase = QString(passphrase.constData(), passphrase.size());
    if (!checkOverwrite()) {
        wipePassphrase();
        return;
    }
    _started = true;
    start(QThread::InheritPriority);
}

// A dangling symbolic link is a key file too: it is about to be replaced.
static bool keyFileExists(const QString& path)
{
    QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

static bool askOverwrite(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool KelKeyGen::checkOverwrite()
{
    if (keyFileExists(_filePrivate) &&
        !askOverwrite(_parent, QStringLiteral("Private Key Exists"),
                      QStringLiteral("If you continue, your existing private key will be overwritten. "
                                     "Do you wish to continue?")))
        return false;
    if (keyFileExists(_filePublic) &&
        !askOverwrite(_parent, QStringLiteral("Public Key Exists"),
                      QStringLiteral("If you continue, your existing public key will be overwritten. "
                                     "Do you wish to continue?")))
        return false;
    return true;
}

void KelKeyGen::run()
{
    // UTF-8 keeps every character of the pass phrase; a narrower encoding
    // would silently turn the ones it lacks into '?'.
    QByteArray pass = _passphrase.toUtf8();
    QByteArray priv = QFile::encodeName(_filePrivate);
    QByteArray pub = QFile::encodeName(_filePublic);
    int rc = _isRSA ? app_generate_rsa_key(_bits, pass.constData(), priv.constData(), pub.constData())
                    : app_generate_dsa_key(_bits, pass.constData(), priv.constData(), pub.constData());
    OPENSSL_cleanse(pass.data(), static_cast<size_t>(pass.size()));
    wipePassphrase();
    _result = rc;
}

void KelKeyGen::wipePassphrase()
{
    if (!_passphrase.isEmpty())
        _passphrase.fill(QChar(u'\0'));  // in place: the string is not shared
    _passphrase.clear();
}

#include "moc_kelkeygen.cpp"
