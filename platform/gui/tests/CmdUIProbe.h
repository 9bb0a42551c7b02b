// A command-update probe for the window tests: what a window's update handlers made of a command.
#pragma once

#include "platform/gui/CmdTarget.h"

class TestCmdUI : public CCmdUI {
public:
    // Enabled (1) or greyed (0) as the last update said, or what the probe started with while none
    // said: greyed unless told, enabled for a menu item, -1 to tell "not said" from "greyed".
    int enabled;
    int check = -1; // as the last update checked it; -1 while none did
    explicit TestCmdUI(UINT id = 0, int enabledBefore = FALSE) : enabled(enabledBefore) {
        m_nID = id;
    }
    void Enable(BOOL bOn) override {
        enabled = bOn ? TRUE : FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override { check = nCheck; }
};

// Asks target to update command id into a probe, along the route OnCmdMsg takes; a command
// nobody updates keeps the probe's first state.
inline TestCmdUI UpdateOf(CCmdTarget* target, UINT id, int enabledBefore = FALSE) {
    TestCmdUI ui(id, enabledBefore);
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}

// The state a menu item of command id takes when its menu opens over target: enabled unless an
// update greys it, and greyed when nobody handles the command.
inline TestCmdUI MenuStateOf(CCmdTarget* target, UINT id) {
    TestCmdUI ui(id, TRUE);
    ui.DoUpdate(target, TRUE);
    return ui;
}
