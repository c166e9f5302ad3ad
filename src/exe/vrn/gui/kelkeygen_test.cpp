// The key generator thread and its overwrite questions, answered by a timer
// that finds the modal box and presses a button as the user would.
#include "kelkeygen.h"
#include "testing/boxanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {


QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

const QString kPrivateTitle = QStringLiteral("Private Key Exists");
const QString kPrivateText = QStringLiteral(
    "If you continue, your existing private key will be overwritten. Do you wish to continue?");
const QString kPublicTitle = QStringLiteral("Public Key Exists");
const QString kPublicText = QStringLiteral(
    "If you continue, your existing public key will be overwritten. Do you wish to continue?");

} // namespace

class KelKeyGenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rsaKeyIsMadeOnTheWorkerThread();
    void dsaKeyIsMadeOnTheWorkerThread();
    void failureIsReported();
    void noToThePrivateKeyStartsNothing();
    void noToThePublicKeyStartsNothing();
    void dismissedBoxStartsNothing();
    void yesToBothReplacesThePair();
    void refusalAfterASuccessIsNotASuccess();

private:
    QString priv() const { return _dir->filePath(QStringLiteral("id_rsa")); }
    QString pub() const { return _dir->filePath(QStringLiteral("id_rsa.pub")); }

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<QWidget> _dialog;
};

void KelKeyGenTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    _dialog = std::make_unique<QWidget>();
    _dialog->show();
}

void KelKeyGenTest::cleanup()
{
    _dialog.reset();
    _dir.reset();
}

void KelKeyGenTest::rsaKeyIsMadeOnTheWorkerThread()
{
    KelKeyGen gen(_dialog.get());
    QCOMPARE(gen.result(), 1);  // nothing generated yet
    QSignalSpy finished(&gen, &QThread::finished);
    gen.generateRSAKey(2048, QStringLiteral("pässphrase"), priv(), pub());
    QVERIFY(gen.wasStarted());
    // The GUI thread keeps running its event loop while the key is made.
    QTRY_VERIFY_WITH_TIMEOUT(gen.isFinished(), 30000);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(gen.result(), 0);
    QVERIFY(readAll(priv()).startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    QVERIFY(readAll(pub()).startsWith("ssh-rsa AAAAB3NzaC1yc2E"));
    QVERIFY(readAll(pub()).endsWith(" Kestrel-VRN-Generated-Key\n"));
    QCOMPARE(QFileInfo(priv()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void KelKeyGenTest::dsaKeyIsMadeOnTheWorkerThread()
{
    KelKeyGen gen(_dialog.get());
    QString dpriv = _dir->filePath(QStringLiteral("id_dsa"));
    QString dpub = _dir->filePath(QStringLiteral("id_dsa.pub"));
    gen.generateDSAKey(1024, QStringLiteral("secret"), dpriv, dpub);
    QVERIFY(gen.wasStarted());
    QVERIFY(gen.wait(30000));
    QCOMPARE(gen.result(), 0);
    QVERIFY(readAll(dpriv).startsWith("-----BEGIN DSA PRIVATE KEY-----\n"));
    QVERIFY(readAll(dpub).startsWith("ssh-dss AAAAB3NzaC1kc3M"));
}

void KelKeyGenTest::failureIsReported()
{
    KelKeyGen gen(_dialog.get());
    QString missing = _dir->filePath(QStringLiteral("no/such/dir/id_rsa"));
    gen.generateRSAKey(2048, QStringLiteral("secret"), missing, missing + QStringLiteral(".pub"));
    QVERIFY(gen.wasStarted());
    QVERIFY(gen.wait(30000));
    QCOMPARE(gen.result(), -1);
}

void KelKeyGenTest::noToThePrivateKeyStartsNothing()
{
    writeAll(priv(), "old private\n");
    KelKeyGen gen(_dialog.get());
    BoxAnswerer answerer({QMessageBox::No});
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());

    QCOMPARE(answerer.asked.size(), 1);
    QCOMPARE(answerer.asked[0].title, kPrivateTitle);
    QCOMPARE(answerer.asked[0].text, kPrivateText);
    QCOMPARE(answerer.asked[0].parent, _dialog.get());
    QVERIFY(answerer.asked[0].defaultIsNo);
    QVERIFY(!gen.wasStarted());
    QVERIFY(!gen.isRunning());
    QVERIFY(!gen.isFinished());  // never ran, so a poller cannot mistake it for done
    QVERIFY(gen.result() != 0);
    QCOMPARE(readAll(priv()), QByteArray("old private\n"));
    QVERIFY(!QFile::exists(pub()));
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"id_rsa"});
}

void KelKeyGenTest::noToThePublicKeyStartsNothing()
{
    writeAll(priv(), "old private\n");
    writeAll(pub(), "old public\n");
    KelKeyGen gen(_dialog.get());
    BoxAnswerer answerer({QMessageBox::Yes, QMessageBox::No});
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());

    QCOMPARE(answerer.asked.size(), 2);
    QCOMPARE(answerer.asked[0].title, kPrivateTitle);
    QCOMPARE(answerer.asked[1].title, kPublicTitle);
    QCOMPARE(answerer.asked[1].text, kPublicText);
    QCOMPARE(answerer.asked[1].parent, _dialog.get());
    QVERIFY(answerer.asked[1].defaultIsNo);
    QVERIFY(!gen.wasStarted());
    QVERIFY(gen.result() != 0);
    QCOMPARE(readAll(priv()), QByteArray("old private\n"));
    QCOMPARE(readAll(pub()), QByteArray("old public\n"));
}

// Closing the box (Escape, the window's close button) is a No.
void KelKeyGenTest::dismissedBoxStartsNothing()
{
    writeAll(pub(), "old public\n");
    KelKeyGen gen(_dialog.get());
    BoxAnswerer answerer({QMessageBox::Cancel});  // no such button: the box is rejected
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());

    QCOMPARE(answerer.asked.size(), 1);
    QCOMPARE(answerer.asked[0].title, kPublicTitle);
    QVERIFY(!gen.wasStarted());
    QVERIFY(gen.result() != 0);
    QVERIFY(!QFile::exists(priv()));
    QCOMPARE(readAll(pub()), QByteArray("old public\n"));
}

void KelKeyGenTest::yesToBothReplacesThePair()
{
    writeAll(priv(), "old private\n");
    writeAll(pub(), "old public\n");
    KelKeyGen gen(_dialog.get());
    BoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Yes});
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());

    QCOMPARE(answerer.asked.size(), 2);
    QVERIFY(gen.wasStarted());
    QVERIFY(gen.wait(30000));
    QCOMPARE(gen.result(), 0);
    QVERIFY(readAll(priv()).startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    QVERIFY(readAll(pub()).startsWith("ssh-rsa "));
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"id_rsa", "id_rsa.pub"}));
}

// A generator reused after a success must not keep reporting that success
// for a request the user turned down.
void KelKeyGenTest::refusalAfterASuccessIsNotASuccess()
{
    KelKeyGen gen(_dialog.get());
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());
    QVERIFY(gen.wait(30000));
    QCOMPARE(gen.result(), 0);
    QByteArray made = readAll(priv());

    BoxAnswerer answerer({QMessageBox::No});
    gen.generateRSAKey(2048, QStringLiteral("secret"), priv(), pub());
    QCOMPARE(answerer.asked.size(), 1);
    QVERIFY(!gen.wasStarted());
    QVERIFY(gen.result() != 0);
    QCOMPARE(readAll(priv()), made);
}

QTEST_MAIN(KelKeyGenTest)
#include "kelkeygen_test.moc"
