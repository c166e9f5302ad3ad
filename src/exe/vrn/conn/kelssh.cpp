// The SSH connection over libssh. The TCP connect and key exchange run
// without blocking, polled by the session's update timer; the host-key check
// and authentication block inside one timer tick with modal dialogs; the
// shell channel is then read and written without blocking.
#include "kelssh.h"

#include "keldict.h"
#include "osfile.h"
#include "trace.h"

#include <libssh/callbacks.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// A server that stalls in the middle of the log-in must not hold the GUI
// for ever: every blocking exchange gives up after this.
constexpr long kBlockingTimeoutSec = 20;

// Keyboard-interactive rounds and questions are the server's to choose; a
// server that keeps asking (or asks nothing, over and over) is cut off.
constexpr int kMaxKbdintRounds = 16;
constexpr int kMaxKbdintPrompts = 32;

// Dialog titles made from host text stay readable.
constexpr size_t kMaxTitle = 120;
// Window lists and task bars show a question by its title: the trust
// question and a keyboard-interactive prompt without text still say what
// they ask.
constexpr const char* kUnknownServerTitle = "Unknown server";
constexpr const char* kKbdintTitle = "Keyboard interactive";

// known_hosts files larger than this are not scanned for the line number.
constexpr long kMaxKnownHostsBytes = 16L << 20;

long long nowMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Host text (prompts, banners) shown or traced without its control
// characters: an escape sequence in a prompt must not drive the terminal
// that shows the trace.
std::string printable(const char* text, size_t limit = 1000)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p && out.size() < limit; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        out.push_back(c < 0x20 && c != '\n' ? '?' : c == 0x7f ? '?' : static_cast<char>(c));
    }
    return out;
}

