// The SSH connection: libssh connects without blocking the GUI, then checks
// the server's host key and authenticates in blocking mode with modal
// dialogs, and finally reads a shell channel with a pseudo-terminal without
// blocking.
#pragma once

#include "kelconnection.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <cstddef>
#include <string>

class KelSSHConnection : public KelConnection {
public:
    KelSSHConnection() = default;
    ~KelSSHConnection() override;

    void UseDictionary(KelDict* dict) override;
    int MakeConnection() override;
    int ContinueConnection() override;
    void ChangePtySize(int rows, int cols) override;
    int Comout(const unsigned char* buf, int len) override;
    using KelConnection::Comout;
    int Read(unsigned char* buf, int len) override;
    void Disconnect() override;
    bool IsConnected() override;
    int HasData() override;
    size_t PendingOutput() const override;
    long FlushOutput() override;

    // Where keys and known_hosts live: `sshConfigDir`, else ~/.ssh.
    virtual std::string KeyDirectory();

    // 0 when the server's host key is accepted, -1 when refused.
    int VerifyKnownHost(ssh_session session);
    std::string PrivateKeyPath();
    std::string PublicKeyPath();
    // "0a:ff:3c" for the bytes 10, 255, 60.
    static std::string StringFromHexa(const unsigned char* bytes, size_t len);

    bool _useAuth = false;
    bool _usePub = false;
    ssh_channel _channel = nullptr;
    ssh_session _ssh_session = nullptr;
    std::string _publicKey;
    std::string _configDir;
    std::string _passphrase;
    // `sshUseConfig`: let libssh read ~/.ssh/config and /etc/ssh/ssh_config.
    bool _useConfig = false;

private:
    int FailConnection();
    bool Authenticate();
    bool TryPublicKey();
    bool TryPublicKeyFiles();
    bool TryPassword();
    // 1 authenticated, 0 not, -1 the user cancelled a question.
    int TryKeyboardInteractive();
    bool OpenShell();
    bool Broken(int rc);
    bool AskToTrust(const std::string& fingerprint);
    void RefuseKnownHost(int state, const std::string& fingerprint, ssh_key key);
    long WriteOut(const unsigned char* buf, size_t len);
    KelOutputQueue::Writer Writer();

    int _methods = 0;     // authentication methods the server still offers
    bool _busy = false;   // the blocking phase is running
    bool _broken = false; // the server stopped answering during the log-in
    std::string _brokenReason;
    KelOutputQueue _out;  // output the channel could not take yet
    struct ssh_callbacks_struct _callbacks {};  // must outlive the session
};

// The 1-based line of `path` that holds a key for `host` on `port` (plain
// names, "[host]:port", comma lists, patterns and hashed "|1|" entries), 0
// when none does or the file cannot be read.
int KelKnownHostsLine(const std::string& path, const std::string& host, int port);
