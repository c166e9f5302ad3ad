// Built without libsecret: there is no secret store, so nothing is kept.
#include "macrosecret.h"

// With no store built in, every call fails and lookup still clears value, so callers see the same
// empty result as when the desktop store cannot be reached.
bool macro_desktop_secrets_available() { return false; }

bool macro_desktop_secret_lookup(void*, const MacroSecretId&, std::string* value)
{
    value->clear();
    return false;
}

bool macro_desktop_secret_store(void*, const MacroSecretId&, const std::string&) { return false; }

bool macro_desktop_secret_delete(void*, const MacroSecretId&) { return false; }

void macro_use_desktop_secrets(MacroHooks* hooks)
{
    hooks->secret_lookup = macro_desktop_secret_lookup;
    hooks->secret_store = macro_desktop_secret_store;
    hooks->secret_delete = macro_desktop_secret_delete;
}