std::string homeDirectory()
{
    const char* home = getenv("HOME");
    if (home && *home)
        return home;
    struct passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Base64 without line breaks; false on anything else.
bool decodeBase64(const std::string& text, std::vector<unsigned char>* out)
{
    if (text.empty() || text.size() % 4 != 0 || text.size() > 4096)
        return false;
    out->assign(text.size() / 4 * 3, 0);
    int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++pad;
    if (pad > 2)
        return false;
    out->resize(static_cast<size_t>(n) - pad);
    return true;
}

// OpenSSH's hashed host names: "|1|" base64(salt) "|" base64(HMAC-SHA1 of
// the name keyed with the salt).
bool hashedEntryMatches(const std::string& entry, const std::string& name)
{
    if (entry.compare(0, 3, "|1|") != 0)
        return false;
    size_t bar = entry.find('|', 3);
    if (bar == std::string::npos)
        return false;
    std::vector<unsigned char> salt, hash;
    if (!decodeBase64(entry.substr(3, bar - 3), &salt) || !decodeBase64(entry.substr(bar + 1), &hash))
        return false;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    if (!HMAC(EVP_sha1(), salt.data(), static_cast<int>(salt.size()),
              reinterpret_cast<const unsigned char*>(name.data()), name.size(), mac, &macLen))
        return false;
    return macLen == hash.size() && std::memcmp(mac, hash.data(), macLen) == 0;
}

// known_hosts patterns know only "*" and "?" (a "[" is the bracket of
// "[host]:port"), and host names compare without regard to case. Greedy
// with one back-track point, so a hostile pattern costs linear time per star.
bool patternMatches(const char* pat, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' || (*pat && std::tolower(static_cast<unsigned char>(*pat)) ==
                                               std::tolower(static_cast<unsigned char>(*name)))) {
            ++pat;
            ++name;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

// One comma-separated host field: a negated pattern that matches rules the
// line out, otherwise any matching name or pattern selects it.
bool hostFieldMatches(const std::string& field, const std::string& name)
{
    if (field.compare(0, 3, "|1|") == 0)
        return hashedEntryMatches(field, name);
    bool matched = false;
    size_t start = 0;
    while (start <= field.size()) {
        size_t comma = field.find(',', start);
        std::string item = field.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool negated = !item.empty() && item[0] == '!';
        if (negated)
            item.erase(0, 1);
        if (!item.empty() && patternMatches(item.c_str(), name.c_str())) {
            if (negated)
                return false;
            matched = true;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return matched;
}

const char* keyTypeName(ssh_key key)
{
    const char* name = key ? ssh_key_type_to_char(ssh_key_type(key)) : nullptr;
    return name ? name : "unknown";
}

// libssh asks this for the pass phrase of an encrypted default key during
// the automatic public-key try. Without it, OpenSSL would prompt on the
// controlling terminal, which a GUI program must never block on: the key is
// skipped here and its pass phrase asked for with a dialog later.
int noPassphrase(const char*, char* buf, size_t len, int, int, void*)
{
    if (buf && len > 0)
        buf[0] = '\0';
    return -1;
}

} // namespace

int KelKnownHostsLine(const std::string& path, const std::string& host, int port)
{
    // known_hosts names a host on another port than 22 as "[host]:port".
    std::string name = port > 0 && port != 22 ? "[" + host + "]:" + std::to_string(port) : host;
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return 0;
    char* line = nullptr;
    size_t cap = 0;
    long total = 0;
    int number = 0, found = 0;
    ssize_t n;
    while (!found && (n = getline(&line, &cap, f)) >= 0 && total < kMaxKnownHostsBytes) {
        total += n;
        ++number;
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '#' || *p == '\n' || *p == '\0')
            continue;
        std::string rest(p);
        if (rest[0] == '@') {
            // "@cert-authority" and "@revoked" come before the host field.
            size_t sp = rest.find_first_of(" \t");
            rest = sp == std::string::npos ? "" : rest.substr(rest.find_first_not_of(" \t", sp));
        }
        std::string field = rest.substr(0, rest.find_first_of(" \t\r\n"));
        if (!field.empty() && hostFieldMatches(field, name))
            found = number;
    }
    std::free(line);
    std::fclose(f);
    return found;
}

KelSSHConnection::~KelSSHConnection()
{
    Disconnect();
    KelWipe(_password);
    KelWipe(_passphrase);
}

void KelSSHConnection::UseDictionary(KelDict* dict)
{
    KelConnection::UseDictionary(dict);
    if (!dict)
        return;
    _port = dict->intValueForKey("sshport");
    _usePub = dict->intValueForKey("usePub") != 0;
    _useAuth = dict->intValueForKey("useAuth") != 0;
    _configDir = dict->stringValueForKey("sshConfigDir");
    _publicKey = dict->stringValueForKey("sshPublicKey");
    _passphrase = dict->stringValueForKey("sshPassphrase");
    _useConfig = dict->intValueForKey("sshUseConfig") != 0;
}

std::string KelSSHConnection::KeyDirectory()
{
    // A relative directory is taken from the home directory, never from
    // wherever the program happens to run.
    if (!_configDir.empty())
        return _configDir[0] == '/' ? _configDir : homeDirectory() + "/" + _configDir;
    return homeDirectory() + "/.ssh";
}

std::string KelSSHConnection::PublicKeyPath()
{
    if (!_publicKey.empty())
        return _publicKey[0] == '/' ? _publicKey : KeyDirectory() + "/" + _publicKey;
    std::string dsa = KeyDirectory() + "/id_dsa.pub";
    if (os_is_file(dsa.c_str()))
        return dsa;
    return KeyDirectory() + "/id_rsa.pub";
}

std::string KelSSHConnection::PrivateKeyPath()
{
    if (!_publicKey.empty()) {
        std::string pub = PublicKeyPath();
        if (pub.size() > 4) {
            std::string priv = pub.substr(0, pub.size() - 4);
            if (os_is_file(priv.c_str()))
                return priv;
        }
    }
    for (const char* name : {"/id_dsa", "/id_rsa"}) {
        std::string path = KeyDirectory() + name;
        if (os_is_file(path.c_str()))
            return path;
    }
    return std::string();
}

std::string KelSSHConnection::StringFromHexa(const unsigned char* bytes, size_t len)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        if (i > 0)
            out.push_back(':');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

// Everything freed, so that the object can only be deleted; 0 for the caller.
int KelSSHConnection::FailConnection()
{
    Disconnect();
    return 0;
}

int KelSSHConnection::MakeConnection()
{
    _channel = nullptr;
    Log("Starting ssh session\n");
    if (_ssh_session)
        Disconnect();
    _ssh_session = ssh_new();
    if (!_ssh_session)
        return 0;
    if (_hostname.empty()) {
        ShowError(1, "Please specify a hostname before connecting.");
        return FailConnection();
    }
    if (_username.empty()) {
        _username = Entry("Username required", false, "Username required");
        if (_username.empty()) {
            ShowError(1, "Unable to continue without a username.");
            return FailConnection();
        }
    }

    ssh_session s = _ssh_session;
    _callbacks = {};
    _callbacks.userdata = this;
    _callbacks.auth_function = noPassphrase;
    ssh_callbacks_init(&_callbacks);
    ssh_set_callbacks(s, &_callbacks);
    std::string dir = KeyDirectory();
    std::string knownHosts = dir + "/known_hosts";
    int processConfig = _useConfig ? 1 : 0;
    long timeout = kBlockingTimeoutSec;
    bool ok = ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig) == 0 &&
              ssh_options_set(s, SSH_OPTIONS_SSH_DIR, dir.c_str()) == 0 &&
              ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str()) == 0 &&
              ssh_options_set(s, SSH_OPTIONS_HOST, _hostname.c_str()) == 0 &&
              ssh_options_set(s, SSH_OPTIONS_USER, _username.c_str()) == 0 &&
              ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) == 0;
    if (ok && _port > 0) {
        unsigned int port = static_cast<unsigned int>(_port);
        ok = ssh_options_set(s, SSH_OPTIONS_PORT, &port) == 0;
    }
    if (!ok) {
        ShowError(1, "Error connecting to %s: %s", _hostname.c_str(), ssh_get_error(s));
        return FailConnection();
    }

    Log("Connecting...\n");
    ssh_set_blocking(s, 0);
    int rc = ssh_connect(s);
    if (rc == SSH_AGAIN)
        return -2;
    if (rc == SSH_OK)
        return ContinueConnection();
    ShowError(1, "Error connecting to %s: %s", _hostname.c_str(), ssh_get_error(s));
    return FailConnection();
}

