// The Secret Service of the desktop session, through libsecret.
#include "macrosecret.h"

#include "trace.h"

#include <cstdlib>
#include <cstring>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <string>
#include <sys/stat.h>

namespace {

// The bus name the Secret Service owns; the store counts as reachable when this name has an owner
// or can be activated.
constexpr const char* kSecretsName = "org.freedesktop.secrets";
// Each call in callBool waits at most this long for the bus daemon's reply.
constexpr int kBusTimeoutMs = 5000;

// Built on first use as a function-local static, so every libsecret call gets a pointer that stays
// valid.
const SecretSchema* schema()
{
    static SecretSchema s = [] {
        SecretSchema v{};
        v.name = "org.kestrel.vrn.Macro";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[1] = {"host", SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[2] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The entry with a nullptr name ends the attribute list; it follows the three attributes
        // kind, host and name.
        v.attributes[3] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

// Every kind other than MACRO_SECRET_PASSWORD is stored as "secure".
const char* kindName(MacroSecretKind kind)
{
    return kind == MACRO_SECRET_PASSWORD ? "password" : "secure";
}

// The attributes an item is stored and found under. The table borrows the
// strings of `id`.
GHashTable* attributes(const MacroSecretId& id)
{
    // The table has no destroy functions, so unref frees none of the strings. Each caller unrefs
    // it right after its libsecret call, while id is still alive.
    GHashTable* t = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(t, const_cast<char*>("kind"), const_cast<char*>(kindName(id.kind)));
    g_hash_table_insert(t, const_cast<char*>("host"), const_cast<char*>(id.host.c_str()));
    g_hash_table_insert(t, const_cast<char*>("name"), const_cast<char*>(id.name.c_str()));
    return t;
}

// The session bus the desktop announced. GLib would otherwise start one of
// its own (dbus-launch) when there is none, and wait for it.
std::string sessionBusAddress()
{
    // A non-empty DBUS_SESSION_BUS_ADDRESS wins. Otherwise XDG_RUNTIME_DIR must be an absolute
    // path holding a socket named "bus", and an empty result tells callers there is no bus.
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (env && *env)
        return env;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return "";
    std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return "";
    return "unix:path=" + socket;
}

// Calls a method of the bus daemon itself, with the reply checked against type. A failed,
// timed-out or mistyped call is traced and gives false; otherwise check decides the result.
bool callBool(GDBusConnection* bus, const char* method, GVariant* args, const char* type,
              bool (*check)(GVariant* reply))
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
        G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (!reply) {
        TE_Trace(TRACE_MACRO, "secrets: %s: %s\n", method, error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    bool r = check(reply);
    g_variant_unref(reply);
    return r;
}

// Reads the single boolean NameHasOwner returns.
bool hasOwner(GVariant* reply)
{
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    return owned;
}

// Scans the names until kSecretsName is found; "&s" borrows each string from the reply, so only
// the iterator is freed.
bool isActivatable(GVariant* reply)
{
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    const char* name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name))
        found = std::strcmp(name, kSecretsName) == 0;
    g_variant_iter_free(names);
    return found;
}

// Takes ownership of error: it is traced and freed, and a null error is ignored.
void traceError(const char* what, GError* error)
{
    if (error) {
        TE_Trace(TRACE_MACRO, "secrets: %s: %s\n", what, error->message);
        g_error_free(error);
    }
}

} // namespace

bool macro_desktop_secrets_available()
{
    std::string address = sessionBusAddress();
    if (address.empty())
        return false;
    // A connection of its own: the shared one ends the process when the bus
    // goes away.
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        traceError("session bus", error);
        return false;
    }
    // The owner is asked about first; the list of activatable names is fetched only when the name
    // has no owner or that call fails.
    bool available = callBool(bus, "NameHasOwner", g_variant_new("(s)", kSecretsName), "(b)", hasOwner)
                     || callBool(bus, "ListActivatableNames", nullptr, "(as)", isActivatable);
    // The private connection is closed, then released, so no bus connection outlives the check.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return available;
}

// value is cleared first, so every false return leaves it empty. Like store and delete, this opens
// a fresh connection for the check on each call, so libsecret is reached only when a store
// answers.
bool macro_desktop_secret_lookup(void*, const MacroSecretId& id, std::string* value)
{
    value->clear();
    if (!macro_desktop_secrets_available())
        return false;
    GHashTable* attrs = attributes(id);
    GError* error = nullptr;
    // A null result means either no item matched or an error, which is traced just below; both
    // give false.
    gchar* secret = secret_password_lookupv_sync(schema(), attrs, nullptr, &error);
    g_hash_table_unref(attrs);
    traceError("lookup", error);
    if (!secret)
        return false;
    value->assign(secret);
    secret_password_free(secret);  // wipes it
    return true;
}

bool macro_desktop_secret_store(void*, const MacroSecretId& id, const std::string& value)
{
    if (!macro_desktop_secrets_available())
        return false;
    // A password item is labelled with user name and host, any other kind with the host alone.
    std::string label = id.kind == MACRO_SECRET_PASSWORD
                            ? "Kestrel VRN macro password for " + id.name + " on " + id.host
                            : "Kestrel VRN macro secret for " + id.host;
    GHashTable* attrs = attributes(id);
    GError* error = nullptr;
    gboolean ok = secret_password_storev_sync(schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                              value.c_str(), nullptr, &error);
    g_hash_table_unref(attrs);
    traceError("store", error);
    return ok;
}

bool macro_desktop_secret_delete(void*, const MacroSecretId& id)
{
    if (!macro_desktop_secrets_available())
        return false;
    GHashTable* attrs = attributes(id);
    GError* error = nullptr;
    // ok follows only from whether an error was set, not from what the call returns, so clearing
    // an item that does not exist still gives true.
    secret_password_clearv_sync(schema(), attrs, nullptr, &error);
    g_hash_table_unref(attrs);
    bool ok = error == nullptr;
    traceError("delete", error);
    return ok;
}

// The session's ctx is passed to these hooks and ignored by all three.
void macro_use_desktop_secrets(MacroHooks* hooks)
{
    hooks->secret_lookup = macro_desktop_secret_lookup;
    hooks->secret_store = macro_desktop_secret_store;
    hooks->secret_delete = macro_desktop_secret_delete;
}
