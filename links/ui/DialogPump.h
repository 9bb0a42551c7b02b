// Serving one window while the program is busy on its behalf: its pending messages are handled
// and it repaints, while the input meant for any other window is dropped, so nothing else of the
// program can start while the work goes on.
#pragma once

class CWnd;

// Handles what is pending now; input reaches only the window and its children.
void PumpWindowMessages(CWnd* pWnd);
// The same for a window just shown, served until it is on the screen and painted, for nMaxMs at
// most: a window manager maps a new window only a moment after the program asked for it, and
// work that starts at once and serves nothing for a while would leave it unseen until then.
void PumpWindowMessagesUntilShown(CWnd* pWnd, int nMaxMs);