int KelSSHConnection::ContinueConnection()
{
    // The update timer keeps ticking inside the modal dialogs of the
    // blocking phase below.
    if (entryWaiting || _busy)
        return -2;
    if (!_ssh_session)
        return 0;
    if (_channel)
        return _fd > 0 ? _fd : 0;
    ssh_session s = _ssh_session;
    if (!ssh_is_blocking(s)) {
        int rc = ssh_connect(s);
        if (rc == SSH_AGAIN)
            return -2;
        if (rc != SSH_OK) {
            ShowError(1, "Error connecting to %s: %s", _hostname.c_str(), ssh_get_error(s));
            return FailConnection();
        }
    }

    _busy = true;
    bool ok = VerifyKnownHost(s) == 0 && Authenticate() && OpenShell();
    _busy = false;
    if (!ok)
        return FailConnection();
    Log("Beginning read\n");
    int fd = ssh_get_fd(s);
    _fd = fd > 0 ? fd : 0;
    return ssh_channel_is_open(_channel) ? _fd : 0;
}

// ---------------------------------------------------------------------------
// Host key

bool KelSSHConnection::AskToTrust(const std::string& fingerprint)
{
    if (!AlertYesNo(kUnknownServerTitle, "The server is unknown. Do you trust the host key\n\n%s",
                    fingerprint.c_str())) {
        TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: User cancelled\n");
        return false;
    }
    TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: Writing known host\n");
    // The file of trusted keys is the user's own business: created private
    // and never through a symbolic link planted in its place.
    std::string dir = KeyDirectory();
    std::string path = dir + "/known_hosts";
    if (os_mkdir_private(dir.c_str()) < 0) {
        ShowError(1, "Cannot create the key directory %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    int fd = os_open_write(path.c_str(), OS_OPEN_APPEND, 0600);
    if (fd < 0) {
        ShowError(1, "Cannot write the known hosts file %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    if (ssh_session_update_known_hosts(_ssh_session) != SSH_OK) {
        ShowError(1, "Cannot write the known hosts file %s: %s", path.c_str(), ssh_get_error(_ssh_session));
        return false;
    }
    return true;
}

// A changed key, or a key of another type than the one stored, may be a
// server in the middle: refused without a question, and the user is told
// where the stored key is so that an expected change can be cleared.
void KelSSHConnection::RefuseKnownHost(int state, const std::string& fingerprint, ssh_key key)
{
    std::string path = KeyDirectory() + "/known_hosts";
    int line = KelKnownHostsLine(path, _hostname, _port);
    if (line == 0) {
        char* global = nullptr;
        if (ssh_options_get(_ssh_session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, &global) == SSH_OK && global) {
            int globalLine = KelKnownHostsLine(global, _hostname, _port);
            if (globalLine > 0) {
                path = global;
                line = globalLine;
            }
        }
        ssh_string_free_char(global);
    }
    std::string where = line > 0 ? path + ", line " + std::to_string(line) : path;
    const char* what = state == SSH_KNOWN_HOSTS_CHANGED
                           ? "The host key of %s has changed. The server now offers the %s key\n\n%s\n\n"
                           : "The server %s offers a %s host key\n\n%s\n\nbut a key of another type is stored for it. ";
    char head[512];
    std::snprintf(head, sizeof head, what, _hostname.c_str(), keyTypeName(key), fingerprint.c_str());
    ShowError(1, "%sThe connection is refused: the server may be an impostor. If the change is expected, "
                 "remove the stored key from %s and connect again.",
              head, where.c_str());
}

int KelSSHConnection::VerifyKnownHost(ssh_session session)
{
    if (!session)
        return -1;
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK || !key) {
        TE_Trace(TRACE_SSH, "SSH Error %s\n", ssh_get_error(session));
        ShowError(1, "Cannot check the host key of %s: %s", _hostname.c_str(), ssh_get_error(session));
        return -1;
    }
    unsigned char* hash = nullptr;
    size_t hashLen = 0;
    int rc = ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen);
    char* fp = rc == 0 ? ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen) : nullptr;
    ssh_clean_pubkey_hash(&hash);
    if (!fp) {
        ssh_key_free(key);
        ShowError(1, "Cannot check the host key of %s: no fingerprint", _hostname.c_str());
        return -1;
    }
    std::string fingerprint = fp;
    ssh_string_free_char(fp);

    int result = -1;
    enum ssh_known_hosts_e state = ssh_session_is_known_server(session);
    switch (state) {
    case SSH_KNOWN_HOSTS_OK:
        TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: SSH_SERVER_KNOWN_OK\n");
        result = 0;
        break;
    case SSH_KNOWN_HOSTS_CHANGED:
        TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: SSH_SERVER_KNOWN_CHANGED\n");
        RefuseKnownHost(state, fingerprint, key);
        break;
    case SSH_KNOWN_HOSTS_OTHER:
        TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: SSH_SERVER_FOUND_OTHER\n");
        RefuseKnownHost(state, fingerprint, key);
        break;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        TE_Trace(TRACE_SSH, "SSH::VerifyKnownHost: SSH_SERVER_NOT_KNOWN (%d) \n", static_cast<int>(state));
        result = AskToTrust(fingerprint) ? 0 : -1;
        break;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        TE_Trace(TRACE_SSH, "SSH Error %s\n", ssh_get_error(session));
        ShowError(1, "Cannot check the host key of %s: %s", _hostname.c_str(), ssh_get_error(session));
        break;
    }
    ssh_key_free(key);
    return result;
}

