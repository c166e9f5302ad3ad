// The desktop's secret store as the secret hooks of a macro session.
//
// Built with libsecret, secrets go to the Secret Service of the desktop
// session (GNOME Keyring, KWallet and the like) under the schema
// "org.kestrel.vrn.Macro" with the attributes kind ("password" or
// "secure"), host and name. Without libsecret, or when no store answers on
// the session bus, nothing is found and nothing is stored: the macro then
// says the value is missing rather than keep it anywhere else.
#pragma once

#include "macro.h"

// True when a secret store can be reached now. Never starts a bus or a
// store: without a session bus address, or with no owner (or activatable
// service) of org.freedesktop.secrets on the bus, there is none.
bool macro_desktop_secrets_available();

bool macro_desktop_secret_lookup(void* ctx, const MacroSecretId& id, std::string* value);
bool macro_desktop_secret_store(void* ctx, const MacroSecretId& id, const std::string& value);
bool macro_desktop_secret_delete(void* ctx, const MacroSecretId& id);

// Sets the three secret hooks to the functions above.
void macro_use_desktop_secrets(MacroHooks* hooks);
