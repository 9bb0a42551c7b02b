// Windows as a window manager sees and handles them: dialog types and owners, frames, the
// state a user gives a window with the frame's buttons.
#include "WmTestSupport.h"

#include "platform/gui/Accel.h"
#include "platform/gui/CmdTarget.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Icon.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef QUILLMAR_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

class WindowManagerTest : public WmTest {
protected:
    static void MakeWindow(CWnd& wnd, int x, int y) {
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW, x, y, 600, 400, nullptr,
                                 nullptr));
        wnd.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFramed(&wnd));
    }
};

TEST_F(WindowManagerTest, DialogsAreOwnedDialogsWithoutMinimiseOrMaximise) {
    CWnd owner;
    MakeWindow(owner, 40, 40);
    CDialog dlg(7100, &owner);
    ASSERT_TRUE(dlg.Create(7100, &owner));
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFramed(&dlg));
    // Owner and type as the window manager reads them.
    std::string transient = Prop(&dlg, "WM_TRANSIENT_FOR");
    EXPECT_NE(std::string::npos, transient.find(XId(&owner))) << transient;
    std::string type = Prop(&dlg, "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(std::string::npos, type.find("_NET_WM_WINDOW_TYPE_DIALOG")) << type;
    // The decorations asked of the window manager are the buttons its frame draws: a title
    // and a close box, no minimise or maximise box.
    std::string hints = Prop(&dlg, "_MOTIF_WM_HINTS");
    std::vector<unsigned long> v;
    for (size_t p = hints.find("0x"); p != std::string::npos; p = hints.find("0x", p + 2))
        v.push_back(std::stoul(hints.substr(p), nullptr, 16));
    ASSERT_GE(v.size(), 3u) << hints;
    const unsigned long kDecorations = 0x2, kTitle = 0x8, kMinimise = 0x20, kMaximise = 0x40;
    EXPECT_TRUE(v[0] & kDecorations) << hints;
    EXPECT_TRUE(v[2] & kTitle) << hints;
    EXPECT_FALSE(v[2] & (kMinimise | kMaximise)) << hints;
    // Not sizeable, the dialog cannot be maximised by the window manager either. (Openbox
    // keeps a minimise box on every dialog whatever it is asked.)
    ASSERT_TRUE(WaitFor([&] {
        return Prop(&dlg, "_NET_WM_ALLOWED_ACTIONS").find("_NET_WM_ACTION_CLOSE") !=
               std::string::npos;
    }));
    std::string actions = Prop(&dlg, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(std::string::npos, actions.find("_NET_WM_ACTION_MAXIMIZE")) << actions;
    EXPECT_EQ(std::string::npos, actions.find("_NET_WM_ACTION_RESIZE")) << actions;
    WmSession::Run("command -v import >/dev/null && import -window root " +
                   ScreenPath("wm-dialog-with-frame"));

    // A modeless dialog stays above its owner when the user brings the owner forward.
    QWidget* o = owner.GetWidget();
    QPoint inOwner = o->mapToGlobal(QPoint(o->width() - 20, o->height() - 20));
    Click(inOwner.x(), inOwner.y());
    ASSERT_TRUE(WaitFor([&] { return StackIndex(&owner) >= 0 && StackIndex(&dlg) >= 0; }));
    Settle();
    EXPECT_GT(StackIndex(&dlg), StackIndex(&owner));
    dlg.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(WindowManagerTest, AWindowsRectangleIsItsFrameWhenReadAndWhenSet) {
    CWnd wnd;
    MakeWindow(wnd, 120, 90);
    // Made at a rectangle, the frame is there.
    EXPECT_TRUE(WaitRect(&wnd, CRect(120, 90, 720, 490))) << Text(WindowRect(&wnd));
    // Put back where it says it is, it stays there.
    CRect r = WindowRect(&wnd);
    wnd.MoveWindow(&r);
    Settle();
    EXPECT_EQ(r, WindowRect(&wnd)) << Text(WindowRect(&wnd));
    wnd.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
    Settle();
    EXPECT_EQ(r, WindowRect(&wnd)) << Text(WindowRect(&wnd));
    // A new place and size: the frame takes both.
    CRect to(200, 150, 700, 550);
    wnd.MoveWindow(&to);
    EXPECT_TRUE(WaitRect(&wnd, to)) << Text(WindowRect(&wnd));
    wnd.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(WaitRect(&wnd, CRect(30, 40, 530, 440))) << Text(WindowRect(&wnd));
    wnd.DestroyWindow();
}

// Records the system commands a window gets.
class CCommandsSeen : public CWnd {
public:
    std::vector<UINT> commands;
    void OnSysCommand(UINT nID, LPARAM) { commands.push_back(nID & 0xFFF0); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCommandsSeen, CWnd)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

TEST_F(WindowManagerTest, TheFramesButtonsReachTheWindowAsSystemCommands) {
    CCommandsSeen wnd;
    MakeWindow(wnd, 100, 100);
    // A double click on the title bar maximises, a second one restores.
    ASSERT_TRUE(DoubleClickTitle(&wnd, [&] { return wnd.IsZoomed(); }));
    EXPECT_TRUE(WaitFor([&] { return !wnd.commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>{SC_MAXIMIZE}, wnd.commands);
    Settle();
    ASSERT_TRUE(DoubleClickTitle(&wnd, [&] { return !wnd.IsZoomed(); }));
    EXPECT_TRUE(WaitFor([&] { return wnd.commands.size() == 2; }));
    EXPECT_EQ((std::vector<UINT>{SC_MAXIMIZE, SC_RESTORE}), wnd.commands);
    // The program's own changes are no commands of the user.
    wnd.ShowWindow(SW_SHOWMAXIMIZED);
    Settle();
    wnd.ShowWindow(SW_RESTORE);
    Settle();
    EXPECT_EQ(2u, wnd.commands.size());
    wnd.DestroyWindow();
}

// A message box asked for as soon as its owner is shown, before the owner has been framed or
// painted (a damaged file named on the command line): it comes up centred on the owner.
TEST_F(WindowManagerTest, AMessageBoxIsCentredOnItsOwnerEvenBeforeTheOwnerIsFramed) {
    struct Case {
        const char* name;
        CRect owner;
    } cases[] = {{"right-low", CRect(640, 420, 1240, 860)}, {"left-high", CRect(20, 30, 520, 330)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW, c.owner.left,
                                   c.owner.top, c.owner.Width(), c.owner.Height(), nullptr,
                                   nullptr));
        owner.ShowWindow(SW_SHOW);
        QRect box;
        QObject context;
        QElapsedTimer waited;
        waited.start();
        std::function<void()> look = [&] {
            auto* w = QApplication::activeModalWidget();
            bool framed = !WmFrameOf(w, waited.elapsed() > 1000).isEmpty();
            if (!framed && waited.elapsed() < kFramedWithinMs) {
                QTimer::singleShot(20, &context, look);
                return;
            }
            if (!framed) { // never framed: the test fails on the empty rectangle
                if (w)
                    w->close();
                return;
            }
            // The box is placed in steps after it is framed: its frame is read once it is centred
            // on its owner, or when a loaded machine's bound is up.
            const CPoint want = WindowRect(&owner).CenterPoint();
            WaitFor(
                [&] {
                    const QPoint c = WmFrameOf(w, true).center();
                    return std::abs(c.x() - want.x) <= 4 && std::abs(c.y() - want.y) <= 4;
                },
                5000);
            box = WmFrameOf(w, true);
            w->close();
        };
        QTimer::singleShot(0, &context, look);
        AfxShowMessageBox(owner.m_hWnd, "文件已损坏，无法打开。", nullptr, MB_OK | MB_ICONERROR);
        ASSERT_FALSE(box.isEmpty());
        CPoint ownerCentre = WindowRect(&owner).CenterPoint();
        EXPECT_NEAR(ownerCentre.x, box.center().x(), 12) << Text(WindowRect(&owner));
        EXPECT_NEAR(ownerCentre.y, box.center().y(), 12) << Text(WindowRect(&owner));
        owner.DestroyWindow();
    }
}

// The user works in a second top-level window (not the main window) and a command there opens a
// modal dialog owned by the main window, then reports its outcome in a message box: the box
// belongs to the window the user works in, and once dialog and box are gone that window is in
// front and active again, not the main window the window manager would hand the activation to.
TEST_F(WindowManagerTest, AfterModalDialogsAndMessageBoxesTheWindowTheUserWorkedInIsInFront) {
    CWnd mainWnd, worked;
    MakeWindow(mainWnd, 40, 40);
    MakeWindow(worked, 200, 160);
    worked.SetForegroundWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == worked.GetWidget(); }));
    Settle();
    ASSERT_GT(StackIndex(&worked), StackIndex(&mainWnd));

    std::string boxOwner;
    QObject context;
    std::function<void()> closeDialog = [&] {
        auto* w = QApplication::activeModalWidget();
        CWnd* dlg = w ? CWnd::FromWidget(w) : nullptr;
        if (!dlg || !WaitFramed(dlg)) {
            QTimer::singleShot(20, &context, closeDialog);
            return;
        }
        Settle(200);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    };
    std::function<void()> closeBox = [&] {
        auto* w = QApplication::activeModalWidget();
        if (!w || w->inherits("QDialog") == false || CWnd::FromWidget(w)) {
            QTimer::singleShot(20, &context, closeBox);
            return;
        }
        Settle(200);
        char id[32];
        snprintf(id, sizeof id, "0x%llx", (unsigned long long)w->winId());
        boxOwner = WmSession::Run(std::string("xprop -id ") + id + " WM_TRANSIENT_FOR");
        w->close();
    };
    QTimer::singleShot(0, &context, closeDialog);
    CDialog dlg(7100, &mainWnd);
    dlg.DoModal();
    // The outcome is told at once, while the window manager is still busy with the dialog.
    QTimer::singleShot(0, &context, closeBox);
    AfxMessageBox("文件已成功导出。", MB_OK | MB_ICONINFORMATION);
    EXPECT_NE(std::string::npos, boxOwner.find(XId(&worked))) << boxOwner;

    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == worked.GetWidget(); }, 3000));
    Settle();
    EXPECT_GT(StackIndex(&worked), StackIndex(&mainWnd));
    worked.DestroyWindow();
    mainWnd.DestroyWindow();
}