// ---------------------------------------------------------------------------
// Authentication

bool KelSSHConnection::Authenticate()
{
    ssh_session s = _ssh_session;
    ssh_set_blocking(s, 1);
    Log("Authing...\n");
    // The server names its methods only in answer to a first request.
    int rc = ssh_userauth_none(s, nullptr);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (rc == SSH_AUTH_ERROR || rc == SSH_AUTH_AGAIN) {
        _broken = false;
        Broken(rc);
        ShowError(1, "Error connecting to %s: %s", _hostname.c_str(),
                  _broken ? _brokenReason.c_str() : ssh_get_error(s));
        return false;
    }
    const int wanted = SSH_AUTH_METHOD_PUBLICKEY | SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE;
    _methods = ssh_userauth_list(s, nullptr) & wanted;
    _broken = false;
    bool authenticated = false;
    while ((_methods & wanted) && !authenticated && !_broken) {
        if (_methods & SSH_AUTH_METHOD_PUBLICKEY) {
            _methods &= ~SSH_AUTH_METHOD_PUBLICKEY;
            if ((_usePub || _useAuth) && TryPublicKey()) {
                authenticated = true;
                break;
            }
        }
        if ((_methods & SSH_AUTH_METHOD_PASSWORD) && !_broken) {
            _methods &= ~SSH_AUTH_METHOD_PASSWORD;
            if (TryPassword()) {
                authenticated = true;
                break;
            }
        }
        if ((_methods & SSH_AUTH_METHOD_INTERACTIVE) && !_broken) {
            _methods &= ~SSH_AUTH_METHOD_INTERACTIVE;
            int k = TryKeyboardInteractive();
            if (k < 0)
                break;
            authenticated = k > 0;
        }
    }
    // A server gone quiet or away is not a rejection: say what happened.
    if (_broken)
        ShowError(1, "Error connecting to %s: %s", _hostname.c_str(), _brokenReason.c_str());
    else if (!authenticated)
        ShowError(1, "All authentication methods rejected.");
    return authenticated;
}

