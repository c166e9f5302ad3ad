// Keyboard and mouse input of a session, and the import and export of its
// session file.
#include <cstring>
#include <string>
#include <vector>

#include "appconfig.h"
#include "app3270.h"
#include "appint.h"
#include "appprint.h"
#include "em.h"
#include "keldict.h"
#include "kelkcfedit.h"
#include "kelteframe.h"
#include "tcs.h"
#include "te/teprint.h"

namespace {

// The bytes one code of a key map replacement sends.
void AppendMappedCode(app_s* app, std::string& out, int code)
{
    LPTE t = app->lpte;
    if (const char* s = app_translate_key(app, code)) {
        out += s;
        return;
    }
    if (!t->MBMode) {
        unsigned char b = 0;
        TCStoCP(code, &b, t->EmTCStoCP);
        out += static_cast<char>(b);
        return;
    }
    if (isTCS(code)) {
        if (unsigned u = TCSToUnicode(t, code)) {
            char utf8[4];
            out.append(utf8, static_cast<size_t>(EmPutUtf8(u, utf8)));
        }
        return;
    }
    out += static_cast<char>(code & 0xFF);
}

// A held print job ends at a key press when the printer is set to print then.
void PrintOnKey(app_s* app)
{
    printer_data* p = prcurrent(app->lpte);
    if (p && (p->prstat & PR_HELD) && (p->m_nPrintStopFlags & 1)) setprint(app->lpte, PR_FLUSH);
}

// A key map entry that starts with a virtual key acts here and sends
// nothing: its code is no character of the host's.
void VirtualKey(app_s* app, int vk)
{
    switch (vk) {
    case TCS_VK_COPY: app_copy(app); break;
    case TCS_VK_PASTE: app_paste(app); break;
    case TCS_VK_CAPTURE: app_toggle_capture(app); break;
    case TCS_VK_PRINT: app_print_screen(app); break;
    default: break;
    }
}

AppEditHook g_editHook = nullptr;

} // namespace

void app_toggle_capture(app_s* app)
{
    if (!app || !app->lpte || app->destroyed) return;
    AppBusy busy(app);
    LPTE t = app->lpte;
    if (t->castat == 2) {
        setcapt(t, 0);
        return;
    }
    // The destination of the session's capture method: a "#" numbered file
    // ("capt#.fil") in the configuration directory unless told otherwise.
    if (t->camode == PM_NONE)
        t->camode = t->captmethod >= PM_FILE && t->captmethod <= PM_PRINTJOB ? t->captmethod : PM_FILE;
    if (setcapt(t, 2) != 0) winshowfatalerror(app->pgl, 0, "The capture file could not be opened.");
}

const char* app_translate_key(app_s* app, int c)
{
    return app && app->lpte ? TEemkey(app->lpte, c) : nullptr;
}

int app_onkey(app_s* app, int c)
{
    if (!app || !app->lpte || app->destroyed) return 0;
    AppBusy busy(app);
    if (app->emlib == EM_TN3270) return app_3270_onkey(app, c);
    LPTE t = app->lpte;
    int r = TCS_GETKEY_UNMAPPED;
    TCS mapped[1024];
    if (t->m_pKeyMap) r = getkeyTCS(t->m_pKeyMap, c, mapped, 1023);
    if (r == TCS_GETKEY_UNMAPPED && isTCS(c)) {
        // A typed character the keyboard table turned into a TCS code goes
        // out in the host's encoding (UTF-8 in multi-byte mode), as a mapped
        // one does; its low byte alone would be a code page 437 byte.
        std::string out;
        AppendMappedCode(app, out, c);
        if (!out.empty()) app_bcomout(app, out.data(), static_cast<int>(out.size()));
    } else if (r == TCS_GETKEY_UNMAPPED) {
        if (const char* s = app_translate_key(app, c))
            app_bcomout(app, s, static_cast<int>(strlen(s)));
        else
            app_comout(app, c);
    } else if (r == TCS_GETKEY_VIRTUAL) {
        VirtualKey(app, mapped[0]);
    } else {
        std::string out;
        out.reserve(256);
        for (int i = 0; i < 1023 && mapped[i]; i++) AppendMappedCode(app, out, mapped[i]);
        if (!out.empty()) app_bcomout(app, out.data(), static_cast<int>(out.size()));
    }
    PrintOnKey(app);
    return 0;
}

void app_load_keymap(app_s* app)
{
    if (!app || !app->lpte) return;
    if (app->lpte->m_pKeyMap) TCSFreeKeymap(app->lpte->m_pKeyMap);
    app->lpte->m_pKeyMap = nullptr;
    std::string conf = app_get_config_directory();
    if (!conf.empty()) app->lpte->m_pKeyMap = TCSKeyLoad((conf + "/keyboard.dat").c_str(), "default.keyboard");
}

// ---- Session files ------------------------------------------------------------------

void app_import_kcf(app_s* app, const char* filename)
{
    if (!app || !filename) return;
    AppBusy busy(app);
    std::string saved;
    KelDict* d = app_import_kcf_file(filename, &saved);
    if (!d) {
        std::string msg = std::string("The settings file \"") + filename + "\" could not be read.";
        winshowfatalerror(app->pgl, 0, msg.c_str());
        return;
    }
    if (saved.empty())
        winshowfatalerror(app->pgl, 0, "The imported settings could not be stored in the configuration directory.");
    app_set_te_using_dictionary(app, d);
    if (d != app->_dict) {
        delete app->_dict;
        app->_dict = d;
    }
    app_show_connection_title(app);
    app_do_edit(app);
}

void app_set_edit_hook(AppEditHook hook)
{
    g_editHook = hook;
}

void app_do_edit(app_s* app)
{
    if (!app || app->destroyed) return;
    AppBusy busy(app);
    if (!app->_dict) app->_dict = app_load_default_config();
    int result = 0;
    KelDict* chosen = nullptr;
    {
        KelKCFEdit editor(app, app->_frame);
        result = g_editHook ? g_editHook(&editor) : editor.exec();
        // The tab may have closed while the dialog was up.
        if (result != 0 && !app->destroyed && editor.selectedConfig()) chosen = new KelDict(*editor.selectedConfig());
    }
    if (!chosen) return;
    if (result == -1) {
        // Reconnecting with the new settings must not close the tab when
        // they say "close on disconnect".
        app->inConnect = true;
        app_disconnect(app);
        app->inConnect = false;
        app_connect_using_dictionary(app, chosen);
        return;
    }
    if (chosen != app->_dict) {
        delete app->_dict;
        app->_dict = chosen;
    }
    app_set_te_using_dictionary(app, app->_dict);
    app_show_connection_title(app);
}

void app_do_save_as(app_s* app)
{
    if (!app || !app->_dict || !app->_frame) return;
    std::string path = app->_frame->saveAsDialog().toStdString();
    if (path.empty()) return;
    if (!app->_dict->saveDict(path.c_str())) {
        std::string msg = "The settings could not be saved to \"" + path + "\".";
        winshowfatalerror(app->pgl, 0, msg.c_str());
    }
}
