// SSH key generation on a worker thread, so the settings editor stays
// responsive while OpenSSL searches for primes. The thread only writes the
// two key files and its result; the editor polls it.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class QWidget;

class KelKeyGen : public QThread {
    Q_OBJECT
public:
    // `parent` is the dialog: it parents the overwrite questions. The
    // generator itself has no QObject parent; its owner deletes it.
    explicit KelKeyGen(QWidget* parent);
    ~KelKeyGen() override;

    // Store the parameters and start the thread (at the caller's priority)
    // once checkOverwrite() agrees. A refused overwrite starts nothing.
    void generateRSAKey(int bits, const QString& passphrase, const QString& filePrivate,
                        const QString& filePublic);
    void generateDSAKey(int bits, const QString& passphrase, const QString& filePrivate,
                        const QString& filePublic);

    // 0 once a generation has finished successfully; non-zero before that,
    // after a refused overwrite and after a failure. Read it after the
    // thread has finished.
    int result() const { return _result.load(); }
    // Whether the last request started the thread (false after a refusal).
    bool wasStarted() const { return _started; }

protected:
    void run() override;

private:
    void generate(bool isRSA, int bits, const QString& passphrase, const QString& filePrivate,
                  const QString& filePublic);
    bool checkOverwrite();
    void wipePassphrase();

    QString _filePrivate;
    QString _filePublic;
    QString _passphrase;
    QWidget* _parent = nullptr;
    int _bits = 0;
    bool _isRSA = true;
    std::atomic<int> _result{1};
    bool _started = false;
};