// Whether an authentication answer means the connection itself failed: no
// answer within the time-out, or the server closed it.
bool KelSSHConnection::Broken(int rc)
{
    ssh_session s = _ssh_session;
    if (rc == SSH_AUTH_AGAIN) {
        _brokenReason = "The server did not answer in time.";
    } else if (!ssh_is_connected(s) || (ssh_get_status(s) & (SSH_CLOSED | SSH_CLOSED_ERROR))) {
        const char* text = ssh_get_error(s);
        _brokenReason = text && *text ? text : "The server closed the connection.";
    } else {
        return false;
    }
    _broken = true;
    Log("SSH: authentication ended: %s\n", _brokenReason.c_str());
    return true;
}

bool KelSSHConnection::TryPublicKey()
{
    ssh_session s = _ssh_session;
    // The agent and the library's default identities (id_ed25519, id_ecdsa,
    // id_rsa in the key directory) that need no pass phrase.
    int rc = ssh_userauth_publickey_auto(s, nullptr, nullptr);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (Broken(rc))
        return false;
    return TryPublicKeyFiles();
}

bool KelSSHConnection::TryPublicKeyFiles()
{
    ssh_session s = _ssh_session;
    std::string pubPath = PublicKeyPath();
    ssh_key pub = nullptr;
    if (ssh_pki_import_pubkey_file(pubPath.c_str(), &pub) != SSH_OK) {
        // The implicit default file may simply not exist; that is no error.
        if (!_publicKey.empty() || os_is_file(pubPath.c_str()))
            ShowError(0, "Error reading public key.");
        else
            Log("No public key at %s\n", pubPath.c_str());
        return false;
    }
    if (!_passphrase.empty()) {
        _password = _passphrase;
    } else {
        _password = Entry("Private key passphrase", true, "Please enter your passphrase for your private key");
        if (entryWasCanceled) {
            ssh_key_free(pub);
            return false;
        }
    }
    ssh_key priv = nullptr;
    std::string privPath = PrivateKeyPath();
    int rc = privPath.empty() ? SSH_ERROR
                              : ssh_pki_import_privkey_file(privPath.c_str(), _password.empty() ? nullptr : _password.c_str(),
                                                            nullptr, nullptr, &priv);
    KelWipe(_password);
    bool authenticated = false;
    if (rc != SSH_OK) {
        ShowError(0, "Error reading private key.");
    } else if ((rc = ssh_userauth_try_publickey(s, nullptr, pub)) != SSH_AUTH_SUCCESS) {
        if (!Broken(rc))
            ShowError(0, "Error connecting to %s: Public key rejected.", _hostname.c_str());
    } else if ((rc = ssh_userauth_publickey(s, nullptr, priv)) == SSH_AUTH_SUCCESS) {
        authenticated = true;
    } else if (!Broken(rc)) {
        Log("Public key authorization failed\n");
    }
    ssh_key_free(priv);
    ssh_key_free(pub);
    return authenticated;
}

