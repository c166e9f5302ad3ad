// A stand-in for the application session in the GUI tests: every session
// function the windows call, recording what they were called with.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct app_s;
class KelDict;

struct FakeMouse {
    char kind;  // 'p'ress, 'm'ove, 'r'elease
    int button, x, y;
};

struct FakeCreate {
    void* frame;
    int x, y;
    KelDict* dict;  // the dictionary asked to be copied, or null
};

struct FakeLog {
    std::vector<int> keys;
    std::vector<FakeMouse> mouse;
    std::vector<std::pair<int, int>> resizes;
    std::vector<int> scrolls;
    std::vector<FakeCreate> creates;
    std::vector<std::string> imports;
    std::vector<app_s*> printScreens;  // the sessions asked to print their screen
    int oncom = 0;
    int updateTicks = 0;
    int destroyed = 0;
    int destroyedWithWidget = 0;  // app_destroy called while the session still had a widget
    int disconnects = 0;
    int saveAs = 0;
    int copies = 0;
    int edits = 0;
    int pastes = 0;
    int safeValues = 0;
    bool closeOnDisconnect = false;
    // What app_get_connected_dict answers (the settings editor marks it).
    KelDict* connectedDict = nullptr;
    // Run inside app_oncom / app_update_timer, as the real session's pump and
    // timer would (they may close the tab or open a modal dialog).
    std::function<void(app_s*)> onCom;
    std::function<void(app_s*)> onUpdateTimer;
};

FakeLog& fakeLog();
void fakeReset();
// Sessions created and not yet destroyed.
int fakeLiveSessions();