// What the window manager says of the modal window once it is framed, and the modal window
// closed: whose it is, of which type, and its frame.
struct ModalSeen {
    std::string transient, type;
    QRect frame;
    bool framed = false;
};

// Runs open (which opens a modal window and waits in it) and closes that window once the
// window manager has framed it, noting what it said of it. With a centre, the frame is read once
// it is centred there (within a few pixels), or when a loaded machine's bound is up: the window
// manager and the program place a window in steps after it is framed.
template <class Open> ModalSeen WatchModal(Open open, std::optional<CPoint> centre = {}) {
    ModalSeen seen;
    QObject context;
    QElapsedTimer waited;
    waited.start();
    std::function<void()> look = [&] {
        QWidget* w = QApplication::activeModalWidget();
        bool framed = !WmFrameOf(w, waited.elapsed() > 1000).isEmpty();
        if (!framed && waited.elapsed() < kFramedWithinMs) {
            QTimer::singleShot(20, &context, look);
            return;
        }
        if (framed) {
            QElapsedTimer settle; // the window manager finishes with the window
            settle.start();
            auto placed = [&] {
                if (!centre)
                    return settle.elapsed() >= 200;
                const QPoint c = WmFrameOf(w, true).center();
                return std::abs(c.x() - centre->x) <= 4 && std::abs(c.y() - centre->y) <= 4;
            };
            while (!placed() && settle.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            char id[32];
            snprintf(id, sizeof id, "0x%llx", (unsigned long long)w->winId());
            seen.transient = WmSession::Run(std::string("xprop -id ") + id + " WM_TRANSIENT_FOR");
            seen.type = WmSession::Run(std::string("xprop -id ") + id + " _NET_WM_WINDOW_TYPE");
            seen.frame = WmFrameOf(w, true);
            seen.framed = true;
        }
        if (CWnd* dlg = w ? CWnd::FromWidget(w) : nullptr; dlg && dlg->GetWidget() == w)
            dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        else if (w)
            w->close();
    };
    QTimer::singleShot(0, &context, look);
    open();
    return seen;
}

// After a file dialog, a context menu, a tool tip, a pop-up of ours and a message box have come
// and gone, each dialog opened (with no owner named, owned by the window the user works in or
// by the closed pop-up) is a dialog of the main window to the window manager, centred on it.
TEST_F(WindowManagerTest, DialogsOpenedAfterPassingWindowsAreOwnedByALiveWindowOfOurs) {
    CWinApp app("owners");
    CWnd mainWnd;
    MakeWindow(mainWnd, 300, 200);
    app.m_pMainWnd = &mainWnd;
    mainWnd.SetForegroundWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == mainWnd.GetWidget(); }));
    AfxSetModalDialogHook(nullptr);
    AfxSetMessageBoxHook(nullptr);

    // The passing windows.
    ModalSeen file = WatchModal([&] {
        CFileDialog dlg(TRUE, nullptr, nullptr, 0, "All|*.*||", &mainWnd);
        dlg.DoModal();
    });
    EXPECT_TRUE(file.framed);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "甲");
    menu.AppendMenu(MF_STRING, 101, "乙");
    QObject context;
    QTimer::singleShot(300, &context, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    menu.TrackPopupMenu(TPM_LEFTALIGN, 400, 300, &mainWnd);
    menu.DestroyMenu();
    QToolTip::showText(QPoint(420, 320), "提示", mainWnd.GetWidget());
    Settle(200);
    ModalSeen box = WatchModal([] { AfxMessageBox("已完成。", MB_OK); });
    EXPECT_TRUE(box.framed);
    QToolTip::hideText();
    // A pop-up window of ours (a list or menu of a control), shown and closed again.
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE, 420, 300,
                               120, 90, mainWnd.m_hWnd, nullptr));
    Settle(200);
    popup.ShowWindow(SW_HIDE);
    Settle(200);

    const std::string mainId = XId(&mainWnd);
    const CPoint centre = WindowRect(&mainWnd).CenterPoint();
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"dialog without an owner", [] { CDialog(7100).DoModal(); }},
        {"dialog of the active window",
         [] { CDialog(7100, CWnd::GetActiveWindow()).DoModal(); }},
        {"dialog of the closed pop-up", [&] { CDialog(7100, &popup).DoModal(); }},
        {"message box", [] { AfxMessageBox("还有一件事。", MB_OKCANCEL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalSeen seen = WatchModal(c.open, centre);
        ASSERT_TRUE(seen.framed);
        EXPECT_NE(std::string::npos, seen.transient.find(mainId)) << seen.transient;
        EXPECT_NE(std::string::npos, seen.type.find("_NET_WM_WINDOW_TYPE_DIALOG")) << seen.type;
        EXPECT_NEAR(centre.x, seen.frame.center().x(), 12);
        EXPECT_NEAR(centre.y, seen.frame.center().y(), 12);
        Settle(200);
    }
    app.m_pMainWnd = nullptr;
    popup.DestroyWindow();
    mainWnd.DestroyWindow();
}

// The user's keys, typed while a modal dialog has the X input focus, act in the dialog only:
// the main window's accelerators behind it give nothing, its edit takes letters and Delete,
// Escape closes it. Once it is gone the same accelerator works in the main window.
TEST_F(WindowManagerTest, KeysTypedInAModalDialogActInItAlone) {
    CWinApp app("keys");
    CAcceleratedWnd mainWnd;
    const ACCEL keys[] = {{FVIRTKEY | FCONTROL, '2', 7301},
                          {FVIRTKEY | FCONTROL, 'N', 7302},
                          {FVIRTKEY, VK_DELETE, 7303},
                          {FVIRTKEY | FCONTROL, 'S', 7304}};
    mainWnd.m_hAccel = CreateAcceleratorTable(const_cast<ACCEL*>(keys), 4);
    MakeWindow(mainWnd, 40, 40);
    app.m_pMainWnd = &mainWnd;
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &mainWnd, 10));
    mainWnd.SetForegroundWindow();
    edit.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == mainWnd.GetWidget(); }));

    CDialog dlg(7100, &mainWnd);
    CString typed;
    bool framed = false;
    QObject context;
    QElapsedTimer waited;
    waited.start();
    std::function<void()> type = [&] {
        QWidget* w = QApplication::activeModalWidget();
        framed = w && w->isActiveWindow() && !WmFrameOf(w, waited.elapsed() > 1000).isEmpty();
        if (!framed && waited.elapsed() < kFramedWithinMs) {
            QTimer::singleShot(20, &context, type);
            return;
        }
        if (framed) {
            Settle(200);
            WmSession::Run("xdotool key --delay 40 a b Home Delete ctrl+2 ctrl+n ctrl+s");
            Settle(400);
            dlg.GetDlgItemText(7101, typed);
            WmSession::Run("xdotool key Escape");
        }
        // Ends the dialog where Escape did not.
        QTimer::singleShot(framed ? 3000 : 0, &context, [&] {
            if (dlg.m_hWnd)
                dlg.EndDialog(IDABORT);
        });
    };
    QTimer::singleShot(0, &context, type);
    EXPECT_EQ(IDCANCEL, dlg.DoModal()) << "Escape cancels the dialog";
    EXPECT_TRUE(framed);
    EXPECT_EQ(CString("b"), typed) << "letters and Delete work in the dialog's edit";
    EXPECT_TRUE(mainWnd.commands.empty()) << mainWnd.commands.size() << " reached the main window";

    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == mainWnd.GetWidget(); }));
    edit.SetFocus();
    Settle(200);
    WmSession::Run("xdotool key ctrl+2");
    EXPECT_TRUE(WaitFor([&] { return !mainWnd.commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>{7301}, mainWnd.commands);
    app.m_pMainWnd = nullptr;
    mainWnd.DestroyWindow();
    DestroyAcceleratorTable(mainWnd.m_hAccel);
}

#ifdef QUILLMAR_HAVE_XCB
// A notification area of the desktop's (the system tray protocol of X): it takes the tray
// selection of the screen, says so on the root window, and hears the icons that ask to dock.
class CFakeTray {
public:
    CFakeTray() {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_selection = Atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = Atom("_NET_SYSTEM_TRAY_OPCODE");
    }
    ~CFakeTray() {
        if (!xcb_connection_has_error(m_c))
            xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }
    bool Usable() const { return !xcb_connection_has_error(m_c); }
    void Start() {
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = m_root;
        e.type = Atom("MANAGER");
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = m_selection;
        e.data.data32[2] = m_window;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(m_c);
    }
    // Whether an icon has asked to dock so far.
    bool Docked() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == m_opcode && m->data.data32[1] == 0) // SYSTEM_TRAY_REQUEST_DOCK
                    m_docked = true;
            }
            free(e);
        }
        return m_docked;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, (uint16_t)strlen(name), name), nullptr);
        xcb_atom_t atom = r ? r->atom : XCB_NONE;
        free(r);
        return atom;
    }
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0, m_window = 0;
    xcb_atom_t m_selection = 0, m_opcode = 0;
    bool m_docked = false;
};

// An icon added while the desktop has no notification area shows once one comes up: the tray
// that starts after the program hears the icon ask to dock.
TEST_F(WindowManagerTest, AnIconAddedBeforeTheTrayCameUpShowsInIt) {
    CFakeTray tray;
    ASSERT_TRUE(tray.Usable());
    AfxResetTrayIcons();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr));
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    HICON icon = AfxCreateIcon(img);
    NOTIFYICONDATA d{};
    d.cbSize = sizeof d;
    d.hWnd = owner.m_hWnd;
    d.uID = 1;
    d.uFlags = NIF_ICON | NIF_TIP;
    d.hIcon = icon;
    strcpy(d.szTip, "墨川");
    ASSERT_FALSE(AfxIsTrayAvailable());
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));

    tray.Start();
    EXPECT_TRUE(WaitFor([&] { return tray.Docked(); }, 30000));

    AfxResetTrayIcons();
    owner.DestroyWindow();
    DestroyIcon(icon);
}
#endif

} // namespace