bool KelSSHConnection::TryPassword()
{
    _password = Entry("Password entry", true, "Please enter your password");
    if (entryWasCanceled || _password.empty() || _username.empty()) {
        KelWipe(_password);
        return false;
    }
    int rc = ssh_userauth_password(_ssh_session, nullptr, _password.c_str());
    KelWipe(_password);
    if (rc == SSH_AUTH_SUCCESS)
        return true;
    if (Broken(rc))
        return false;
    Log("Error authenticating with password: %s\n", ssh_get_error(_ssh_session));
    ShowError(0, "Unable to authenticate using password.");
    return false;
}

int KelSSHConnection::TryKeyboardInteractive()
{
    ssh_session s = _ssh_session;
    int rc = ssh_userauth_kbdint(s, nullptr, nullptr);
    for (int round = 0; rc == SSH_AUTH_INFO && round < kMaxKbdintRounds; ++round) {
        int prompts = ssh_userauth_kbdint_getnprompts(s);
        Log("Prompts = %d\n", prompts);
        Log("  Instruction = %s\n", printable(ssh_userauth_kbdint_getinstruction(s)).c_str());
        Log("  Name = %s\n", printable(ssh_userauth_kbdint_getname(s)).c_str());
        if (prompts < 0 || prompts > kMaxKbdintPrompts) {
            Log("Keyboard interactive: %d questions refused\n", prompts);
            return 0;
        }
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            std::string question = printable(ssh_userauth_kbdint_getprompt(s, static_cast<unsigned>(i), &echo));
            Log("  Question #%d = (%s) %s\n", i + 1, echo ? "Yes" : "No", question.c_str());
            std::string title = question.empty() ? kKbdintTitle : question.substr(0, kMaxTitle);
            std::string answer = Entry(title.c_str(), !echo, "Keyboard interactive: %s", question.c_str());
            if (entryWasCanceled) {
                KelWipe(answer);
                return -1;
            }
            rc = ssh_userauth_kbdint_setanswer(s, static_cast<unsigned>(i), answer.c_str());
            // libssh keeps its own copy until it has sent the answers.
            KelWipe(answer);
            if (rc < 0)
                return 0;
        }
        rc = ssh_userauth_kbdint(s, nullptr, nullptr);
    }
    if (rc == SSH_AUTH_SUCCESS)
        return 1;
    if (Broken(rc))
        return 0;
    Log("Keyboard interactive authentication failed: %s\n", ssh_get_error(s));
    return 0;
}

// ---------------------------------------------------------------------------
// Shell channel

namespace {

// libssh waits for channel replies without a limit in blocking mode, so the
// requests run non-blocking here and give up at the deadline.
template <typename Step>
int untilDone(ssh_session s, long long deadline, Step step)
{
    int rc = step();
    while (rc == SSH_AGAIN && nowMs() < deadline) {
        struct pollfd p = {ssh_get_fd(s), POLLIN, 0};
        poll(&p, 1, 50);
        rc = step();
    }
    return rc;
}

} // namespace

bool KelSSHConnection::OpenShell()
{
    ssh_session s = _ssh_session;
    _channel = ssh_channel_new(s);
    if (!_channel) {
        Log("channel_new failed\n");
        return false;
    }
    ssh_set_blocking(s, 0);
    long long deadline = nowMs() + kBlockingTimeoutSec * 1000;
    ssh_channel ch = _channel;
    if (untilDone(s, deadline, [ch] { return ssh_channel_open_session(ch); }) != SSH_OK) {
        Log("channel_open_session failed\n");
        return false;
    }
    std::string term = GetEmName();
    if (term.empty())
        term = "dumb";
    // A session without a size yet gets the classic terminal's.
    int cols = _cols > 0 ? _cols : 80;
    int rows = _rows > 0 ? _rows : 24;
    if (untilDone(s, deadline, [&] { return ssh_channel_request_pty_size(ch, term.c_str(), cols, rows); }) !=
        SSH_OK) {
        Log("channel_request_pty failed\n");
        return false;
    }
    if (untilDone(s, deadline, [ch] { return ssh_channel_request_shell(ch); }) != SSH_OK) {
        Log("channel_request_shell failed\n");
        return false;
    }
    return true;
}

bool KelSSHConnection::IsConnected()
{
    return _channel && ssh_channel_is_open(_channel);
}

int KelSSHConnection::HasData()
{
    if (!_channel || ssh_channel_is_closed(_channel))
        return -1;
    int n = ssh_channel_poll(_channel, 0);
    if (n == 0)
        n = ssh_channel_poll(_channel, 1);
    if (n == SSH_EOF || n < 0)
        return -1;
    return n;
}

int KelSSHConnection::Read(unsigned char* buf, int len)
{
    if (!_channel)
        return -1;
    if (len <= 0)
        return 0;
    int n = ssh_channel_read_nonblocking(_channel, buf, static_cast<uint32_t>(len), 0);
    // With a pseudo-terminal the shell's errors come on the data stream;
    // whatever still arrives apart is shown too, and never left to fill
    // the channel window.
    if (n == 0)
        n = ssh_channel_read_nonblocking(_channel, buf, static_cast<uint32_t>(len), 1);
    if (n > 0) {
        NoteIncoming(buf, n);
        return n;
    }
    if (n < 0 || ssh_channel_is_eof(_channel) || ssh_channel_is_closed(_channel)) {
        Log("SSH: channel closed%s%s\n", n < 0 ? ": " : "", n < 0 ? ssh_get_error(_ssh_session) : "");
        return -1;
    }
    return 0;
}

// Writes what the channel takes now; the count written, or -1 when it is
// broken.
long KelSSHConnection::WriteOut(const unsigned char* buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(len - done, 32768));
        int n = ssh_channel_write(_channel, buf + done, chunk);
        if (n < 0) {
            Log("SSH: write: %s\n", ssh_get_error(_ssh_session));
            return -1;
        }
        if (n == 0)
            break;  // the peer's window is full
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

int KelSSHConnection::Comout(const unsigned char* buf, int len)
{
    if (!IsConnected() || len < 0)
        return -1;
    if (len == 0)
        return 0;
    TraceOutgoing(2, "Comout", buf, len);
    int r = _out.send(buf, static_cast<size_t>(len), Writer());
    if (r == 0)
        Log("SSH: %d bytes refused, %zu still queued\n", len, _out.size());
    return r > 0 ? len : -1;
}

KelOutputQueue::Writer KelSSHConnection::Writer()
{
    return [this](const unsigned char* p, size_t n) { return WriteOut(p, n); };
}

size_t KelSSHConnection::PendingOutput() const
{
    // Packets libssh could not hand to the socket yet go out only while it
    // polls; counting them keeps the session calling FlushOutput.
    if (_out.size() == 0 && _channel && _ssh_session && (ssh_get_poll_flags(_ssh_session) & SSH_WRITE_PENDING))
        return 1;
    return _out.size();
}

long KelSSHConnection::FlushOutput()
{
    if (PendingOutput() == 0)
        return 0;
    if (!IsConnected())
        return -1;
    if (_out.size() == 0) {
        if (ssh_blocking_flush(_ssh_session, 0) == SSH_ERROR)
            return -1;
        return static_cast<long>(PendingOutput());
    }
    return _out.flush(Writer()) < 0 ? -1 : static_cast<long>(PendingOutput());
}

void KelSSHConnection::ChangePtySize(int rows, int cols)
{
    if (!IsConnected())
        return;
    _rows = rows;
    _cols = cols;
    TE_Trace(TRACE_SSH, "SSH::ChangePtySize: rows=%d cols=%d\n", rows, cols);
    if (ssh_channel_change_pty_size(_channel, cols, rows) != SSH_OK)
        Log("SSH: window change: %s\n", ssh_get_error(_ssh_session));
}

void KelSSHConnection::Disconnect()
{
    // Closing must not wait on a peer that no longer answers.
    if (_ssh_session)
        ssh_set_blocking(_ssh_session, 0);
    if (_channel) {
        if (ssh_channel_is_open(_channel)) {
            ssh_channel_send_eof(_channel);
            ssh_channel_close(_channel);
        }
        ssh_channel_free(_channel);
        _channel = nullptr;
    }
    if (_ssh_session) {
        if (ssh_is_connected(_ssh_session))
            ssh_disconnect(_ssh_session);
        ssh_free(_ssh_session);
        _ssh_session = nullptr;
    }
    _fd = 0;
    _methods = 0;
    _out.clear();
}
